/*
 * Tests the connection end to end: requests go through gzip, base64 and the cipher into frames
 * with a four-byte length prefix, and incoming frames go the opposite way to named callbacks. A
 * scripted peer on the loopback interface plays the server, and the test thread acts as the frame
 * loop by calling ParseStream. Standard command-line tools check the wire format independently of
 * the peer's codec. Much of the rest concerns failure: bad messages are dropped and the connection
 * kept, while a bad length prefix, a close or a silent peer gives one loss event.
 */
#include "net/PvServer.hpp"

#include <map>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "ShellRun.hpp"
#include "engine/core/Log.hpp"
#include "net/Base64.hpp"
#include "net/GZipUtils.hpp"
#include "net/WireTrace.hpp"
#include "support/ScriptedPeer.hpp"

namespace ludo::net {
namespace {

namespace json = boost::json;
using testsupport::ScriptedPeer;
using Family = ScriptedPeer::Family;

const std::string kKey = ScriptedPeer::Options{}.key;

// Every callback slot, recorded in order.
struct Recorder {
    std::vector<std::pair<std::string, PvEvent>> events;

    // PING_PONG is left to attachPingPong, since listening to that slot changes behaviour: without
    // a listener a pong does not count as an answer.
    void attach(PvServer& s) {
        const std::string_view names[] = {
            PvEvent::LOGIN,           PvEvent::LOGIN_ERROR,      PvEvent::REGISTER,
            PvEvent::REGISTER_ERROR,  PvEvent::LOGOUT,           PvEvent::CONNECTION,
            PvEvent::CONNECTION_LOST, PvEvent::CONNECTION_RETRY, PvEvent::CONNECTION_RESUME,
            PvEvent::ROOM_JOIN,       PvEvent::ROOM_LEAVE,       PvEvent::RESPONSE};
        for (auto n : names) {
            // The callback holds a pointer to this recorder, so the recorder must not be moved
            // once it is attached.
            s.addEvent(n, [this, name = std::string(n)](const PvEvent& e) { events.emplace_back(name, e); });
        }
    }
    void attachPingPong(PvServer& s) {
        s.addEvent(PvEvent::PING_PONG, [this](const PvEvent& e) { events.emplace_back("PING_PONG", e); });
    }
    int count(std::string_view slot) const {
        int n = 0;
        for (auto& [name, e] : events)
            n += name == slot ? 1 : 0;
        return n;
    }
    // Each entry is the command, a space and the parameters as compact JSON, such as "FIRST {}". A
    // message with no command therefore starts with the space.
    std::vector<std::string> responses() const {
        std::vector<std::string> out;
        for (auto& [name, e] : events) {
            if (name == "RESPONSE") out.push_back(e.Command + " " + e.Data().ToString());
        }
        return out;
    }
    // The pointer goes into the events vector: the next recorded event or a clear() can leave it
    // dangling, so use it before pumping again.
    const PvEvent* last(std::string_view slot) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->first == slot) return &it->second;
        }
        return nullptr;
    }
};

struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        // The log hook is one slot for the whole program. A second capture would take it over, and
        // whichever ends first clears it for both, so keep their scopes apart.
        engine::Log::setHook([this](engine::LogLevel, std::string_view l) { lines.emplace_back(l); });
    }
    ~LogCapture() { engine::Log::setHook(nullptr); }
};

json::object obj(std::string_view text) {
    return json::parse(text).as_object();
}

class PvServerLoopbackTest : public ::testing::TestWithParam<Family> {
protected:
    PvServerLoopbackTest() : peer(ScriptedPeer::Options{.family = GetParam()}) { rec.attach(pvs); }

    // One call stands for one frame. The default of 0 seconds lets network traffic move without
    // advancing the keep-alive, so only a test that passes a time can make a ping due.
    void pump(double dt = 0.0) { pvs.ParseStream(dt); }
    bool pumpUntil(const std::function<bool()>& done) {
        return ScriptedPeer::pumpUntil([this] { pump(); }, done);
    }
    // Pumps without waiting for anything, to give an event that must not happen the chance to
    // happen.
    void frames(int n) {
        ScriptedPeer::pumpFrames([this] { pump(); }, n);
    }

    // The client can count as connected before the peer has accepted it, so both sides are
    // awaited. The running number makes a reconnect wait for the new client and not be satisfied
    // by an earlier one. A failed ASSERT in here leaves only this helper, not the calling test.
    void connect() {
        pvs.Connect(peer.host(), peer.port());
        ASSERT_TRUE(pumpUntil([this] { return pvs.isConnected(); }));
        ASSERT_TRUE(peer.waitForClient(++accepted));
    }
    // The peer's message has arrived and was handled once `n` responses are in.
    bool responses(std::size_t n) {
        return pumpUntil([&] { return rec.responses().size() >= n; });
    }

    ScriptedPeer peer;
    // With the manual pump no engine is needed, and nothing is received unless a test calls
    // ParseStream.
    PvServer pvs{true, true, kKey, PvServer::Pump::Manual};
    Recorder rec;
    int accepted = 0;
};

