// HeadlessPushService: answers its start at once, records topics, and delivers what tests or the
// automation driver send.
#pragma once

#include <string>
#include <vector>

#include "engine/services/PushService.hpp"
#include "engine/services/ServiceRecord.hpp"

namespace ludo::frontend {

// Answers start() before it returns and notes topics as they are subscribed. Nothing arrives by
// itself: the deliver methods raise the token and message events directly, whether or not start()
// or subscribe() was called.
class HeadlessPushService final : public engine::PushService {
public:
    void start(std::function<void(bool, std::string)> done) override {
        ++starts;
        engine::ServiceRecord::process().record("push", "start", {{"available", available}});
        // Reads `available` at this moment, so a test must set it before start(). An empty
        // callback is skipped, though the start is still counted.
        if (done) done(available, available ? "Available" : "Unavailable");
    }
    void subscribe(std::string_view topic) override {
        topics.emplace_back(topic);
        engine::keepLast(topics);
        engine::ServiceRecord::process().record("push", "subscribe", {{"topic", topic}});
    }

    void deliverToken(const std::string& token) { tokenEvent.raise(token); }
    void deliverMessage(const engine::PushMessage& message) { messageEvent.raise(message); }

    bool available = true;
    int starts = 0;
    std::vector<std::string> topics;
};

} // namespace ludo::frontend
