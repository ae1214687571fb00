// The session hub against a scripted game-server peer on loopback, started by the real start-up scene
// with its settings from a real HTTPS server.
#include "session/ServerManager.hpp"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "net/PvObject.hpp"
#include "session/HubFixture.hpp"

namespace {

using ludo::engine::BackgroundMode;
using ludo::engine::Prefs;
using ludo::engine::SleepTimeout;
using ludo::net::PvObject;
using ludo::session::ServerManager;
using ludo::testsupport::HubFixture;
using ludo::testsupport::kStep;
using ludo::testsupport::ScriptedPeer;
using LudoGame::Constants;
namespace json = boost::json;

// Serves both as the expected USERNAME and as the text searched for in the log, so it has to be
// distinctive enough not to turn up in a log line by chance.
constexpr const char* kToken = "tok-3f9a1c7be2d54a08";

// Options for the usual peer. The greeting is needed because connectTo() waits for the event it
// raises, and answered pings keep tests that run for many virtual seconds from losing the
// connection.
ScriptedPeer::Options greetingPeer() {
    ScriptedPeer::Options o;
    o.greet = true;
    o.autoPong = true;
    return o;
}

// Returns the keys in stored order. A Boost.JSON object iterates in insertion order, so comparing
// two of these lists checks the order on the wire as well as the names.
std::vector<std::string> keysOf(const json::object& o) {
    std::vector<std::string> keys;
    for (const auto& kv : o)
        keys.emplace_back(kv.key());
    return keys;
}

// An absent key and a value that is not a string both give "<missing>", so a test expecting ""
// cannot pass when the member was left out.
std::string text(const json::object& o, const char* key) {
    const auto* v = o.if_contains(key);
    return v && v->is_string() ? std::string(v->get_string()) : std::string("<missing>");
}

class ServerManagerTest : public HubFixture {};

// --- login by token ---------------------------------------------------------------------------------

TEST_F(ServerManagerTest, TokenOfBlanksOrNoneSendsNoLogin) {
    // The first entry stores nothing at all. The others store an empty text or blanks only, tabs
    // and line ends among them.
    const std::vector<std::optional<std::string>> tokens{std::nullopt, "", "   ", " \t\r\n "};
    for (const auto& token : tokens) {
        SCOPED_TRACE(token ? "token \"" + *token + "\"" : "no token");
        ScriptedPeer peer(greetingPeer());
        // Storing nothing means "no token" only because each round begins with the fresh in-memory
        // store that SetUp installs.
        if (token) storeToken(*token);
        connectTo(peer);
        // Frames are written in order, so the first request the peer sees tells whether a login went first.
        hub().GameListRequest(PvObject());
        auto first = peer.nextRequest();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->command, "GameListRequest");
        // Resets engine, stores and log by hand between rounds. The order leaves the fixture set
        // up when the loop ends, as the framework runs its own TearDown once more after the test
        // body.
        TearDown();
        SetUp();
    }
}

TEST_F(ServerManagerTest, StoredTokenLogsInWithLobbyTokenAndEmptyPassword) {
    ScriptedPeer peer(greetingPeer());
    // The token must be in the store before the connection is made, since the login follows the
    // greeting without any call from the test.
    storeToken(kToken);
    connectTo(peer);
    auto login = peer.nextRequest();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->command, "_login");
    // This list also fixes the order of the three members, and fails if an extra one is sent.
    EXPECT_EQ(keysOf(login->param), (std::vector<std::string>{"LOBBY_NAME", "USERNAME", "PASSWORD"}));
    EXPECT_EQ(text(login->param, "LOBBY_NAME"), "LUDO_LOBBY");
    EXPECT_EQ(text(login->param, "USERNAME"), kToken);
    EXPECT_EQ(text(login->param, "PASSWORD"), "");
    EXPECT_TRUE(logMentions("LogIn by Token"));
    EXPECT_TRUE(logMentions("Send _login"));
    EXPECT_FALSE(logMentions(kToken)) << "the access token reached the log";
}

// --- loss and reconnect -----------------------------------------------------------------------------