INSTANTIATE_TEST_SUITE_P(Loopback, PvServerLoopbackTest, ::testing::Values(Family::V4, Family::V6),
                         [](const auto& info) { return info.param == Family::V4 ? "IPv4" : "IPv6"; });

TEST_P(PvServerLoopbackTest, SentEnvelopeDecodesWithOpensslBase64AndGzip) {
    connect();
    pvs.logout();
    pvs.sendRequest("PlayerUpdateRequest", PvObject(R"({"ROOM_NAME":"r1","n":3})"));
    const auto a = peer.nextRequest();
    const auto b = peer.nextRequest();
    ASSERT_TRUE(a && b);
    const std::string k = test::hex(kKey.substr(0, 16));
    // Undoes the steps from the outside in: the outer base64 and AES-128-CBC, then the inner
    // base64, then gzip. The first 16 bytes of the key serve as both key and IV.
    const std::string pipeline =
        "openssl enc -d -aes-128-cbc -K " + k + " -iv " + k + " -base64 -A | base64 -d | gzip -d";
    EXPECT_EQ(test::runTool(pipeline, a->wire),
              std::optional<std::string>(R"({"_URI":"_logout","PARAM":{}})"));
    EXPECT_EQ(
        test::runTool(pipeline, b->wire),
        std::optional<std::string>(R"({"_URI":"PlayerUpdateRequest","PARAM":{"ROOM_NAME":"r1","n":3}})"));
}

TEST_P(PvServerLoopbackTest, MessageMadeByStandardToolsIsReceived) {
    connect();
    const std::string k = test::hex(kKey.substr(0, 16));
    // Built without the peer's own encoder, so a mistake shared by the two codecs would show.
    // Incoming parameters are under "param" in lower case, while requests use "PARAM".
    const auto wire =
        test::runTool("gzip -c | base64 -w0 | openssl enc -aes-128-cbc -K " + k + " -iv " + k + " -base64 -A",
                      R"({"_URI":"PROFILE_EVENT","param":{"fullName":"Asha","chips":"120"}})");
    ASSERT_TRUE(wire.has_value());
    peer.sendRaw(ScriptedPeer::frame(*wire));
    ASSERT_TRUE(responses(1));
    EXPECT_EQ(rec.responses()[0], R"(PROFILE_EVENT {"fullName":"Asha","chips":"120"})");
}

TEST_P(PvServerLoopbackTest, RequestsCarryTheirKeysInOrder) {
    connect();
    pvs.login("LUDO_LOBBY", "asha@example.com", "pw");
    PvObject extra;
    extra.PutUtfString("fullName", "Asha");
    // The caller's extra members come first in the request and the fixed ones after them. The
    // expected texts are compared as a whole, so this order is part of the check.
    pvs.register_("LUDO_LOBBY", "asha@example.com", "pw", extra);
    pvs.joinRoom("room-7", PvServer::JoinType::PLAYER_WATTING);
    pvs.leaveRoom("room-7");
    const char* expected[] = {
        R"({"_URI":"_login","PARAM":{"LOBBY_NAME":"LUDO_LOBBY","USERNAME":"asha@example.com","PASSWORD":"pw"}})",
        R"({"_URI":"_register","PARAM":{"fullName":"Asha","LOBBY_NAME":"LUDO_LOBBY","USERNAME":"asha@example.com","PASSWORD":"pw"}})",
        R"({"_URI":"_join_room","PARAM":{"ROOM_NAME":"room-7","JOIN_TYPE":"PLAYER_WATTING"}})",
        R"({"_URI":"_leave_room","PARAM":{"ROOM_NAME":"room-7"}})"};
    for (const char* e : expected) {
        const auto r = peer.nextRequest();
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->plain, e);
    }
}

TEST_P(PvServerLoopbackTest, ManyLargeWritesArriveWholeAndInOrder) {
    connect();
    // Far more than a socket buffer holds, so some writes must wait for earlier ones.
    const std::string filler(200000, 'q');
    for (int i = 0; i < 40; ++i) {
        PvObject p;
        p.PutInt("seq", i);
        p.PutUtfString("fill", filler + std::to_string(i));
        pvs.sendRequest("Bulk", p);
    }
    // Each try asks the peer without waiting and the client is pumped in between. A blocking wait
    // on this thread would leave the client unpumped while it still has writes queued.
    for (int i = 0; i < 40; ++i) {
        std::optional<ScriptedPeer::Request> r;
        ASSERT_TRUE(
            pumpUntil([&] { return (r = peer.nextRequest(std::chrono::milliseconds(0))).has_value(); }));
        EXPECT_EQ(r->command, "Bulk");
        EXPECT_EQ(r->param.at("seq").as_int64(), i);
        EXPECT_EQ(r->param.at("fill").as_string(), filler + std::to_string(i));
    }
}

