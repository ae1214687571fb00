/*
 * Checks that a PvServer created under a running engine is pumped by a dispatcher component on its
 * own engine object. Engine frames drive connecting, receiving and the keep-alive, with no call to
 * ParseStream in the tests. The object and the connection share their end: destroying the server
 * removes the object, and destroying the object disconnects the server. The engine has to exist
 * before the server is made.
 */
#include "net/MainThreadDispatcher.hpp"

#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "net/PvServer.hpp"
#include "support/ScriptedPeer.hpp"

namespace ludo::net {
namespace {

using testsupport::ScriptedPeer;

TEST(MainThreadDispatcherTest, PumpsTheConnectionEveryFrameFromAKeptObject) {
    engine::Engine eng;
    eng.scenes().registerScene("A", [](engine::Scene&) {});
    eng.scenes().registerScene("B", [](engine::Scene&) {});
    eng.scenes().loadSceneAsync("A");
    eng.frame(0.016);
    ScriptedPeer peer(ScriptedPeer::Options{.greet = true});
    EXPECT_FALSE(MainThreadDispatcher::Exists());
    auto pvs = std::make_unique<PvServer>(true, true, peer.options().key);
    ASSERT_TRUE(MainThreadDispatcher::Exists());
    EXPECT_EQ(MainThreadDispatcher::Instance(), pvs->dispatcher());
    EXPECT_EQ(pvs->dispatcher()->pvServer, pvs.get());
    EXPECT_EQ(pvs->dispatcher()->gameObject().name(), "PAVO_SERVER");

    int greetings = 0;
    // The callback fires for the peer's greeting message, not for the opened socket, which is why
    // the peer is set up with greet.
    pvs->addEvent(PvEvent::CONNECTION, [&](const PvEvent&) { ++greetings; });
    pvs->Connect(peer.host(), peer.port());
    // Nothing but the engine's frames drives it; a scene load in between does not stop it.
    eng.scenes().loadSceneAsync("B");
    ASSERT_TRUE(ScriptedPeer::pumpUntil([&] { eng.frame(0.016); }, [&] { return greetings == 1; }));
    EXPECT_EQ(eng.scenes().activeSceneName(), "B");
    EXPECT_NE(eng.find("PAVO_SERVER"), nullptr);
    EXPECT_FALSE(pvs->dispatcher()->isWebConnect());
    EXPECT_FALSE(pvs->dispatcher()->RecvString().has_value());

    // Destroying the connection takes its object with it.
    pvs.reset();
    // The object is looked up only after one more frame, in which the engine can finish removing
    // it.
    eng.frame(0.016);
    EXPECT_EQ(eng.find("PAVO_SERVER"), nullptr);
    EXPECT_FALSE(MainThreadDispatcher::Exists());
    EXPECT_TRUE(peer.waitClientClosed());
}

TEST(MainThreadDispatcherTest, DestroyingTheObjectDisconnects) {
    engine::Engine eng;
    ScriptedPeer peer;
    PvServer pvs(true, true, peer.options().key);
    pvs.Connect(peer.host(), peer.port());
    ASSERT_TRUE(ScriptedPeer::pumpUntil([&] { eng.frame(0.016); }, [&] { return pvs.isConnected(); }));
    ASSERT_TRUE(peer.waitForClient());
    pvs.dispatcher()->gameObject().destroy();
    eng.frame(0.016);
    // The server outlives its dispatcher here, so code that uses dispatcher() must be ready for
    // null.
    EXPECT_EQ(pvs.dispatcher(), nullptr);
    EXPECT_FALSE(pvs.isConnected());
    EXPECT_TRUE(peer.waitClientClosed());
    EXPECT_FALSE(MainThreadDispatcher::Exists());
    EXPECT_EQ(MainThreadDispatcher::Instance(), nullptr);
}

TEST(MainThreadDispatcherTest, KeepAliveFollowsRealTimeNotTheGameClock) {
    engine::Engine eng;
    ScriptedPeer peer;
    PvServer pvs(true, true, peer.options().key);
    pvs.enablePingPong(true, 1, 10);
    pvs.Connect(peer.host(), peer.port());
    ASSERT_TRUE(ScriptedPeer::pumpUntil([&] { eng.frame(0.01); }, [&] { return pvs.isConnected(); }));
    ASSERT_TRUE(peer.waitForClient());
    eng.time().timeScale = 0; // a paused game still keeps its connection alive
    // With the time scale at 0 the game clock stands still, yet 1.05 s of real time is just past
    // the 1 s ping interval, so one ping is due.
    eng.advance(1.05);
    const auto r = peer.nextRequest();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->command, "_ping_pong");
}

} // namespace
} // namespace ludo::net