TEST_F(ServerManagerTest, PeerClosingRaisesLossOnceAndReconnectsTwoSecondsLater) {
    ScriptedPeer peer(greetingPeer());
    storeToken(kToken);
    connectTo(peer);
    ASSERT_EQ(peer.nextRequest()->command, "_login");

    // Losses are noted in virtual time, the same clock that stamps the log lines, so the two can
    // be subtracted below.
    std::vector<double> losses;
    auto sub = ServerManager::OnConnectionLostEventer.add([&](const PvObject&) { losses.push_back(now()); });
    // Each connection attempt is recognised by a log line starting with "Host=". The count is
    // taken before the close so that only later attempts add to it.
    const std::size_t attemptsBefore = logTimes("Host=").size();
    peer.closeClient();
    ASSERT_TRUE(runUntil([&] { return !losses.empty(); }));
    const double lostAt = losses.front();

    // The second connection logs in by token again.
    ASSERT_TRUE(runUntil([&] { return peer.connectionsAccepted() >= 2 && peer.pendingRequests() > 0; }));
    auto again = peer.nextRequest();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->command, "_login");
    EXPECT_EQ(text(again->param, "USERNAME"), kToken);

    EXPECT_EQ(losses.size(), 1u) << "one loss is reported once";
    const auto attempts = logTimes("Host=");
    ASSERT_EQ(attempts.size(), attemptsBefore + 1);
    // With a loss at 5.0 s, the attempt must be logged between 5.0 + 2.0 and about 7.033 s, which
    // is two frames of 1/60 s later. The tiny slack below 2.0 absorbs rounding from summing frame
    // steps.
    EXPECT_GE(attempts.back() - lostAt, 2.0 - 1e-6);
    EXPECT_LE(attempts.back() - lostAt, 2.0 + 2 * kStep);
    EXPECT_EQ(hub().waitForReconnectSecond, 2);
}

TEST_F(ServerManagerTest, PeerDownIsRetriedEveryTwoSecondsAndLoggedInWhenBack) {
    // Held by pointer so that the peer can be destroyed in the middle of the test.
    auto first = std::make_unique<ScriptedPeer>(greetingPeer());
    // The settings name this port, so the peer that comes back later has to listen on the same
    // one. It is read now because the first peer will be gone by then.
    const std::uint16_t port = first->port();
    storeToken(kToken);
    connectTo(*first);
    ASSERT_EQ(first->nextRequest()->command, "_login");

    std::vector<double> losses;
    auto sub = ServerManager::OnConnectionLostEventer.add([&](const PvObject&) { losses.push_back(now()); });
    first.reset(); // the server goes away: listener and connection
    ASSERT_TRUE(runUntil([&] { return !losses.empty(); }));
    const double downAt = now();
    // Ten virtual seconds, run frame by frame. The short real sleep in frame() gives the sockets
    // time to report each refused connect.
    while (now() < downAt + 10.0)
        frame();

    // Every attempt starts 2 s after the loss report that ended the previous one.
    std::vector<double> attempts;
    // Attempts from before the first loss are left out, which makes attempts[i] the answer to
    // losses[i] in the loop below.
    for (double t : logTimes("Host="))
        if (t > losses.front()) attempts.push_back(t);
    // A cycle is 2 s of waiting plus less than 0.5 s for the refusal. Even at 2.5 s a cycle,
    // attempts fall at about 2, 4.5, 7 and 9.5 s, which makes four.
    ASSERT_GE(attempts.size(), 4u) << "10 s down leaves room for at least four attempts";
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        SCOPED_TRACE("attempt " + std::to_string(i));
        ASSERT_LT(i, losses.size());
        EXPECT_GE(attempts[i] - losses[i], 2.0 - 1e-6);
        EXPECT_LE(attempts[i] - losses[i], 2.0 + 2 * kStep);
        // The last attempt may still be open when the ten seconds end, so it need not have a loss
        // after it.
        if (i + 1 < losses.size()) {
            EXPECT_LT(losses[i + 1] - attempts[i], 0.5) << "a refused connect is quick";
        }
    }

    ScriptedPeer::Options back = greetingPeer();
    // Without the fixed port the new peer would not be at the address the hub keeps retrying.
    back.port = port;
    ScriptedPeer second(back);
    ASSERT_TRUE(runUntil([&] { return second.pendingRequests() > 0; }));
    auto login = second.nextRequest();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->command, "_login");
    EXPECT_EQ(text(login->param, "USERNAME"), kToken);
}