TEST_P(PvServerLoopbackTest, ReservedCommandsReachTheirSlots) {
    connect();
    // The last row stands for all commands that are not reserved: they go to RESPONSE and are told
    // apart by Command.
    const std::pair<const char*, const char*> table[] = {
        {"_connection", "CONNECTION"},         {"_login", "LOGIN"},
        {"_login_error", "LOGIN_ERROR"},       {"_register", "REGISTER"},
        {"_register_error", "REGISTER_ERROR"}, {"_join_room", "ROOM_JOIN"},
        {"_leave_room", "ROOM_LEAVE"},         {"_logout", "LOGOUT"},
        {"DICE_TURN_EVENT", "RESPONSE"}};
    for (auto [command, slot] : table) {
        const std::size_t before = rec.events.size();
        peer.send(command, obj(R"({"SESSION_ID":"s-42","status":true})"));
        ASSERT_TRUE(pumpUntil([&] { return rec.events.size() > before; })) << command;
        EXPECT_EQ(rec.events.back().first, slot);
        EXPECT_EQ(rec.events.back().second.Command, command);
        EXPECT_EQ(rec.events.back().second.Data().GetUtfString("SESSION_ID"), "s-42");
    }
    EXPECT_EQ(pvs.getSession(), "s-42");
    // One event for each message sent, so no command reached two slots.
    EXPECT_EQ(rec.events.size(), std::size(table));
}

TEST_P(PvServerLoopbackTest, MessageWithoutParamOrUriStillArrives) {
    connect();
    peer.sendRaw(ScriptedPeer::frame(peer.encode(R"({"_URI":"NoParam"})")));
    peer.sendRaw(ScriptedPeer::frame(peer.encode(R"({"param":{"a":1}})")));
    ASSERT_TRUE(responses(2));
    EXPECT_EQ(rec.responses()[0], "NoParam {}");
    // Without "_URI" the command is empty, which accounts for the leading space, and the message
    // falls through to RESPONSE.
    EXPECT_EQ(rec.responses()[1], R"( {"a":1})");
}

TEST_P(PvServerLoopbackTest, PrefixAndBodySplitAcrossFramesAreReadWhenComplete) {
    connect();
    const std::string f = peer.frameMessage("SPLIT", obj(R"({"v":"x"})"));
    peer.sendRaw(f.substr(0, 2));
    frames(20);
    peer.sendRaw(f.substr(2, 5)); // the rest of the prefix and 3 body bytes
    frames(20);
    // Seven bytes are out by now. Sending size - 8 more from offset 7 ends at size - 1, so exactly
    // one byte is held back and the message must not be delivered yet.
    peer.sendRaw(f.substr(7, f.size() - 8));
    frames(20);
    EXPECT_TRUE(rec.responses().empty());
    peer.sendRaw(f.substr(f.size() - 1));
    ASSERT_TRUE(responses(1));
    EXPECT_EQ(rec.responses(), std::vector<std::string>{R"(SPLIT {"v":"x"})"});
}

TEST_P(PvServerLoopbackTest, FramesThatHaveArrivedAreHandledInOrderUntilTheFrameBudgetIsSpent) {
    connect();
    // Within the budget one frame handles all of them.
    peer.sendRaw(peer.frameMessage("FIRST") + peer.frameMessage("SECOND") + peer.frameMessage("THIRD"));
    // This wait ends with the first frame that delivers anything, so finding all three right after
    // it shows that a single frame handled them.
    ASSERT_TRUE(responses(1));
    EXPECT_EQ(rec.responses(), (std::vector<std::string>{"FIRST {}", "SECOND {}", "THIRD {}"}));
    // With the budget spent after one message, the others wait for the next frames, in order.
    rec.events.clear();
    // Even a budget of zero lets each frame handle one message, so a backlog always shrinks.
    pvs.setLimits({.frameBudget = std::chrono::microseconds(0)});
    peer.sendRaw(peer.frameMessage("A") + peer.frameMessage("B") + peer.frameMessage("C"));
    ASSERT_TRUE(responses(1));
    EXPECT_EQ(rec.responses(), std::vector<std::string>{"A {}"});
    pump();
    EXPECT_EQ(rec.responses(), (std::vector<std::string>{"A {}", "B {}"}));
    pump();
    EXPECT_EQ(rec.responses(), (std::vector<std::string>{"A {}", "B {}", "C {}"}));
}

