/*
 * Looks up and updates one entry per key: failed() counts a failure and may set a lock, and wait()
 * reads what is left of it. Pruning runs from inside failed().
 */
#include "server/AttemptLimiter.hpp"

#include <algorithm>

namespace ludo::server {

namespace {
// Forgotten and unlocked keys are dropped every so many failures, so the table stays the size of
// the keys that are failing now.
constexpr std::size_t kPruneEvery = 256;
} // namespace

AttemptLimiter::Clock::duration AttemptLimiter::wait(const std::string& key, Clock::time_point now) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return Clock::duration::zero();
    // An entry still within its free failures has a default lockedUntil, long past, so the clamp
    // gives zero.
    return std::max(Clock::duration::zero(), it->second.lockedUntil - now);
}

void AttemptLimiter::failed(const std::string& key, Clock::time_point now) {
    Entry& e = entries_[key];
    if (e.failures > 0 && stale(e, now)) e = Entry{};
    ++e.failures;
    e.last = now;
    const int over = e.failures - policy_.freeFailures;
    if (over > 0) {
        Clock::duration delay = policy_.firstDelay;
        // With the default policy the sixth failure waits 1 s, the seventh 2 s. Doubling stops at
        // the ceiling, so it cannot overflow.
        for (int i = 1; i < over && delay < policy_.maxDelay; ++i)
            delay *= 2;
        e.lockedUntil = now + std::min(delay, policy_.maxDelay);
    }
    if (++sincePrune_ >= kPruneEvery) prune(now);
}

void AttemptLimiter::prune(Clock::time_point now) {
    sincePrune_ = 0;
    for (auto it = entries_.begin(); it != entries_.end();)
        it = stale(it->second, now) && it->second.lockedUntil <= now ? entries_.erase(it) : std::next(it);
}

long long waitSeconds(AttemptLimiter::Clock::duration wait) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wait).count();
    // 1001 ms gives 2, and zero still gives 1.
    return std::max<long long>(1, (ms + 999) / 1000);
}

} // namespace ludo::server