TEST_F(ServerManagerTest, KeepAlivePingsEverySevenSecondsAndAnsweredPingsKeepTheConnection) {
    ScriptedPeer peer(greetingPeer()); // answers every ping
    connectTo(peer);
    const double greetedAt = now();
    bool lost = false;
    auto sub = ServerManager::OnConnectionLostEventer.add([&](const PvObject&) { lost = true; });
    // No token is stored and the test sends nothing, so the first request to arrive can be
    // expected to be the keep-alive.
    ASSERT_TRUE(runUntil([&] { return peer.pendingRequests() > 0; }));
    auto ping = peer.nextRequest();
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->command, "_ping_pong");
    // The keep-alive clock starts with the connection object, a few frames before the greeting; the
    // peer's thread may see the ping some frames after it went out when the machine is busy.
    EXPECT_GT(now() - greetedAt, 6.5);
    EXPECT_LE(now() - greetedAt, 7.25);
    // 22 s is just past three intervals of 7 s (7, 14 and 21), so three pings have come due by the
    // end.
    while (now() < greetedAt + 22.0)
        frame();
    EXPECT_FALSE(lost) << "answered pings must not count as a lost connection";
    EXPECT_TRUE(hub().pvs->isConnected());
    EXPECT_TRUE(logMentions("lagValue="));
    // Three answered keep-alives: a lag line only when the lag is new or has moved by 100 ms or more
    // (the lag is a running mean in which an answer within the same millisecond counts as a whole
    // interval, so on a loaded machine it can move between pings; on an idle one it is one line).
    std::vector<double> logged;
    for (const auto& l : logLines())
        if (const auto at = l.text.find("lagValue="); at != std::string::npos)
            logged.push_back(std::stod(l.text.substr(at + 9)));
    ASSERT_FALSE(logged.empty());
    // Starts at 1 to compare each line with the one before it. A single logged lag gives nothing
    // to compare and passes.
    for (std::size_t i = 1; i < logged.size(); ++i)
        EXPECT_GE(std::abs(logged[i] - logged[i - 1]), 100.0) << "a lag that barely moved was logged again";
}

// --- login error ------------------------------------------------------------------------------------

TEST_F(ServerManagerTest, LoginErrorClearsTokenBeforeBothEventsInOrder) {
    ScriptedPeer peer(greetingPeer());
    storeToken(kToken);
    connectTo(peer);
    ASSERT_EQ(peer.nextRequest()->command, "_login");

    // What a listener saw at the moment it was called. Token state and text are captured there,
    // because checking them after the run would not show the order of events. The pointer is kept
    // only to compare addresses and is not followed later.
    struct Heard {
        std::string event;
        bool tokenStored;
        const PvObject* param;
        std::string text;
    };
    // Both handlers append to this one list, so the position of an entry tells which event was
    // raised first.
    std::vector<Heard> heard;
    auto a = ServerManager::OnLogInEventer.add([&](const PvObject& p) {
        heard.push_back({"login", storedToken().has_value(), &p, p.ToString()});
    });
    auto b = ServerManager::OnLogInErrorEventer.add([&](const PvObject& p) {
        heard.push_back({"loginError", storedToken().has_value(), &p, p.ToString()});
    });
    ASSERT_TRUE(peer.send("_login_error", {{"status", false}, {"message", "Token expired"}}));
    // Waits for both events, since the order can be judged only when neither is still to come.
    ASSERT_TRUE(runUntil([&] { return heard.size() >= 2; }));

    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].event, "login");
    EXPECT_EQ(heard[1].event, "loginError");
    EXPECT_FALSE(heard[0].tokenStored) << "the token is cleared before the first event";
    EXPECT_FALSE(heard[1].tokenStored);
    EXPECT_EQ(heard[0].param, heard[1].param) << "both events carry the same object";
    EXPECT_EQ(heard[0].text, R"({"status":false,"message":"Token expired"})");
    EXPECT_EQ(heard[1].text, heard[0].text);

    // The next connection no longer logs in by token.
    bool greeted = false;
    // Hears the greeting of the second connection only, because it is added after the first one
    // has been greeted.
    auto c = ServerManager::OnConnectionEventer.add([&](const PvObject&) { greeted = true; });
    peer.closeClient();
    ASSERT_TRUE(runUntil([&] { return greeted; }));
    // Requests reach the peer in the order they were sent, so if this one comes out first, no
    // login went ahead of it.
    hub().GameListRequest(PvObject());
    auto next = peer.nextRequest();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->command, "GameListRequest");
}