// A burst far longer than two keep-alive periods at one message per frame, then one more message;
// the peer answers pings, but its answers queue behind the burst.
TEST_P(PvServerLoopbackTest, ABurstOfAThousandFramesIsHandledAndTheConnectionKept) {
    enum class Kind { Messages, EmptyFrames };
    for (Kind kind : {Kind::Messages, Kind::EmptyFrames}) {
        SCOPED_TRACE(kind == Kind::Messages ? "messages" : "empty frames");
        ScriptedPeer ponger(ScriptedPeer::Options{.family = GetParam(), .autoPong = true});
        PvServer s(true, true, kKey, PvServer::Pump::Manual);
        Recorder r;
        r.attach(s);
        r.attachPingPong(s);
        // At one message per frame the burst would take 1000 / 60 = 16.7 seconds, past the second
        // tick at 14 seconds, and the pong queued behind it would come too late. The connection
        // survives only if a frame handles more than one message or if arriving traffic counts as
        // a sign of life.
        s.enablePingPong(true, 7, 10);
        s.Connect(ponger.host(), ponger.port());
        ASSERT_TRUE(ScriptedPeer::pumpUntil([&] { s.ParseStream(0); }, [&] { return s.isConnected(); }));
        ASSERT_TRUE(ponger.waitForClient());

        std::string burst;
        std::vector<std::string> expected;
        for (int i = 0; i < 1000; ++i) {
            if (kind == Kind::Messages) {
                burst += ponger.frameMessage("BURST", obj(R"({"seq":)" + std::to_string(i) + "}"));
                expected.push_back(R"(BURST {"seq":)" + std::to_string(i) + "}");
            } else {
                burst += ScriptedPeer::frame("");
            }
        }
        burst += ponger.frameMessage("AFTER");
        expected.push_back("AFTER {}");
        LogCapture quiet; // a thousand "empty frame" lines
        ASSERT_TRUE(ponger.sendRaw(burst));

        // 60 frames a second for 20 seconds: the keep-alive ticks at 7 and 14 seconds.
        int frame = 0;
        // The count stops at 1200 frames, which is 20 simulated seconds, or as soon as a loss is
        // seen. The 60 seconds are real time and only guard against a hang.
        ASSERT_TRUE(ScriptedPeer::pumpUntil(
            [&] {
                s.ParseStream(1.0 / 60);
                ++frame;
            },
            [&] { return frame >= 1200 || r.count("CONNECTION_LOST") > 0; }, std::chrono::seconds(60)));
        EXPECT_EQ(r.count("CONNECTION_LOST"), 0);
        EXPECT_TRUE(s.isConnected());
        EXPECT_EQ(r.responses(), expected);
        // Ticks fall at 7 and 14 seconds; the next, at 21, lies beyond the simulated time.
        EXPECT_EQ(r.count("PING_PONG"), 2); // both pings answered
        EXPECT_EQ(ponger.connectionsAccepted(), 1);
    }
}

