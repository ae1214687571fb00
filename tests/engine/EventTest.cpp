/*
 * Checks that an Event copes with its handlers being removed or added while it is being raised,
 * and that a Subscription may outlive its event.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Event.hpp"

using ludo::engine::Event;
using ludo::engine::Subscription;

TEST(EventTest, HandlersMayRemoveThemselvesOrOthersWhileRaised) {
    Event<int> e;
    std::vector<int> calls;
    Subscription a, b, c;
    a = e.add([&](int v) {
        calls.push_back(10 + v);
        a.reset(); // itself
        c.reset(); // one that has not run yet
    });
    b = e.add([&](int v) { calls.push_back(20 + v); });
    c = e.add([&](int v) { calls.push_back(30 + v); });
    e.raise(1);
    e.raise(2);
    // The first raise runs a, which removes itself and c, and then b; the second finds only b.
    EXPECT_EQ(calls, (std::vector<int>{11, 21, 22}));
    EXPECT_EQ(e.handlerCount(), 1u);
}

TEST(EventTest, SubscriptionOutlivingItsEventAndAddedDuringRaise) {
    Subscription late;
    int lateCalls = 0;
    {
        Event<> e;
        Subscription s = e.add([&] {
            // The guard adds the inner handler once, however often the event is raised.
            if (!late.active()) late = e.add([&] { ++lateCalls; });
        });
        e.raise();
        EXPECT_EQ(lateCalls, 0) << "a handler added during a raise runs from the next raise on";
        e.raise();
        EXPECT_EQ(lateCalls, 1);
    }
    late.reset(); // the event is gone: harmless
    EXPECT_FALSE(late.active());
}