// --- routing ----------------------------------------------------------------------------------------

struct RouteCase {
    const char* command;
    ServerManager::Eventer<ServerManager::GameExitEvent>* event;
};

// Sends each command of the table in turn and checks that exactly one event is raised, that it is
// the paired one, and that it carries the parameters of the exact spelling and not those of the
// lower-case copy sent just before.
TEST_F(ServerManagerTest, EveryCommandReachesItsOwnEventAndOtherLetterCaseNone) {
    using S = ServerManager;
    const std::vector<RouteCase> cases{
        {"PROFILE_EVENT", &S::ProfileEventer},
        {"ForgetPasswordRequest", &S::forgatePasswordEventer},
        {"PasswordChangeRequest", &S::PasswordChangeResponseEventer},
        {"ProfileUpdateRequest", &S::ProfileUpdateResponseEventer},
        {"GameListRequest", &S::GameListResponseEventer},
        {"JoinRoomRequest", &S::JoinRoomEventer},
        {"PrivateCreateRequest", &S::PrivateCreateResponseEventer},
        {"PrivateJoinRequest", &S::PrivateJoinResponseEventer},
        {"PrivateUnJoinRequest", &S::PrivateUnJoinResponseEventer},
        {"PrivateStartRequest", &S::PrivateStartResponseEventer},
        {"PrivatePlayerListEvent", &S::PrivatePlayerListEventer},
        {"CodeExpired", &S::CodeExpiredEventer},
        {"INIT_GAME_STATE", &S::InitGameEventer},
        {"GAME_WAITING_STATE", &S::GameWaitingEventer},
        {"PLAYER_WAITING_STATE", &S::PlayerWaitingStateEventer},
        {"UPDATE_PLAYER_EVENT", &S::UpdatePlayerEventer},
        {"DICE_TURN_EVENT", &S::DiceTurnEventer},
        {"PIN_TURN_EVENT", &S::PinTrunEventer},
        {"PinClickRequest", &S::pinClickEventer},
        {"WINNER_EVENT", &S::WinnerEventer},
        {"GAME_EXIT", &S::GameExitEventer},
        {"ReconnectGameEvent", &S::ReconnectGameEventer},
        {"ChatRequest", &S::ChatRequestResponseEventer},
        {"DailyBonusEvent", &S::DailyBonusEventer},
        {"BonusClaimRequest", &S::BonusClaimResponseEventer},
        {"SupportChatFetchRequest", &S::OnSupportChatFetchRequest},
        {"SupportChatPushRequest", &S::OnSupportChatPushRequest},
        // Reserved commands, through the connection's callbacks.
        {"_logout", &S::OnLogoutEventer},
        {"_register", &S::signUpEventer},
        {"_register_error", &S::signUpEventer},
        {"_leave_room", &S::RoomLeaveEventer},
    };
    ScriptedPeer peer(greetingPeer());
    connectTo(peer);

    // Every event records which command's parameters reached it.
    std::vector<std::pair<const void*, std::string>> heard;
    std::vector<ludo::engine::Subscription> subs;
    std::set<const void*> subscribed; // one handler per event, however many commands lead to it
    for (const auto& c : cases) {
        // The address of the event serves as its identity, both for finding duplicates here and
        // for the comparison after delivery.
        const void* which = c.event;
        // "_register" and "_register_error" lead to the same event. Two handlers on it would
        // record one message twice and break the check for a single entry.
        if (!subscribed.insert(which).second) continue;
        // The subscriptions are kept in a vector that lives to the end of the test, so the
        // handlers stay attached through the whole second loop.
        subs.push_back(c.event->add(
            [&heard, which](const PvObject& p) { heard.emplace_back(which, p.GetUtfString("cmd")); }));
    }
    auto lower = [](std::string s) {
        // The cast to unsigned char is required because tolower is undefined for negative values
        // other than EOF, and plain char may be signed.
        for (char& ch : s)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        heard.clear();
        const std::string cmd = c.command;
        // The reserved commands are written in lower case already, so a lowered copy would be the
        // same message and raise the event twice. For "GAME_EXIT", "game_exit" goes first and must
        // raise nothing.
        if (cmd[0] != '_') {
            ASSERT_TRUE(peer.send(lower(cmd), {{"cmd", lower(cmd)}}));
        }
        ASSERT_TRUE(peer.send(cmd, {{"cmd", cmd}}));
        ASSERT_TRUE(runUntil([&] { return !heard.empty(); }));
        // Two further frames give an unwanted second delivery the chance to show up before the
        // entries are counted.
        runFrames(2);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].first, static_cast<const void*>(c.event));
        EXPECT_EQ(heard[0].second, cmd) << "the lower-case form was routed";
    }
}