// A frame of any kind after the ping shows the peer alive; with nothing at all the next tick is a loss.
TEST_P(PvServerLoopbackTest, AnyFrameAfterAPingIsProofOfLife) {
    struct Case {
        const char* name;
        std::string frame;
        // Tells when the client has read the frame. A message shows as an event, but the empty and
        // the undecodable frame raise none, so their log line is the only sign.
        std::function<bool(const LogCapture&)> handled;
    };
    const Case cases[] = {
        {"message", peer.frameMessage("NEWS"), [&](const LogCapture&) { return rec.count("RESPONSE") > 0; }},
        {"empty frame", ScriptedPeer::frame(""), [](const LogCapture& l) { return !l.lines.empty(); }},
        {"undecodable frame", ScriptedPeer::frame("%%% not a cipher text"),
         [](const LogCapture& l) { return !l.lines.empty(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.events.clear();
        pvs.enablePingPong(true, 1, 10);
        // Each round ends with the connection lost, so the next one has to connect again.
        connect();
        pump(1.0); // the ping goes out, and is never answered
        ASSERT_EQ(peer.nextRequest()->command, "_ping_pong");
        {
            LogCapture log;
            ASSERT_TRUE(peer.sendRaw(c.frame));
            ASSERT_TRUE(pumpUntil([&] { return c.handled(log); }));
        }
        // The second tick finds the ping unanswered but a frame received since, and keeps the
        // connection. The third finds nothing at all and gives it up.
        pump(1.0); // unanswered, but the peer was heard
        EXPECT_EQ(rec.count("CONNECTION_LOST"), 0);
        EXPECT_TRUE(pvs.isConnected());
        pump(1.0); // nothing since the last tick
        EXPECT_EQ(rec.count("CONNECTION_LOST"), 1);
        EXPECT_FALSE(pvs.isConnected());
        EXPECT_TRUE(peer.waitClientClosed());
    }
}

// Messages that cost far more memory than their frame: made with the real gzip, base64 and openssl.
TEST_P(PvServerLoopbackTest, AmplifyingMessagesAreDroppedAndTheConnectionSurvives) {
    connect();
    const std::string k = test::hex(kKey.substr(0, 16));
    const std::string tools =
        "gzip -9 -c | base64 -w0 | openssl enc -aes-128-cbc -K " + k + " -iv " + k + " -base64 -A";
    std::string many = R"({"_URI":"MANY","param":{"a":[)";
    for (int i = 0; i < 200000; ++i)
        many += i ? ",0" : "0";
    many += "]}}";
    struct Case {
        const char* name;
        std::string plain;
        const char* why; // in the one log line
    };
    const Case cases[] = {
        // 15 MiB of JSON from a frame of about 20 KB.
        {"size", R"({"_URI":"BOMB","param":{}})" + std::string(15u << 20, ' '), "exceeds"},
        // 400 KB, well under the size cap, but 200,000 values.
        {"values", many, "more than 100000 values"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto wire = test::runTool(tools, c.plain);
        ASSERT_TRUE(wire.has_value());
        // Checks the premise: the frame itself is of ordinary size, so it must be its content that
        // gets refused.
        ASSERT_LT(wire->size(), 64u * 1024u); // the operator's largest frame
        rec.events.clear();
        LogCapture log;
        const std::string after = std::string("AFTER_") + c.name;
        // Both frames go out in one write and frames are handled in order, so once the second has
        // arrived the first is known to be dealt with.
        peer.sendRaw(ScriptedPeer::frame(*wire) + peer.frameMessage(after));
        ASSERT_TRUE(
            pumpUntil([&] { return rec.last("RESPONSE") && rec.last("RESPONSE")->Command == after; }));
        EXPECT_EQ(rec.responses(), std::vector<std::string>{after + " {}"});
        // One line for each dropped message; more would let a peer flood the log.
        EXPECT_EQ(log.lines.size(), 1u);
        if (!log.lines.empty()) {
            EXPECT_NE(log.lines[0].find(c.why), std::string::npos) << log.lines[0];
        }
        EXPECT_TRUE(pvs.isConnected());
    }
    EXPECT_EQ(rec.count("CONNECTION_LOST"), 0);
}

// A number beyond double range is the one unreadable member; the rest of the message arrives, and
// the parameters written again are JSON that any reader takes.
TEST_P(PvServerLoopbackTest, NumbersBeyondDoubleRangeArriveAsNull) {
    connect();
    WireTrace trace;
    trace.setEnabled(true);
    pvs.setWireTrace(&trace);
    LogCapture log;
    peer.sendRaw(ScriptedPeer::frame(peer.encode(
        R"({"_URI":"PROFILE_EVENT","param":{"userName":"asha","totalAmount":1e400,"id":7,"cashAmount":12.5}})")));
    ASSERT_TRUE(responses(1));
    const std::string text = rec.last("RESPONSE")->Data().ToString();
    // Only the member that is out of range turns into null. 12.5 is written as 1.25E1, the form
    // all doubles take.
    EXPECT_EQ(text, R"({"userName":"asha","totalAmount":null,"id":7,"cashAmount":1.25E1})");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("totalAmount"), std::string::npos) << log.lines[0];
    // What the driver's "net" command shows: the parameters as an object.
    const json::value shown = json::parse(trace.drainJson());
    ASSERT_EQ(shown.as_array().size(), 1u);
    const json::value& param = shown.at(0).at("param");
    ASSERT_TRUE(param.is_object()) << json::serialize(shown);
    EXPECT_TRUE(param.at("totalAmount").is_null());
    EXPECT_EQ(param.at("userName").as_string(), "asha");
}

TEST_P(PvServerLoopbackTest, BadMessagesAreDroppedAndTheNextFrameIsRead) {
    connect();
    // The frame limit is left far above the message limit, so the 8 MiB text at the end of the
    // list is refused for its unpacked size of more than 1 MiB and its frame gets through.
    pvs.setLimits({.maxFrameBytes = 16u << 20, .maxMessageBytes = 1u << 20});
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const std::string bomb = peer.encode(std::string(8u << 20, ' '));
    const std::string cases[] = {
        "",                                               // zero-length frame
        "garbage that is not base64 %%%",                 // fails decipher
        R"({"_URI":"_connection","param":{}})",           // plain JSON while the cipher is on
        CryptoUtils(kKey).Encrypt("not gzip either"),     // fails decompression
        peer.encode("{\"_URI\":\"X\",\"param\":{\"a\":"), // cut-off JSON
        peer.encode("[1,2,3]"),                           // not an object
        peer.encode("{\"_URI\":\"DEEP\",\"param\":{\"a\":" + deep + "}}"),
        bomb, // decompresses past the cap
    };
    int good = 0;
    for (const auto& bad : cases) {
        LogCapture log;
        // The good message follows directly behind the bad one, so it is read correctly only if
        // exactly the bad frame's bytes were skipped.
        peer.sendRaw(ScriptedPeer::frame(bad) + peer.frameMessage("GOOD", obj(R"({"n":1})")));
        // The events are not cleared between rounds, so the expected total grows by one each time.
        // A bad frame that got through as a message would show in the final count.
        ASSERT_TRUE(responses(++good)) << bad.substr(0, 40);
        EXPECT_EQ(log.lines.size(), 1u) << bad.substr(0, 40);
        EXPECT_EQ(rec.responses().back(), R"(GOOD {"n":1})");
    }
    EXPECT_EQ(rec.count("RESPONSE"), static_cast<int>(std::size(cases)));
    // The plain JSON case names a reserved command, which must not take effect when it arrives
    // without the cipher.
    EXPECT_EQ(rec.count("CONNECTION"), 0);
    EXPECT_EQ(rec.count("CONNECTION_LOST"), 0);
    EXPECT_TRUE(pvs.isConnected());
}

TEST_P(PvServerLoopbackTest, OversizedLengthPrefixIsALostConnection) {
    // The first two would be negative if read as signed 32-bit numbers. The third is one byte over
    // 16 MiB, the limit in force when none has been set.
    const std::uint32_t prefixes[] = {0x80000000u, 0xffffffffu, (16u << 20) + 1};
    for (auto prefix : prefixes) {
        rec.events.clear();
        connect();
        // Only three body bytes follow, so the refusal has to come from the prefix alone; waiting
        // for the announced length would never end.
        peer.sendRaw(PvServer::IntToBytes(prefix) + "abc");
        ASSERT_TRUE(pumpUntil([&] { return rec.count("CONNECTION_LOST") > 0; })) << prefix;
        frames(10);
        EXPECT_EQ(rec.count("CONNECTION_LOST"), 1);
        EXPECT_EQ(rec.last("CONNECTION_LOST")->Data().GetUtfString("MESSAGE"), "Connection Lost");
        EXPECT_FALSE(pvs.isConnected());
        EXPECT_TRUE(peer.waitClientClosed());
    }
    // A configured limit holds too.
    rec.events.clear();
    pvs.setLimits({.maxFrameBytes = 100, .maxMessageBytes = 1000});
    connect();
    // No body at all this time: 101 against a limit of 100 is enough to end the connection.
    peer.sendRaw(PvServer::IntToBytes(101));
    ASSERT_TRUE(pumpUntil([&] { return rec.count("CONNECTION_LOST") > 0; }));
}

enum class LossPath {
    PeerCloses,
    LostMessageThenClose,
    LostMessageKeepOpen,
    ClientDisconnects,
    UnansweredPing
};

TEST_P(PvServerLoopbackTest, EveryLossPathReportsExactlyOnce) {
    const LossPath paths[] = {LossPath::PeerCloses, LossPath::LostMessageThenClose,
                              LossPath::LostMessageKeepOpen, LossPath::ClientDisconnects,
                              LossPath::UnansweredPing};
    for (auto path : paths) {
        SCOPED_TRACE(static_cast<int>(path));
        rec.events.clear();
        // The keep-alive runs only on the path that needs it, so elsewhere it cannot be the source
        // of the loss.
        pvs.enablePingPong(path == LossPath::UnansweredPing, 1, 10);
        connect();
        switch (path) {
        case LossPath::PeerCloses:
            peer.closeClient();
            break;
        case LossPath::LostMessageThenClose:
            // Two causes follow each other here: the peer's notice and then its close. The notice
            // comes first and its "bye" is the text reported; the close must not add a second
            // event.
            peer.send("_connection_lost", obj(R"({"MESSAGE":"bye"})"));
            peer.closeClient();
            break;
        case LossPath::LostMessageKeepOpen:
            peer.send("_connection_lost", obj(R"({"MESSAGE":"bye"})"));
            break;
        case LossPath::ClientDisconnects:
            pvs.disconnect();
            break;
        case LossPath::UnansweredPing:
            pump(1.0); // the ping goes out
            ASSERT_EQ(peer.nextRequest()->command, "_ping_pong");
            pump(1.0); // not answered by the next tick
            peer.closeClient();
            break;
        }
        ASSERT_TRUE(pumpUntil([&] { return rec.count("CONNECTION_LOST") > 0; }));
        // Thirty more frames let a second report come up before the count is checked.
        frames(30);
        EXPECT_EQ(rec.count("CONNECTION_LOST"), 1);
        EXPECT_FALSE(pvs.isConnected());
        const std::string message = rec.last("CONNECTION_LOST")->Data().GetUtfString("MESSAGE");
        switch (path) {
        case LossPath::LostMessageThenClose:
        case LossPath::LostMessageKeepOpen:
            EXPECT_EQ(message, "bye");
            break;
        case LossPath::UnansweredPing:
            // This loss carries no MESSAGE member at all, unlike the others, so a listener must
            // cope with empty parameters.
            EXPECT_EQ(rec.last("CONNECTION_LOST")->Data().ToString(), "{}");
            break;
        default:
            EXPECT_EQ(message, "Connection Lost");
        }
        EXPECT_TRUE(peer.waitClientClosed());
    }
}

TEST_P(PvServerLoopbackTest, PongWithoutListenerDoesNotCountAndTheNextTickIsALoss) {
    ScriptedPeer ponger(ScriptedPeer::Options{.family = GetParam(), .autoPong = true});
    WireTrace trace; // shows when the pong has been read, since no callback sees it
    trace.setEnabled(true);
    pvs.setWireTrace(&trace);
    pvs.enablePingPong(true, 1, 10);
    pvs.Connect(ponger.host(), ponger.port());
    ASSERT_TRUE(pumpUntil([this] { return pvs.isConnected(); }));
    ASSERT_TRUE(ponger.waitForClient());
    pump(1.0);
    ASSERT_EQ(ponger.nextRequest()->command, "_ping_pong");
    bool pongRead = false;
    ASSERT_TRUE(pumpUntil([&] {
        // drain() empties the trace, so an entry seen in one poll is gone in the next. The flag is
        // therefore kept once it has been set.
        for (const auto& e : trace.drain())
            pongRead =
                pongRead || (e.direction == WireTrace::Direction::Received && e.command == "_ping_pong");
        return pongRead;
    }));
    EXPECT_EQ(rec.count("CONNECTION_LOST"), 0);
    // The pong has been read, and still this tick ends the connection: with no listener on the
    // slot it does not count as a sign of life, although other frames do.
    pump(1.0);
    EXPECT_EQ(rec.count("CONNECTION_LOST"), 1);
    EXPECT_FALSE(pvs.isConnected());
}

TEST_P(PvServerLoopbackTest, AnsweredPingsKeepTheConnectionAndAverageTheLag) {
    // The peer answers each ping only when told, after the test clock has moved on by the lag: an
    // automatic answer could arrive within the same pump as its ping and measure no lag at all.
    ScriptedPeer ponger(ScriptedPeer::Options{.family = GetParam()});
    // The clock counts milliseconds and moves only when the test changes it, so each measured lag
    // is exact.
    double now = 1'000'000;
    pvs.setClock([&] { return now; });
    rec.attachPingPong(pvs);
    pvs.enablePingPong(true, 1, 10);
    pvs.Connect(ponger.host(), ponger.port());
    ASSERT_TRUE(pumpUntil([this] { return pvs.isConnected(); }));
    ASSERT_TRUE(ponger.waitForClient());
    // Runs one ping round and returns the average reported with its pong. The count is taken
    // before the ping, so the wait cannot be satisfied by an earlier answer.
    const auto sample = [&](int lagMs) {
        const int before = rec.count("PING_PONG");
        pump(1.0); // tick: ping sent at `now`
        const auto ping = ponger.nextRequest();
        EXPECT_TRUE(ping && ping->command == "_ping_pong");
        now += lagMs;
        EXPECT_TRUE(ponger.send("_ping_pong"));
        EXPECT_TRUE(pumpUntil([&] { return rec.count("PING_PONG") > before; }));
        return rec.last("PING_PONG")->Data().GetDouble("lagValue");
    };
    EXPECT_EQ(sample(100), 100.0);
    EXPECT_EQ(sample(200), 150.0);
    // (100 + 200 + 400) / 3 is 233.33, and the average is reported without its fraction.
    EXPECT_EQ(sample(400), 233.0);
    for (int i = 0; i < 7; ++i)
        sample(100);
    EXPECT_EQ(pvs.lagSamples().size(), 10u);
    // The eleventh sample pushes out the first (100): 200 + 400 + 8 x 100 over 10.
    EXPECT_EQ(sample(100), 140.0);
    EXPECT_EQ(pvs.lagSamples().front(), 200);
    EXPECT_EQ(pvs.lagSamples().size(), 10u);
    // A reply stamped no later than the ping counts as a full interval.
    sample(0);
    EXPECT_EQ(pvs.lagSamples().back(), 1000);
    EXPECT_EQ(rec.count("CONNECTION_LOST"), 0);
    EXPECT_TRUE(pvs.isConnected());
    EXPECT_EQ(ponger.connectionsAccepted(), 1);
}

TEST_P(PvServerLoopbackTest, ConnectWhileConnectedKeepsTheConnection) {
    connect();
    pvs.Connect(peer.host(), peer.port());
    frames(20);
    EXPECT_TRUE(pvs.isConnected());
    pvs.sendRequest("StillHere", PvObject());
    const auto r = peer.nextRequest();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->command, "StillHere");
    EXPECT_EQ(peer.connectionsAccepted(), 1);
    EXPECT_TRUE(rec.events.empty());
    // The stream stays aligned: a message split around the second Connect is read whole.
    const std::string f = peer.frameMessage("AFTER");
    // Three bytes stop inside the four-byte prefix. If the second Connect dropped what had been
    // received so far, the rest would be read from the wrong place.
    peer.sendRaw(f.substr(0, 3));
    frames(5);
    pvs.Connect(peer.host(), peer.port());
    peer.sendRaw(f.substr(3));
    ASSERT_TRUE(responses(1));
    EXPECT_EQ(rec.responses()[0], "AFTER {}");
}

TEST_P(PvServerLoopbackTest, ConnectToAClosedPortIsALoss) {
    std::uint16_t port = 0;
    {
        // A peer that lives only for this block supplies a port of the right address family that
        // nobody listens on afterwards.
        ScriptedPeer gone(ScriptedPeer::Options{.family = GetParam()});
        port = gone.port();
    }
    pvs.Connect(peer.host(), port);
    ASSERT_TRUE(pumpUntil([&] { return rec.count("CONNECTION_LOST") > 0; }));
    frames(10);
    EXPECT_EQ(rec.count("CONNECTION_LOST"), 1);
    EXPECT_EQ(rec.last("CONNECTION_LOST")->Data().GetUtfString("MESSAGE"), "Connection Lost");
    // Then a good connect works with the same object.
    connect();
    EXPECT_TRUE(pvs.isConnected());
}

TEST(PvServerTest, ConnectThatCannotStartReportsAtOnce) {
    // An empty host, port 0 and a port above 65535: none of them can be tried at all.
    const std::pair<std::string, int> table[] = {{"", 9000}, {"127.0.0.1", 0}, {"127.0.0.1", 70000}};
    for (const auto& [host, port] : table) {
        PvServer pvs(true, true, kKey, PvServer::Pump::Manual);
        Recorder rec;
        rec.attach(pvs);
        pvs.Connect(host, port);
        // Checked before the first ParseStream: the event is raised inside Connect itself, so
        // callbacks have to be attached before that call, and a listener may run while Connect is
        // still on the stack.
        EXPECT_EQ(rec.count("CONNECTION_LOST"), 1) << host << ":" << port;
        EXPECT_FALSE(rec.last("CONNECTION_LOST")->Data().GetUtfString("MESSAGE").empty());
        pvs.ParseStream(0.1);
        EXPECT_EQ(rec.count("CONNECTION_LOST"), 1);
    }
}

TEST(PvServerTest, SendRequestWithNoTransportSendsAndRaisesNothing) {
    PvServer pvs(true, true, kKey, PvServer::Pump::Manual);
    Recorder rec;
    rec.attach(pvs);
    rec.attachPingPong(pvs);
    pvs.enablePingPong(true, 1, 10);
    pvs.sendRequest("LobbyRequest", PvObject());
    pvs.login("LUDO_LOBBY", "u", "p");
    // Five keep-alive periods pass without a connection. There is nothing to ping, so no tick may
    // be taken for a loss.
    for (int i = 0; i < 5; ++i)
        pvs.ParseStream(1.0);
    EXPECT_FALSE(pvs.isConnected());
    EXPECT_TRUE(rec.events.empty());
}

TEST(PvServerTest, AddEventIgnoresUnknownNamesAndReplacesKnownOnes) {
    ScriptedPeer peer;
    PvServer pvs(true, true, kKey, PvServer::Pump::Manual);
    std::vector<std::string> calls;
    // An unknown name is ignored without an error, so a misspelled slot shows only in a callback
    // that does not run.
    pvs.addEvent("NOT_A_SLOT", [&](const PvEvent&) { calls.push_back("unknown"); });
    pvs.addEvent(PvEvent::RESPONSE, [&](const PvEvent&) { calls.push_back("first"); });
    pvs.addEvent(PvEvent::RESPONSE, [&](const PvEvent&) { calls.push_back("second"); });
    pvs.Connect(peer.host(), peer.port());
    ASSERT_TRUE(ScriptedPeer::pumpUntil([&] { pvs.ParseStream(0); }, [&] { return pvs.isConnected(); }));
    ASSERT_TRUE(peer.waitForClient());
    peer.send("ANY");
    ASSERT_TRUE(ScriptedPeer::pumpUntil([&] { pvs.ParseStream(0); }, [&] { return !calls.empty(); }));
    EXPECT_EQ(calls, std::vector<std::string>{"second"});
}

TEST(PvServerTest, FramingHelpersAreBigEndian) {
    // The lengths are given because some of these strings hold zero bytes, where a plain literal
    // would end. The last case starts at offset 2, skips "xx" and reads 00 00 01 00, which is 256.
    EXPECT_EQ(PvServer::IntToBytes(0x01020304u), std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(PvServer::BytesToInt(std::string("\xff\x00\x00\x01", 4), 0), 0xff000001u);
    EXPECT_EQ(PvServer::BytesToInt(std::string("xx\x00\x00\x01\x00", 6), 2), 256u);
}

TEST(PvServerTest, TransformSwitchesAreApplied) {
    const std::string plain = R"({"_URI":"_logout","PARAM":{}})";
    const std::tuple<bool, bool> table[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (auto [gzip, cipher] : table) {
        PvServer pvs(gzip, cipher, kKey, PvServer::Pump::Manual);
        const std::string wire = pvs.encodeOutgoing(plain);
        std::string expect = plain;
        // The order is fixed: compress first, then encrypt. With both switches off the wire text
        // is the plain JSON.
        if (gzip) expect = GZipUtils::zip(expect);
        if (cipher) expect = CryptoUtils(kKey).Encrypt(expect);
        EXPECT_EQ(wire, expect);
        // Decoding uses the same switches, so both ends must be set alike.
        EXPECT_EQ(pvs.decodeIncoming(wire), std::optional<std::string>(plain));
    }
}

} // namespace
} // namespace ludo::net
