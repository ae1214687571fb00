/*
 * Checks that a wire trace hides credentials and hands out each kept entry once. Three tests drive
 * WireTrace directly: its masking of parsed parameters, its bounded buffer and its use from
 * several threads. The last one hangs a trace on a PvServer connected to a scripted peer, so the
 * entries come from commands really sent and received. A trace records nothing until it is
 * enabled, and draining it empties it.
 */
#include "net/WireTrace.hpp"

#include <thread>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "net/PvServer.hpp"
#include "support/ScriptedPeer.hpp"

namespace ludo::net {
namespace {

namespace json = boost::json;
using testsupport::ScriptedPeer;

TEST(WireTraceTest, MasksCredentialsWhereverTheyAppear) {
    const struct {
        const char* command;
        const char* param;
        const char* masked;
    } table[] = {
        {"_login", R"({"LOBBY_NAME":"LUDO_LOBBY","USERNAME":"a@b.c","PASSWORD":"pw"})",
         R"({"LOBBY_NAME":"LUDO_LOBBY","USERNAME":"a@b.c","PASSWORD":"***"})"},
        // Login by token: the user name is the access token.
        {"_login", R"({"LOBBY_NAME":"LUDO_LOBBY","USERNAME":"eyJ.secret","PASSWORD":""})",
         R"({"LOBBY_NAME":"LUDO_LOBBY","USERNAME":"***","PASSWORD":"***"})"},
        {"PasswordChangeRequest", R"({"old_password":"a","new_password":"b"})",
         R"({"old_password":"***","new_password":"***"})"},
        {"PROFILE_EVENT",
         R"({"user":{"fullName":"Asha","token":"t0k","accessToken":"fb"},"list":[{"ACCESS_TOKEN":"x"}]})",
         R"({"user":{"fullName":"Asha","token":"***","accessToken":"***"},"list":[{"ACCESS_TOKEN":"***"}]})"},
        {"_login", R"({"SESSION_ID":"s1","status":true})", R"({"SESSION_ID":"***","status":true})"},
        {"DiceClickRequest", R"({"ROOM_NAME":"r"})", R"({"ROOM_NAME":"r"})"},
    };
    for (const auto& row : table) {
        // Comparing serialized text also pins the order and values of the members that are left
        // alone.
        EXPECT_EQ(json::serialize(WireTrace::masked(row.command, json::parse(row.param))), row.masked)
            << row.param;
    }
}

TEST(WireTraceTest, DrainGivesWhatCameSinceTheLastCallAndNothingWhileOff) {
    WireTrace t(3);
    // Recorded while the trace is off, so it must neither appear in the drain nor count as
    // dropped.
    t.record(WireTrace::Direction::Sent, "Ignored", json::object());
    t.setEnabled(true);
    for (int i = 0; i < 5; ++i) {
        json::object p;
        p["i"] = i;
        t.record(i % 2 ? WireTrace::Direction::Received : WireTrace::Direction::Sent, "C" + std::to_string(i),
                 p);
    }
    // Five records into room for three push out the oldest two, C0 and C1, which leaves C2 to C4.
    EXPECT_EQ(t.dropped(), 2u);
    const auto entries = t.drain();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].command, "C2");
    EXPECT_EQ(entries[1].direction, WireTrace::Direction::Received);
    EXPECT_EQ(entries[2].param, R"({"i":4})");
    // The bound only holds for milliseconds since the epoch; a time in seconds would be about a
    // thousand times too small.
    EXPECT_GT(entries[2].timeMs, 1'600'000'000'000);
    EXPECT_TRUE(t.drain().empty());
    t.record(WireTrace::Direction::Received, "X", json::parse(R"({"token":"t"})"));
    const json::value arr = json::parse(t.drainJson());
    ASSERT_EQ(arr.as_array().size(), 1u);
    EXPECT_EQ(arr.at(0).at("dir").as_string(), "received");
    EXPECT_EQ(arr.at(0).at("cmd").as_string(), "X");
    // The parameter is nested as JSON, not as quoted text, and record() has masked it without the
    // caller's help.
    EXPECT_EQ(arr.at(0).at("param").at("token").as_string(), "***");
    EXPECT_TRUE(arr.at(0).at("time").is_int64());
    EXPECT_EQ(t.drainJson(), "[]");
}

TEST(WireTraceTest, ThreadsCanRecordWhileTheDriverDrains) {
    // Far more room than the 4 * 500 = 2000 records, so nothing is dropped and the total can be
    // checked exactly.
    WireTrace t(100000);
    t.setEnabled(true);
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&t] {
            for (int i = 0; i < 500; ++i)
                t.record(WireTrace::Direction::Sent, "W", json::object());
        });
    }
    std::size_t seen = 0;
    for (int i = 0; i < 50; ++i)
        seen += t.drain().size();
    for (auto& w : writers)
        w.join();
    // Picks up what was written after the last drain in the loop; it must follow the joins, or
    // late records would be missed.
    seen += t.drain().size();
    EXPECT_EQ(seen, 2000u);
}

TEST(WireTraceTest, ConnectionRecordsSentAndReceivedCommandsMasked) {
    ScriptedPeer peer;
    WireTrace trace;
    trace.setEnabled(true);
    PvServer pvs(true, true, peer.options().key, PvServer::Pump::Manual);
    // The server gets a plain pointer. The trace is declared before the server, so it is destroyed
    // after it.
    pvs.setWireTrace(&trace);
    int responses = 0;
    pvs.addEvent(PvEvent::RESPONSE, [&](const PvEvent&) { ++responses; });
    pvs.Connect(peer.host(), peer.port());
    // With the manual pump the test itself has to call ParseStream until the connection is up.
    ASSERT_TRUE(ScriptedPeer::pumpUntil([&] { pvs.ParseStream(0); }, [&] { return pvs.isConnected(); }));
    ASSERT_TRUE(peer.waitForClient());
    pvs.login("LUDO_LOBBY", "secret-access-token", "");
    ASSERT_TRUE(peer.nextRequest().has_value());
    peer.send("PROFILE_EVENT",
              json::parse(R"({"fullName":"Asha","token":"secret-access-token"})").as_object());
    ASSERT_TRUE(ScriptedPeer::pumpUntil([&] { pvs.ParseStream(0); }, [&] { return responses == 1; }));
    const std::string text = trace.drainJson();
    EXPECT_EQ(text.find("secret-access-token"), std::string::npos) << text;
    const json::value arr = json::parse(text);
    // Exactly the login and the reply: connecting adds no entries of its own.
    ASSERT_EQ(arr.as_array().size(), 2u);
    EXPECT_EQ(arr.at(0).at("dir").as_string(), "sent");
    EXPECT_EQ(arr.at(0).at("cmd").as_string(), "_login");
    EXPECT_EQ(arr.at(0).at("param").at("LOBBY_NAME").as_string(), "LUDO_LOBBY");
    EXPECT_EQ(arr.at(1).at("dir").as_string(), "received");
    EXPECT_EQ(arr.at(1).at("cmd").as_string(), "PROFILE_EVENT");
    EXPECT_EQ(arr.at(1).at("param").at("fullName").as_string(), "Asha");
}

} // namespace
} // namespace ludo::net