// The stored value before a command and the one expected after it. Where a command must act, the
// two differ. Where the spelling must be ignored, they are equal and opposite to what the proper
// spelling would store.
struct StateCase {
    const char* command;
    int before;
    int after;
};

TEST_F(ServerManagerTest, MatchCommandsStoreOnlinePlayerWithoutListeners) {
    const std::vector<StateCase> cases{
        {"GAME_EXIT", 1, 0},
        {"UPDATE_PLAYER_EVENT", 0, 1},
        {"game_exit", 1, 1},
        {"update_player_event", 0, 0},
    };
    ScriptedPeer peer(greetingPeer());
    connectTo(peer);
    bool marker = false;
    // The only listener belongs to an unrelated event, so the stored value must change without
    // anyone subscribing to the match events.
    auto sub = ServerManager::CodeExpiredEventer.add([&](const PvObject&) { marker = true; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Set afresh for every row, so no row depends on what the previous one left behind.
        Prefs::instance().setInt(Constants::PKeys::ONLINE_PLAYER, c.before);
        marker = false;
        ASSERT_TRUE(peer.send(c.command, {{"status", true}}));
        // Messages are handled in order: once the marker is heard, the command before it was too.
        ASSERT_TRUE(peer.send("CodeExpired", {}));
        ASSERT_TRUE(runUntil([&] { return marker; }));
        // The default of -1 is outside the values used here, so a missing entry cannot be mistaken
        // for a stored 0.
        EXPECT_EQ(Prefs::instance().getInt(Constants::PKeys::ONLINE_PLAYER, -1), c.after);
    }
}

TEST_F(ServerManagerTest, ProfileEventReplacesTheUserWithoutListeners) {
    ScriptedPeer peer(greetingPeer());
    connectTo(peer);
    // A user with other values is put in place first, so the checks show that they were replaced
    // and not just that an empty slot was filled.
    LudoGame::Application::user.emplace();
    LudoGame::Application::user->fullName = "Earlier Name";
    LudoGame::Application::user->totalAmount = 3;

    bool marker = false;
    auto sub = ServerManager::CodeExpiredEventer.add([&](const PvObject&) { marker = true; });
    ASSERT_TRUE(peer.send("PROFILE_EVENT", {{"userName", "asha"},
                                            {"fullName", "Asha Rao"},
                                            {"token", "tok-profile-55aa"},
                                            {"totalAmount", 12.5},
                                            {"image", "avatar3"}}));
    // Sent after the profile on the same connection, so hearing it means that the profile has been
    // handled.
    ASSERT_TRUE(peer.send("CodeExpired", {}));
    ASSERT_TRUE(runUntil([&] { return marker; }));
    ASSERT_TRUE(LudoGame::Application::user);
    EXPECT_EQ(LudoGame::Application::user->userName, "asha");
    EXPECT_EQ(LudoGame::Application::user->fullName, "Asha Rao");
    EXPECT_EQ(LudoGame::Application::user->token, "tok-profile-55aa");
    EXPECT_FLOAT_EQ(LudoGame::Application::user->totalAmount, 12.5f);
    EXPECT_TRUE(logMentions("OnResponse PROFILE_EVENT"));
    EXPECT_FALSE(logMentions("tok-profile-55aa")) << "the account's token reached the log";
}

TEST_F(ServerManagerTest, AProfileMemberOfTheWrongTypeKeepsItsDefaultWithOneLogLine) {
    ScriptedPeer peer(greetingPeer());
    connectTo(peer);
    bool marker = false;
    auto sub = ServerManager::CodeExpiredEventer.add([&](const PvObject&) { marker = true; });
    // The text stands where a number belongs. The valid name beside it shows that one bad member
    // does not discard the rest of the profile.
    ASSERT_TRUE(peer.send("PROFILE_EVENT", {{"userName", "ravi"}, {"totalAmount", "lots"}}));
    ASSERT_TRUE(peer.send("CodeExpired", {}));
    ASSERT_TRUE(runUntil([&] { return marker; }));
    // This guards the dereferences that follow, since the user is optional and SetUp cleared it.
    ASSERT_TRUE(LudoGame::Application::user);
    EXPECT_EQ(LudoGame::Application::user->userName, "ravi");
    EXPECT_FLOAT_EQ(LudoGame::Application::user->totalAmount, 0.0f);
    EXPECT_TRUE(logMentions("totalAmount")) << "the dropped member is named in the log";
}

// --- requests ---------------------------------------------------------------------------------------

struct RequestCase {
    const char* name;
    std::function<void(ServerManager&)> call;
    const char* command;
    json::object expected; // members in order
};

// Each request is taken from the peer before the next is made, so requests and rows stay paired.
// The run advances about one frame per row, far less than the 7 s after which a keep-alive could
// slip in between.
TEST_F(ServerManagerTest, RequestsGoOutUnderTheirCommandsWithTheHubsKeys) {
    // Builds a new object for each call. The JOIN_TYPE expected in the rows using it is therefore
    // added by the hub, and cannot be left over from an earlier row.
    auto withGame = [] {
        PvObject p;
        p.PutInt("GAME_ID", 7);
        return p;
    };
    auto with = [](const char* key, const char* value) {
        PvObject p;
        p.PutUtfString(key, value);
        return p;
    };
    const std::vector<RequestCase> cases{
        {"join room",
         [&](ServerManager& h) { h.joinRoomRequest(withGame()); },
         "JoinRoomRequest",
         {{"GAME_ID", 7}, {"JOIN_TYPE", "PLAYER"}}},
        {"private create",
         [&](ServerManager& h) { h.PrivateCreateRequest(withGame()); },
         "PrivateCreateRequest",
         {{"GAME_ID", 7}, {"JOIN_TYPE", "PLAYER"}}},
        {"player update",
         [](ServerManager& h) { h.PlayerUpdateRequest("room-41"); },
         "PlayerUpdateRequest",
         {{"ROOM_NAME", "room-41"}}},
        {"private join",
         [&](ServerManager& h) { h.PrivateJoinRequest(with("CODE", "QX12")); },
         "PrivateJoinRequest",
         {{"CODE", "QX12"}}},
        {"dice",
         [&](ServerManager& h) { h.diceClick(with("ROOM_NAME", "room-41")); },
         "DiceClickRequest",
         {{"ROOM_NAME", "room-41"}}},
        {"password",
         [&](ServerManager& h) { h.changePasswordRequest(with("old_password", "a")); },
         "PasswordChangeRequest",
         {{"old_password", "a"}}},
        {"support push",
         [&](ServerManager& h) { h.supportChatSend(with("message", "hello")); },
         "SupportChatPushRequest",
         {{"message", "hello"}}},
        {"support fetch", [](ServerManager& h) { h.supportChatFetch(); }, "SupportChatFetchRequest", {}},
        {"bank", [](ServerManager& h) { h.bankDetailRequest(); }, "BANK_DETAIL_REQUEST", {}},
        {"kyc", [](ServerManager& h) { h.kycDetailRequest(); }, "KYC_DETAIL_REQUEST", {}},
        {"profile info",
         [&](ServerManager& h) { h.profileInfoUpdateRequest(with("fullName", "A")); },
         "PROFILE_INFO_UPDATE_REQUEST",
         {{"fullName", "A"}}},
        {"forget",
         [&](ServerManager& h) { h.forgetPassword(with("email", "a@b.cd")); },
         "ForgetPasswordRequest",
         {{"email", "a@b.cd"}}},
        {"leave",
         [](ServerManager& h) { h.leaveRoom("room-41"); },
         "_leave_room",
         {{"ROOM_NAME", "room-41"}}},
        {"logout", [](ServerManager& h) { h.logout(); }, "_logout", {}},
        {"sign up",
         [&](ServerManager& h) { h.signUp("LUDO_LOBBY", "asha", "pw-1", with("email", "a@b.cd")); },
         "_register",
         {{"email", "a@b.cd"}, {"LOBBY_NAME", "LUDO_LOBBY"}, {"USERNAME", "asha"}, {"PASSWORD", "pw-1"}}},
    };
    ScriptedPeer peer(greetingPeer());
    connectTo(peer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.call(hub());
        runFrames(1);
        auto r = peer.nextRequest();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->command, c.command);
        // Compared separately so that a wrong, missing or misplaced key is reported as a short
        // list. The serialized comparison after it covers the values and their types too.
        EXPECT_EQ(keysOf(r->param), keysOf(c.expected));
        EXPECT_EQ(json::serialize(r->param), json::serialize(c.expected));
    }
    EXPECT_FALSE(logMentions("pw-1")) << "a password reached the log";
}

