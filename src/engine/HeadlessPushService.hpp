// HeadlessPushService: answers its start at once, records topics, and delivers what tests send.
#pragma once

#include <string>
#include <vector>

#include "engine/PushService.hpp"

namespace ludo::engine {

class HeadlessPushService final : public PushService {
public:
    void start(std::function<void(bool, std::string)> done) override {
        ++starts;
        if (done) done(available, available ? "Available" : "Unavailable");
    }
    void subscribe(std::string_view topic) override { topics.emplace_back(topic); }

    void deliverToken(const std::string& token) { tokenEvent.raise(token); }
    void deliverMessage(const PushMessage& message) { messageEvent.raise(message); }

    bool available = true;
    int starts = 0;
    std::vector<std::string> topics;
};

} // namespace ludo::engine
