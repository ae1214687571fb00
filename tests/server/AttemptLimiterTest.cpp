// The rule of failed attempts, with times given by the test: free tries, doubling locks, the
// ceiling, keys apart from one another, and forgetting.
#include <gtest/gtest.h>

#include "server/AttemptLimiter.hpp"

namespace {

using ludo::server::AttemptLimiter;
using Clock = AttemptLimiter::Clock;
using std::chrono::seconds;

AttemptLimiter::Policy policy() {
    return {3, seconds(2), seconds(10), seconds(60)};
}

TEST(AttemptLimiterTest, FreeTriesThenLocksThatDoubleUpToTheCeiling) {
    AttemptLimiter limiter(policy());
    const Clock::time_point t0{};
    // Each failure made once the key may try again; the lock it leaves behind.
    const Clock::duration expected[] = {seconds(0), seconds(0), seconds(0),  seconds(2),
                                        seconds(4), seconds(8), seconds(10), seconds(10)};
    Clock::time_point now = t0;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        ASSERT_EQ(limiter.wait("a", now), Clock::duration::zero()) << "try " << i + 1;
        limiter.failed("a", now);
        EXPECT_EQ(limiter.wait("a", now), expected[i]) << "after failure " << i + 1;
        if (expected[i] > Clock::duration::zero()) {
            EXPECT_EQ(limiter.wait("a", now + expected[i] - seconds(1)), seconds(1));
        }
        now += expected[i];
    }
    EXPECT_EQ(limiter.wait("b", now), Clock::duration::zero()) << "keys are apart";
}

TEST(AttemptLimiterTest, AKeyIsForgottenAfterAQuietSpellOrWhenItProvesItself) {
    AttemptLimiter limiter(policy());
    const Clock::time_point t0{};
    for (int i = 0; i < 4; ++i)
        limiter.failed("quiet", t0);
    EXPECT_EQ(limiter.wait("quiet", t0), seconds(2));
    // Past the quiet spell one failure is the first again: free.
    limiter.failed("quiet", t0 + seconds(61));
    EXPECT_EQ(limiter.wait("quiet", t0 + seconds(61)), Clock::duration::zero());
    // Within it, the count goes on.
    limiter.failed("quiet", t0 + seconds(62));
    limiter.failed("quiet", t0 + seconds(63));
    limiter.failed("quiet", t0 + seconds(64));
    EXPECT_EQ(limiter.wait("quiet", t0 + seconds(64)), seconds(2));

    for (int i = 0; i < 6; ++i)
        limiter.failed("proved", t0);
    EXPECT_GT(limiter.wait("proved", t0), Clock::duration::zero());
    limiter.forget("proved");
    EXPECT_EQ(limiter.wait("proved", t0), Clock::duration::zero());
    limiter.failed("proved", t0);
    EXPECT_EQ(limiter.wait("proved", t0), Clock::duration::zero());
}

TEST(AttemptLimiterTest, ManyKeysThatStopFailingAreDropped) {
    AttemptLimiter limiter(policy());
    const Clock::time_point t0{};
    for (int i = 0; i < 5000; ++i)
        limiter.failed("k" + std::to_string(i), t0);
    EXPECT_EQ(limiter.size(), 5000u);
    // Later failures of other keys clear out the ones long quiet.
    for (int i = 0; i < 600; ++i)
        limiter.failed("late" + std::to_string(i), t0 + seconds(120));
    EXPECT_LT(limiter.size(), 700u);
}

} // namespace