// Calls made without a connection must return quietly, create no connection and leave the caller's
// object alone.
TEST_F(ServerManagerTest, RequestsBeforeTheConnectionExistAreDropped) {
    startProgram(); // the settings name no server: no connection this run
    // Both conditions are needed. The hub also has nothing in flight before it asks for the
    // settings, so being idle proves something only once that request has been received.
    ASSERT_TRUE(runUntil([&] { return !requestsTo("/api/v1/appsetting").empty() && hubIdle(); }));
    ASSERT_EQ(hub().pvs, nullptr);
    PvObject p;
    p.PutInt("GAME_ID", 3);
    hub().joinRoomRequest(p);
    hub().login("LUDO_LOBBY", "asha", "pw");
    hub().supportChatFetch();
    runFrames(2);
    // The join request normally carries a JOIN_TYPE as well, so the unchanged text shows that a
    // dropped call does not alter its argument.
    EXPECT_EQ(p.ToString(), R"({"GAME_ID":3})");
    EXPECT_EQ(hub().pvs, nullptr);
}

// --- lifecycle --------------------------------------------------------------------------------------

TEST_F(ServerManagerTest, HubKeepsScreenAwakeAndRunningAndGivesSleepBackWhenDestroyed) {
    // The hub comes with the start-up scene, and the extra frame lets that scene run once before
    // the screen state is read.
    startProgram();
    frame();
    ASSERT_NE(ServerManager::Instance, nullptr);
    EXPECT_EQ(screen_->sleepTimeout, SleepTimeout::NeverSleep);
    EXPECT_EQ(screen_->backgroundMode, BackgroundMode::KeepRunning);

    runUntilTime(2.0); // the lobby replaces the start-up scene; the hub stays
    ASSERT_EQ(engine_->scenes().activeSceneName(), "LobbyScene");
    ASSERT_NE(ServerManager::Instance, nullptr);

    // The hub outlives the scene change, so it has to be destroyed explicitly. The check comes one
    // frame later, when the destruction has taken effect.
    hub().gameObject().destroy();
    frame();
    EXPECT_EQ(ServerManager::Instance, nullptr);
    EXPECT_EQ(screen_->sleepTimeout, SleepTimeout::SystemSetting);
}

