// AttemptLimiter: failed attempts (passwords, table codes) counted per key, such as an account, an
// address or a connection. A few failures are free; after that each failure locks the key for a
// delay that doubles up to a ceiling, and a key that has not failed for a while starts afresh.
// Tries made while a key is locked are refused by the caller without doing the work, so they
// neither count nor cost. Times are passed in, so the rule can be checked without waiting.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace ludo::server {

class AttemptLimiter {
public:
    using Clock = std::chrono::steady_clock;

    struct Policy {
        int freeFailures = 5;                                 ///< failures before the first lock
        Clock::duration firstDelay = std::chrono::seconds(1); ///< the first lock; each further one doubles
        Clock::duration maxDelay = std::chrono::minutes(5);
        Clock::duration forgetAfter = std::chrono::minutes(30); ///< without a failure, the count resets
    };

    explicit AttemptLimiter(Policy policy) : policy_(policy) {}

    /// How long the key must still wait before its next try; zero when it may try now.
    Clock::duration wait(const std::string& key, Clock::time_point now) const;
    /// Records a failed try of the key.
    void failed(const std::string& key, Clock::time_point now);
    /// The key proved itself (a right password): its count starts afresh.
    void forget(const std::string& key) { entries_.erase(key); }

    std::size_t size() const { return entries_.size(); }
    const Policy& policy() const { return policy_; }

private:
    struct Entry {
        int failures = 0;
        Clock::time_point last;
        Clock::time_point lockedUntil;
    };
    bool stale(const Entry& e, Clock::time_point now) const { return now - e.last > policy_.forgetAfter; }
    void prune(Clock::time_point now);

    Policy policy_;
    std::unordered_map<std::string, Entry> entries_;
    std::size_t sincePrune_ = 0;
};

/// Seconds to show for a wait, rounded up so that "try again in 1 second" is never too early.
long long waitSeconds(AttemptLimiter::Clock::duration wait);

} // namespace ludo::server
