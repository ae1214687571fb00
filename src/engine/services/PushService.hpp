// PushService: the push-messaging service: availability, the device's token, topics, messages.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Event.hpp"

namespace ludo::engine {

struct PushMessage {
    bool hasNotification = false; ///< a visible part (title, body) came with the message
    std::string title;
    std::string body;
    std::map<std::string, std::string> data;
};

class PushService {
public:
    virtual ~PushService() = default;
    /// Checks that the service can run; `done` gets the answer and, when unavailable, a status text.
    virtual void start(std::function<void(bool available, std::string status)> done) = 0;
    virtual void subscribe(std::string_view topic) = 0;

    Event<std::string> tokenEvent; ///< a new token for this device
    Event<PushMessage> messageEvent;
};

} // namespace ludo::engine