TEST_F(ServerManagerTest, ASecondHubRemovesItselfAndTheFirstStays) {
    startProgram();
    frame();
    ServerManager* first = ServerManager::Instance;
    ASSERT_NE(first, nullptr);
    // A weak handle is used because the object is expected to vanish during the test. It can then
    // be asked whether it has expired, where a plain reference would dangle.
    ludo::engine::Weak<ludo::engine::GameObject> second = &engine_->createObject("AnotherHub");
    second->addComponent<ServerManager>();
    runFrames(2);
    EXPECT_TRUE(second.expired());
    // The second hub must not take over the shared pointer when it is added, nor clear it when it
    // goes.
    EXPECT_EQ(ServerManager::Instance, first);
    EXPECT_EQ(screen_->sleepTimeout, SleepTimeout::NeverSleep) << "the removed hub gives nothing back";
}

TEST_F(ServerManagerTest, LogIsOnExactlyWhileTheReporterIsActive) {
    startProgram();
    frame();
    auto* reporter = hub().reporter.get();
    ASSERT_NE(reporter, nullptr);
    // Goes off, on and off again, so switching is checked in both directions and not just the
    // state at start-up.
    for (bool active : {false, true, false}) {
        SCOPED_TRACE(active);
        reporter->setActive(active);
        // The log state is read only after a frame, which gives the hub the chance to notice the
        // change.
        frame();
        EXPECT_EQ(ludo::engine::Log::enabled(), active);
    }
}

class ServerManagerCashTest : public HubFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which calls deploymentSettings() and copies this flag
        // into the settings given to the hub. Set afterwards, it would have no effect on this run.
        cashGame_ = GetParam();
        HubFixture::SetUp();
    }
};

TEST_P(ServerManagerCashTest, CashGameComesFromTheSettings) {
    startProgram();
    // Checked straight after the scene has loaded, so the value must be there before the hub's
    // first live frame.
    EXPECT_EQ(hub().cashGame, GetParam());
    EXPECT_EQ(hub().isCashGame(), GetParam());
}

// Bool() yields false and true, so the test runs once for each setting.
INSTANTIATE_TEST_SUITE_P(Editions, ServerManagerCashTest, ::testing::Bool());

} // namespace

namespace {

// The deployment's message cap reaches the connection: a message that inflates past it is dropped
// and the connection carries on with the next one.
class ServerManagerMessageCapTest : public HubFixture {
protected:
    ludo::session::DeploymentSettings deploymentSettings() override {
        auto s = HubFixture::deploymentSettings();
        // The cap is 65536 bytes. The base settings do not set it, so this is the one difference
        // from the other tests' deployment.
        s.max_message_bytes = 64 * 1024;
        return s;
    }
};

TEST_F(ServerManagerMessageCapTest, AMessagePastTheDeploymentsCapIsDroppedAndTheNextArrives) {
    ScriptedPeer peer(greetingPeer());
    connectTo(peer);
    bool marker = false;
    auto sub = ServerManager::CodeExpiredEventer.add([&](const PvObject&) { marker = true; });
    // The name alone is 200000 characters, about three times the cap. As one repeated letter it
    // compresses to very little, so it is the inflated size that passes the limit.
    ASSERT_TRUE(peer.send("PROFILE_EVENT", {{"userName", "asha"}, {"fullName", std::string(200000, 'a')}}));
    ASSERT_TRUE(peer.send("CodeExpired", {}));
    ASSERT_TRUE(runUntil([&] { return marker; }));
    // Tests for a user first, since the optional is empty when no profile was ever accepted.
    EXPECT_FALSE(LudoGame::Application::user && LudoGame::Application::user->userName == "asha")
        << "a message past the cap was read";
    EXPECT_TRUE(hub().pvs->isConnected());
}

} // namespace
