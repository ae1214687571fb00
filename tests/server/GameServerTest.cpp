// The game server against the client's own connection class on loopback.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/json.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "model/GamePlayer.hpp"
#include "model/RecordCodec.hpp"
#include "model/User.hpp"
#include "net/PvArray.hpp"
#include "offline/rules/CommittedDice.hpp"
#include "server/WireCodec.hpp"
#include "support/ServerLogCapture.hpp"
#include "tests/server/ServerHarness.hpp"

namespace {

using ludo::net::PvObject;
using ludo::server::ServerConfig;
using ludo::server::testing::Client;
using ludo::server::testing::ServerHarness;
namespace json = boost::json;

// Plays for the client's own user: rolls on its dice turn and moves the first movable piece.
void autoPlay(Client& c, const std::string& userName) {
    // The handler stays in the client after this call returns, so the name is captured by value.
    // The client is captured by reference and must stay where it is in memory for as long as it
    // receives events.
    c.onEvent = [&c, userName](const ludo::net::PvEvent& e) {
        // A turn event also reaches players whose turn it is not. A client sees its own seat under
        // its user name and the others under handles, so comparing with the user name picks out
        // its own turns.
        if (e.Command == "DICE_TURN_EVENT" &&
            e.Data().GetPvObject("PLAYER").GetUtfString("userName") == userName) {
            PvObject p;
            p.PutUtfString("ROOM_NAME", e.Data().GetUtfString("ROOM_NAME"));
            c.pvs.sendRequest("DiceClickRequest", p);
        }
        if (e.Command == "PIN_TURN_EVENT" &&
            e.Data().GetPvObject("PLAYER").GetUtfString("userName") == userName) {
            const json::value player = e.Data().GetPvObject("PLAYER").toJson();
            // The server marks which pieces the throw can move. The first marked one is sent and
            // the loop ends, so one turn event leads to at most one move; with no marked piece
            // nothing is sent.
            for (const auto& pin : player.at("pins").as_array())
                if (pin.at("moveble").as_bool()) {
                    PvObject p;
                    p.PutUtfString("ROOM_NAME", e.Data().GetUtfString("ROOM_NAME"));
                    p.PutInt("PIN_ID", static_cast<int>(pin.at("id").as_int64()));
                    c.pvs.sendRequest("PinClickRequest", p);
                    break;
                }
        }
    };
}

// Decodes the newest seat list the client holds, or gives an empty table when none has come. A
// list that does not decode makes value() throw and so fails the test. The result is a copy, which
// callers keep in a variable because seatOf returns pointers into it.
Ludo::model::GamePlayer lastSeats(const Client& c) {
    const auto* e = c.last("UPDATE_PLAYER_EVENT");
    return e ? Ludo::model::RecordCodec::decode<Ludo::model::GamePlayer>(e->Data().ToString()).value()
             : Ludo::model::GamePlayer{};
}

// Finds a seat by the name the receiving client was given: its own user name, or another player's
// handle. The pointer leads into the table passed in, so that table must outlive it; passing the
// result of lastSeats directly would leave it dangling. Null means no such seat.
const Ludo::model::Player* seatOf(const Ludo::model::GamePlayer& gp, const std::string& userName) {
    for (const auto& p : gp.PLAYER)
        if (p.userName == userName) return &p;
    return nullptr;
}

// How the server names a signed-in client's player to everybody else.
std::string handleOf(const Client& c) {
    // The number comes from the client's own profile, so an id of 7 gives "player-7". Before the
    // profile has arrived the result is empty, which is why callers sign the client in first.
    const auto* profile = c.last("PROFILE_EVENT");
    return profile ? "player-" + std::to_string(profile->Data().GetInt("id")) : std::string();
}

// Every message a client received, as JSON text.
std::string everything(const Client& c) {
    // Joins the command and data of each recorded event, so that one text search shows whether a
    // name reached this client in any message since it connected.
    std::string all;
    for (const auto& e : c.events)
        all += e.Command + " " + e.Data().ToString() + "\n";
    return all;
}

// Follows a sign-in by stored token from the greeting to the notice of running matches. The
// profile and the notice are read without a further wait, so the test relies on loginByToken
// returning once they have come.
TEST(GameServerTest, GreetsThenLogsInByTokenWithProfileBonusAndResumeNotice) {
    ServerHarness server;
    const std::string token = server.seed("ann@example.com", "secret-1", "Ann");
    Client c(server);
    ASSERT_TRUE(c.waitFor("_connection"));
    EXPECT_EQ(c.events.front().Command, "_connection");
    ASSERT_TRUE(c.loginByToken(token));

    const auto* login = c.last("_login");
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->Data().GetUtfString("status"), "true");
    EXPECT_FALSE(c.pvs.getSession().empty());
    const auto user =
        Ludo::model::RecordCodec::decode<Ludo::model::User>(c.last("PROFILE_EVENT")->Data().ToString());
    ASSERT_TRUE(user);
    // Signing in by token hands back the same token, not a new one, and the profile leaves the
    // password field empty.
    EXPECT_EQ(user->token, token);
    EXPECT_EQ(user->userName, "ann@example.com");
    EXPECT_EQ(user->fullName, "Ann");
    EXPECT_TRUE(user->password.empty());
    const auto* bonus = c.last("DailyBonusEvent");
    ASSERT_NE(bonus, nullptr);
    // A new account stands at day 1 of a bonus list with seven entries, and it has no match to go
    // back to.
    EXPECT_EQ(bonus->Data().GetInt("day"), 1);
    EXPECT_EQ(bonus->Data().GetPvArray("list").toJson().as_array().size(), 7u);
    EXPECT_TRUE(c.last("ReconnectGameEvent")->Data().GetPvArray("rooms").toJson().as_array().empty());
}

// Each case uses a connection of its own, so an earlier answer cannot be mistaken for the present
// one. The refusals come to one wrong password for the real account and a few for the address,
// below the limits at which sign-ins are locked.
TEST(GameServerTest, LoginRefusalsAndPasswordLoginIssueAWorkingToken) {
    ServerHarness server;
    server.seed("bob@example.com", "right-pass", "Bob");
    struct Case {
        const char* user;
        const char* password;
        const char* reply;
    } cases[] = {{"bob@example.com", "wrong-pass", "_login_error"},
                 {"nobody@example.com", "right-pass", "_login_error"},
                 {"not-a-token", "", "_login_error"},
                 {"", "", "_login_error"},
                 {"BOB@example.com", "right-pass", "_login"},
                 {"bob@example.com", "right-pass", "_login"}};
    for (const Case& k : cases) {
        Client c(server);
        ASSERT_TRUE(c.waitFor("_connection"));
        c.pvs.login("LUDO_LOBBY", k.user, k.password);
        // Waits for either answer, so a case that goes the wrong way fails at once on the next
        // check instead of running into the timeout.
        ASSERT_TRUE(c.until([&] { return c.last("_login") || c.last("_login_error"); })) << k.user;
        EXPECT_NE(c.last(k.reply), nullptr) << k.user << " / " << k.password;
        if (std::string(k.reply) == "_login_error") {
            EXPECT_EQ(c.last("_login_error")->Data().GetUtfString("status"), "false");
            EXPECT_FALSE(c.last("_login_error")->Data().GetUtfString("message").empty());
            continue;
        }
        ASSERT_TRUE(c.until([&] { return c.last("PROFILE_EVENT") != nullptr; }));
        // A password sign-in brings a 64-character token in the profile. A second client then
        // signs in with that token alone, which shows that it was stored and not merely sent.
        const std::string token = c.last("PROFILE_EVENT")->Data().GetUtfString("token");
        EXPECT_EQ(token.size(), 64u);
        Client again(server);
        ASSERT_TRUE(again.loginByToken(token));
        EXPECT_NE(again.last("_login"), nullptr);
    }
}

// The order of the cases matters. Refusals for the new address come first and must not leave an
// account behind, or the fourth case could not succeed. The last case repeats the address in
// capitals and must meet the account just made, so addresses are compared without regard to case.
TEST(GameServerTest, RegistrationChecksItsFieldsAndSignsTheNewPlayerIn) {
    ServerHarness server;
    struct Case {
        const char* email;
        const char* fullName;
        const char* password;
        const char* reply;
    } cases[] = {{"new@example.com", "New Player", "abc", "_register_error"},
                 {"not-an-email", "New Player", "abcdef", "_register_error"},
                 {"new@example.com", "", "abcdef", "_register_error"},
                 {"new@example.com", "New Player", "abcdef", "_register"},
                 {"NEW@example.com", "Again", "abcdef", "_register_error"}};
    for (const Case& k : cases) {
        Client c(server);
        ASSERT_TRUE(c.waitFor("_connection"));
        PvObject p;
        p.PutUtfString("email", k.email);
        p.PutUtfString("fullName", k.fullName);
        p.PutUtfString("deviceId", "device-1");
        p.PutUtfString("refferId", "");
        p.PutUtfString("agentId", "");
        c.pvs.register_("LUDO_LOBBY", k.email, k.password, p);
        ASSERT_TRUE(c.until([&] { return c.last("_register") || c.last("_register_error"); }));
        ASSERT_NE(c.last(k.reply), nullptr) << k.email << " " << k.password;
        if (std::string(k.reply) == "_register") {
            ASSERT_TRUE(c.until([&] { return c.last("PROFILE_EVENT") != nullptr; }));
            EXPECT_EQ(c.last("PROFILE_EVENT")->Data().GetUtfString("fullName"), "New Player");
        }
    }
    // A separate connection signs in with the password given at registration, which shows that the
    // account outlives the connection that made it.
    Client c(server);
    ASSERT_TRUE(c.waitFor("_connection"));
    c.pvs.login("LUDO_LOBBY", "new@example.com", "abcdef");
    ASSERT_TRUE(c.waitFor("_login"));
}

// A live access token of the development provider for `subject`, as its token endpoint stores it.
std::string providerToken(ServerHarness& server, const std::string& provider, const std::string& subject) {
    // The token goes straight into the server's own database, so no provider has to be running. It
    // is valid for 600 seconds from now. The name and address stored with it differ from those
    // socialRegister sends, which lets a test tell whose word the server took.
    const std::string token = ludo::server::PasswordHasher::randomHex(32);
    server.db().storeProviderToken(token, {provider, subject, "Gee Provider", "gee@provider.test", ""},
                                   static_cast<std::int64_t>(std::time(nullptr)) + 600);
    return token;
}

// Sends a social "_register" and waits for its answer.
const ludo::net::PvEvent* socialRegister(Client& c, const std::string& type, const std::string& socialId,
                                         const std::string& accessToken, bool withToken = true) {
    // Accepts a greeting that has already been received and waits only when there is none, so the
    // caller may have waited for it before.
    if (!c.last("_connection") && !c.waitFor("_connection")) return nullptr;
    PvObject p;
    p.PutUtfString("email", "g@example.com");
    p.PutUtfString("fullName", "Gee");
    p.PutUtfString("image", "https://example.com/p.png");
    p.PutUtfString("socialId", socialId);
    p.PutUtfString("socialType", type);
    // Leaving the field out is a different request from sending it empty, and the refusal test
    // needs the former for its case without a token.
    if (withToken) p.PutUtfString("accessToken", accessToken);
    c.pvs.register_("LUDO_LOBBY", "g@example.com", "dev-social-password", p);
    // Gives null when no answer comes in time. Otherwise the pointer leads to the client's own
    // record of the event, so it must not be used after the client is gone.
    if (!c.until([&] { return c.last("_register") || c.last("_register_error"); })) return nullptr;
    return c.last("_register") ? c.last("_register") : c.last("_register_error");
}

// Runs the same sign-in twice with the same token. The first round makes the account and the
// second must come back with the same id, so a returning player does not get a new account, and a
// token is not used up by its first sign-in.
TEST(GameServerTest, SocialSignInRegistersOnceAndThenSignsInTheSameAccount) {
    ServerHarness server;
    const std::string token = providerToken(server, "google", "g-123");
    int firstId = 0;
    for (int round = 0; round < 2; ++round) {
        Client c(server);
        const auto* answer = socialRegister(c, "GOOGLE", "g-123", token);
        ASSERT_NE(answer, nullptr);
        ASSERT_EQ(answer->Command, "_register") << answer->Data().GetUtfString("message");
        ASSERT_TRUE(c.until([&] { return c.last("PROFILE_EVENT") != nullptr; }));
        const int id = c.last("PROFILE_EVENT")->Data().GetInt("id");
        if (round == 0) firstId = id;
        EXPECT_EQ(id, firstId);
        // The provider's name of the person, not the client's.
        EXPECT_EQ(c.last("PROFILE_EVENT")->Data().GetUtfString("fullName"), "Gee Provider");
        // The placeholder password of social sign-ups opens nothing.
        for (const std::string& name : {std::string("g@example.com"), std::string("GOOGLE-g-123")}) {
            Client pw(server);
            ASSERT_TRUE(pw.waitFor("_connection"));
            pw.pvs.login("LUDO_LOBBY", name, "dev-social-password");
            ASSERT_TRUE(pw.waitFor("_login_error")) << name;
        }
    }
}

// Uses two live tokens and one expired token, and in each case breaks one thing: the id, the
// token, its age, the provider or the kind of sign-in. The correct pairing does not appear, so no
// case may register anybody.
TEST(GameServerTest, ASocialSignInWithoutTheProvidersWordIsRefused) {
    ServerHarness server;
    const std::string google = providerToken(server, "google", "g-1");
    const std::string facebook = providerToken(server, "facebook", "f-1");
    const std::string expired = ludo::server::PasswordHasher::randomHex(32);
    // Names the right provider and the right id and differs from a good token only in having run
    // out one second ago, so its refusal can only come from the expiry.
    server.db().storeProviderToken(expired, {"google", "g-1", "Old", "old@provider.test", ""},
                                   static_cast<std::int64_t>(std::time(nullptr)) - 1);
    struct Case {
        const char* type;
        const char* socialId;
        std::string token;
        bool withToken;
        const char* message;
    } cases[] = {
        {"GOOGLE", "g-2", google, true, "Your Google sign-in could not be verified"},    // forged id
        {"GOOGLE", "g-1", "", false, "Your Google sign-in could not be verified"},       // no token
        {"GOOGLE", "g-1", "made-up", true, "Your Google sign-in could not be verified"}, // unknown
        {"GOOGLE", "g-1", expired, true, "Your Google sign-in could not be verified"},
        {"FACEBOOK", "g-1", google, true, "Your Facebook sign-in could not be verified"}, // other provider
        {"FACEBOOK", "", facebook, true, "Your Facebook sign-in could not be verified"},
        {"GUEST", "g-1", google, true, "This way of signing in is not offered"},
    };
    for (const Case& k : cases) {
        Client c(server);
        const auto* answer = socialRegister(c, k.type, k.socialId, k.token, k.withToken);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->Command, "_register_error") << k.type << " " << k.socialId;
        // rfind with position 0 matches only at the start of the text, so the server may add
        // details after the expected sentence without failing the case.
        EXPECT_EQ(answer->Data().GetUtfString("message").rfind(k.message, 0), 0u)
            << answer->Data().GetUtfString("message");
    }
    // A refusal must also leave nothing in the database, neither under the social ids nor under
    // the e-mail address sent with the requests.
    EXPECT_FALSE(server.db().accountBySocial("GOOGLE", "g-2"));
    EXPECT_FALSE(server.db().accountBySocial("GOOGLE", "g-1"));
    EXPECT_FALSE(server.db().accountByUserName("g@example.com"));
}

// Covers two refusals that concern the form of a request. A blank user name gets the same request
// for both fields whether or not a password came with it, and the placeholder that social sign-ups
// send is not accepted as anybody's password.
TEST(GameServerTest, AnEmptyLoginIsRefusedAsSuchAndTheSocialPlaceholderIsNoPassword) {
    ServerHarness server;
    const std::string token = server.seed("emp@example.com", "secret-1", "Emp");
    for (const char* password : {"", "secret-1"}) {
        Client c(server);
        ASSERT_TRUE(c.waitFor("_connection"));
        c.pvs.login("LUDO_LOBBY", "", password);
        ASSERT_TRUE(c.waitFor("_login_error"));
        EXPECT_EQ(c.last("_login_error")->Data().GetUtfString("message"),
                  "Please enter your e-mail and password");
    }
    // The same account still signs in by token, so the check for blank fields does not catch token
    // sign-ins.
    Client byToken(server);
    ASSERT_TRUE(byToken.loginByToken(token));

    // Neither a sign-up nor a password change takes the social placeholder as a password.
    Client c(server);
    ASSERT_TRUE(c.waitFor("_connection"));
    PvObject p;
    p.PutUtfString("email", "plain@example.com");
    p.PutUtfString("fullName", "Plain");
    c.pvs.register_("LUDO_LOBBY", "plain@example.com", "dev-social-password", p);
    ASSERT_TRUE(c.until([&] { return c.last("_register") || c.last("_register_error"); }));
    ASSERT_NE(c.last("_register_error"), nullptr);
    EXPECT_FALSE(server.db().accountByUserName("plain@example.com"));
    // The old password is the right one, so the refusal can only be about the new one. The failed
    // sign-in at the end shows that the placeholder was not stored in spite of the answer.
    PvObject pw;
    pw.PutUtfString("old_password", "secret-1");
    pw.PutUtfString("new_password", "dev-social-password");
    byToken.pvs.sendRequest("PasswordChangeRequest", pw);
    ASSERT_TRUE(byToken.waitFor("PasswordChangeRequest"));
    EXPECT_EQ(byToken.last("PasswordChangeRequest")->Data().GetUtfString("status"), "false");
    Client relog(server);
    ASSERT_TRUE(relog.waitFor("_connection"));
    relog.pvs.login("LUDO_LOBBY", "emp@example.com", "dev-social-password");
    ASSERT_TRUE(relog.waitFor("_login_error"));
}

using LogCapture = ludo::testsupport::ServerLogCapture;

// Logs in with a password on a new connection; the reply's command.
std::string passwordLogin(const ServerHarness& server, const std::string& user, const std::string& password,
                          std::string* message = nullptr) {
    // Opens a connection for this one attempt and drops it on return. An empty result means that
    // the greeting or the answer did not come, which differs from both commands and so fails any
    // comparison. The message is filled in on a refusal and otherwise left as it was.
    Client c(server);
    if (!c.waitFor("_connection")) return "";
    c.pvs.login("LUDO_LOBBY", user, password);
    if (!c.until([&] { return c.last("_login") || c.last("_login_error"); })) return "";
    if (message && c.last("_login_error")) *message = c.last("_login_error")->Data().GetUtfString("message");
    return c.last("_login") ? "_login" : "_login_error";
}

// Needs a client that is signed in. Returns the reply's status as the server sends it, "true" or
// "false", or an empty string when no reply comes.
std::string changePassword(Client& c, const std::string& oldPassword, const std::string& newPassword) {
    PvObject pw;
    pw.PutUtfString("old_password", oldPassword);
    pw.PutUtfString("new_password", newPassword);
    c.pvs.sendRequest("PasswordChangeRequest", pw);
    if (!c.waitFor("PasswordChangeRequest")) return "";
    return c.last("PasswordChangeRequest")->Data().GetUtfString("status");
}

// Follows a reset from the request to the new password. A code changes nothing by being issued: it
// works beside the old password until it is used as the old password in a change, and from then on
// neither of the two opens the account.
TEST(GameServerTest, AForgottenPasswordGetsAResetCodeThatChangesItOnlyWhenRedeemed) {
    ServerHarness server;
    server.seed("rst@example.com", "old-pass-1", "Rst");
    LogCapture log;
    std::string answers[2];
    const char* emails[] = {"rst@example.com", "nobody@example.com"};
    for (int i = 0; i < 2; ++i) {
        Client c(server);
        ASSERT_TRUE(c.waitFor("_connection"));
        PvObject p;
        p.PutUtfString("email", emails[i]);
        c.pvs.sendRequest("ForgetPasswordRequest", p);
        ASSERT_TRUE(c.waitFor("ForgetPasswordRequest"));
        // The whole reply is kept as text, so the comparison below covers each field and not just
        // the message.
        answers[i] = c.last("ForgetPasswordRequest")->Data().ToString();
    }
    // Whoever asks learns nothing about which addresses have accounts.
    EXPECT_EQ(answers[0], answers[1]);
    // The code is read from the server's log, so the capture has to be in place before the request
    // is made. The unknown address must leave no such line, although its reply is the same.
    const std::string code = log.after("password reset for rst@example.com: reset code ");
    ASSERT_EQ(code.size(), 10u);
    EXPECT_EQ(log.after("password reset for nobody@example.com"), "");

    // Nothing changed yet: the old password still works, and so does the code.
    EXPECT_EQ(passwordLogin(server, "rst@example.com", "old-pass-1"), "_login");
    Client c(server);
    ASSERT_TRUE(c.waitFor("_connection"));
    c.pvs.login("LUDO_LOBBY", "rst@example.com", code);
    // The notice of running matches comes at the end of a sign-in, so after it the connection is
    // ready for the password change below.
    ASSERT_TRUE(c.waitFor("ReconnectGameEvent"));
    ASSERT_NE(c.last("_login"), nullptr);
    EXPECT_EQ(changePassword(c, code, "new-pass-2"), "true");

    // Redeemed: the new password works, the old one and the code no longer.
    EXPECT_EQ(passwordLogin(server, "rst@example.com", "new-pass-2"), "_login");
    EXPECT_EQ(passwordLogin(server, "rst@example.com", "old-pass-1"), "_login_error");
    EXPECT_EQ(passwordLogin(server, "rst@example.com", code), "_login_error");
    // This connection had signed in with the code, yet the code is no longer taken as the old
    // password. The sign-in that follows shows that the refused change altered nothing.
    EXPECT_EQ(changePassword(c, code, "new-pass-3"), "false");
    EXPECT_EQ(passwordLogin(server, "rst@example.com", "new-pass-2"), "_login");
}

// Six wrong codes use up the five free tries and set the lock with the sixth. The seventh attempt
// carries the real code and is still refused, so a reset code gives no way round the limit on
// passwords.
TEST(GameServerTest, GuessedResetCodesLockTheAccountLikeWrongPasswords) {
    ServerHarness server;
    server.seed("guess@example.com", "old-pass-1", "Guess");
    LogCapture log;
    Client c(server);
    ASSERT_TRUE(c.waitFor("_connection"));
    PvObject p;
    p.PutUtfString("email", "guess@example.com");
    c.pvs.sendRequest("ForgetPasswordRequest", p);
    ASSERT_TRUE(c.waitFor("ForgetPasswordRequest"));
    const std::string code = log.after("password reset for guess@example.com: reset code ");
    ASSERT_EQ(code.size(), 10u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(passwordLogin(server, "guess@example.com", "0000000000"), "_login_error");
    std::string message;
    EXPECT_EQ(passwordLogin(server, "guess@example.com", code, &message), "_login_error");
    EXPECT_EQ(message.rfind("Too many failed sign-ins.", 0), 0u) << message;
}

// Runs on a connection that does not sign in. Keep-alives are answered there and so is the list of
// games, while a request for a seat is refused.
TEST(GameServerTest, KeepAliveIsAnsweredAndRequestsBeforeLoginAreRefused) {
    ServerHarness server;
    Client c(server);
    ASSERT_TRUE(c.waitFor("_connection"));
    c.pvs.enablePingPong(true, 1, 10);
    for (int i = 0; i < 3; ++i) {
        // Earlier answers stay in the event list, so each round notes their number first and then
        // waits for a higher one. Looking for just any answer would succeed at once from the
        // second round on.
        const std::size_t pongs = std::count_if(c.events.begin(), c.events.end(),
                                                [](const auto& e) { return e.Command == "_ping_pong"; });
        c.pvs.ParseStream(1.0); // one keep-alive tick
        ASSERT_TRUE(c.until([&] {
            return static_cast<std::size_t>(
                       std::count_if(c.events.begin(), c.events.end(),
                                     [](const auto& e) { return e.Command == "_ping_pong"; })) > pongs;
        }));
    }
    EXPECT_TRUE(c.pvs.isConnected());

    c.pvs.sendRequest("GameListRequest", PvObject());
    ASSERT_TRUE(c.waitFor("GameListRequest"));
    // The list is public: at least two games come back without a sign-in. The join that follows
    // names game 1 and is turned down.
    EXPECT_GE(c.last("GameListRequest")->Data().GetPvArray("GAME").toJson().as_array().size(), 2u);
    PvObject join;
    join.PutInt("GAME_ID", 1);
    join.PutUtfString("JOIN_TYPE", "PLAYER");
    c.pvs.sendRequest("JoinRoomRequest", join);
    ASSERT_TRUE(c.waitFor("JoinRoomRequest"));
    EXPECT_EQ(c.last("JoinRoomRequest")->Data().GetUtfString("status"), "false");
}

// Two clients play one match from joining to its end, and both final seat lists are checked. It
// covers the pairing of players at a table, the turns, the moves and the result.
TEST(GameServerTest, TwoPlayersPlayATwoPlayerTableToTheEnd) {
    ServerHarness server;
    const std::string t1 = server.seed("p1@example.com", "secret-1", "One");
    const std::string t2 = server.seed("p2@example.com", "secret-2", "Two");
    Client a(server), b(server);
    ASSERT_TRUE(a.loginByToken(t1));
    ASSERT_TRUE(b.loginByToken(t2));
    // The handlers are set before anybody joins, so no turn can arrive while there is nothing to
    // answer it.
    autoPlay(a, "p1@example.com");
    autoPlay(b, "p2@example.com");
    for (Client* c : {&a, &b}) {
        PvObject join;
        join.PutInt("GAME_ID", 1);
        join.PutUtfString("JOIN_TYPE", "PLAYER");
        c->pvs.sendRequest("JoinRoomRequest", join);
        ASSERT_TRUE(c->waitFor("JoinRoomRequest"));
        EXPECT_EQ(c->last("JoinRoomRequest")->Data().GetUtfString("status"), "true");
    }
    const std::string room = a.last("JoinRoomRequest")->Data().GetUtfString("ROOM_NAME");
    // Both must have been given the same room. Otherwise each would be waiting at a table of its
    // own, and the rest of the test would look at two separate matches.
    EXPECT_EQ(b.last("JoinRoomRequest")->Data().GetUtfString("ROOM_NAME"), room);
    PvObject upd;
    upd.PutUtfString("ROOM_NAME", room);
    a.pvs.sendRequest("PlayerUpdateRequest", upd);
    ASSERT_TRUE(a.waitFor("UPDATE_PLAYER_EVENT"));

    // Both pump until both saw the end.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Both clients run on this thread, so they are pumped in turn; waiting on one alone would
    // leave the other's turns unanswered. The deadline of 120 seconds only stops the loop, and the
    // checks after it report a match that did not finish.
    while ((!a.last("GAME_EXIT") || !b.last("GAME_EXIT")) && std::chrono::steady_clock::now() < end) {
        a.pump();
        b.pump();
    }
    ASSERT_NE(a.last("GAME_EXIT"), nullptr);
    ASSERT_NE(b.last("GAME_EXIT"), nullptr);
    EXPECT_NE(a.last("INIT_GAME_STATE"), nullptr);
    EXPECT_NE(a.last("GAME_WAITING_STATE"), nullptr);

    for (const Client* c : {&a, &b}) {
        const auto seats = lastSeats(*c);
        ASSERT_EQ(seats.PLAYER.size(), 2u);
        EXPECT_FALSE(seats.roomStatus);
        // Each finds its own seat by its user name and the other's by the handle.
        const auto* one = seatOf(seats, c == &a ? "p1@example.com" : handleOf(a));
        const auto* two = seatOf(seats, c == &b ? "p2@example.com" : handleOf(b));
        ASSERT_TRUE(one && two);
        // The first to join sits at position 0 and the second at position 2, so position 1 stays
        // empty at a table for two.
        EXPECT_EQ(one->pos, 0);
        EXPECT_EQ(two->pos, 2);
        // The dice decide who wins, so the winner is found by status and the other seat must then
        // be the loser. A win means place 1 and all the winner's pieces at 56.
        const auto* winner = one->status == Ludo::model::Player::PlayerStatus::WINNER ? one : two;
        const auto* loser = winner == one ? two : one;
        EXPECT_EQ(winner->status, Ludo::model::Player::PlayerStatus::WINNER);
        EXPECT_EQ(winner->winPos, 1);
        EXPECT_EQ(loser->status, Ludo::model::Player::PlayerStatus::LOSS);
        for (const auto& pin : winner->pins)
            EXPECT_EQ(pin.currentPosition, 56);
    }
    // Every accepted move named a piece of the mover and a walk that fits the board.
    int moves = 0;
    for (const auto& e : a.events) {
        // Refused clicks get a reply under the same command, and they are left out because their
        // fields describe no move.
        if (e.Command != "PinClickRequest" || e.Data().GetUtfString("status") != "true") continue;
        ++moves;
        const int dice = e.Data().GetInt("DICE");
        EXPECT_GE(dice, 1);
        EXPECT_LE(dice, 6);
        EXPECT_GE(e.Data().GetInt("PIN_ID"), 1);
        EXPECT_LE(e.Data().GetInt("PIN_ID"), 16);
    }
    // The expression comes to 8. It is a low floor that mainly shows that the loop above had moves
    // to check at all.
    EXPECT_GE(moves, 8 * 2 / 2);
}

// One player joins a table for four and nobody else comes. The server fills the other three seats
// after the wait and plays them, while autoPlay answers the turns of the client's own seat.
TEST(GameServerTest, BotsFillATableAfterTheWaitAndPlayItOut) {
    ServerHarness server;
    const std::string token = server.seed("solo@example.com", "secret-1", "Solo");
    Client c(server);
    ASSERT_TRUE(c.loginByToken(token));
    autoPlay(c, "solo@example.com");
    PvObject join;
    join.PutInt("GAME_ID", 4);
    join.PutUtfString("JOIN_TYPE", "PLAYER");
    c.pvs.sendRequest("JoinRoomRequest", join);
    ASSERT_TRUE(c.waitFor("PLAYER_WAITING_STATE"));
    // The client's handler runs while until pumps its messages, so this one wait plays the whole
    // match.
    ASSERT_TRUE(c.until([&] { return c.last("GAME_EXIT") != nullptr; }, std::chrono::seconds(120)));
    const auto seats = lastSeats(c);
    ASSERT_EQ(seats.PLAYER.size(), 4u);
    int bots = 0, winners = 0;
    for (const auto& p : seats.PLAYER) {
        const auto* e = c.last("UPDATE_PLAYER_EVENT");
        (void)e;
        if (p.userName.rfind("bot-", 0) == 0) ++bots;
        if (p.status == Ludo::model::Player::PlayerStatus::WINNER) ++winners;
    }
    EXPECT_EQ(bots, 3);
    // A table of four goes on until three places are taken, so three seats end as winners and one
    // does not.
    EXPECT_EQ(winners, 3);
    // The seat list marks the server's players.
    bool marked = false;
    // The flag is read from the message's own JSON and not from the decoded seats, so this checks
    // what is really sent to the client.
    const json::value list = c.last("UPDATE_PLAYER_EVENT")->Data().toJson();
    for (const auto& p : list.at("PLAYER").as_array())
        if (p.at("bot").as_bool()) marked = true;
    EXPECT_TRUE(marked);
}

// A player's connection goes away in the middle of a match, the other player sees the seat marked,
// and a new sign-in finds the way back. Neither client plays automatically, so no piece is moved
// by request while this goes on.
TEST(GameServerTest, APlayerWhoDropsResumesTheSameMatchAfterLoggingInAgain) {
    ServerConfig config = ludo::server::testing::fastConfig();
    // A turn of 30 seconds leaves time for the drop, the new sign-in and the checks before turns
    // run out.
    config.turnSeconds = 30;
    ServerHarness server(config);
    const std::string t1 = server.seed("stay@example.com", "secret-1", "Stay");
    const std::string t2 = server.seed("drop@example.com", "secret-2", "Drop");
    Client a(server);
    ASSERT_TRUE(a.loginByToken(t1));
    std::string room, dropHandle;
    {
        Client b(server);
        ASSERT_TRUE(b.loginByToken(t2));
        for (Client* c : {&a, &b}) {
            PvObject join;
            join.PutInt("GAME_ID", 1);
            c->pvs.sendRequest("JoinRoomRequest", join);
            ASSERT_TRUE(c->waitFor("JoinRoomRequest"));
        }
        room = b.last("JoinRoomRequest")->Data().GetUtfString("ROOM_NAME");
        // The first turn shows that the match has begun, so the drop below falls into a running
        // match and not into the wait for players.
        ASSERT_TRUE(a.waitFor("DICE_TURN_EVENT"));
        // The handle is worked out from the client's profile, so it has to be taken before the
        // client is destroyed at the end of this block.
        dropHandle = handleOf(b);
    } // b's process is gone
    // The remaining player knows the other by handle only. The seat must stay in the list with the
    // disconnected status instead of vanishing from it.
    ASSERT_TRUE(a.until([&] {
        const auto seats = lastSeats(a);
        const auto* d = seatOf(seats, dropHandle);
        return d && d->status == Ludo::model::Player::PlayerStatus::DISCONNECT;
    }));
    Client back(server);
    ASSERT_TRUE(back.loginByToken(t2));
    // After the new sign-in the notice names exactly one room, the one left behind. The test sends
    // that name back in an update request, and the turn event it then waits for shows that the
    // client is in the match again.
    const auto rooms = back.last("ReconnectGameEvent")->Data().GetPvArray("rooms").toJson().as_array();
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].as_string(), room);
    PvObject upd;
    upd.PutUtfString("ROOM_NAME", room);
    back.pvs.sendRequest("PlayerUpdateRequest", upd);
    ASSERT_TRUE(back.waitFor("DICE_TURN_EVENT"));
    const auto seats = lastSeats(back);
    // The returning player finds the seat under its own user name, whereas the other client saw
    // the same seat under the handle.
    ASSERT_NE(seatOf(seats, "drop@example.com"), nullptr);
    EXPECT_EQ(seatOf(seats, "drop@example.com")->status, Ludo::model::Player::PlayerStatus::ACTIVE);
    EXPECT_FALSE(seats.roomStatus);
}

// Takes a private table from its code through the waiting list to the end of the match. It covers
// who may start it, how a typed code is read, what each member is told about the others, and the
// final places.
TEST(GameServerTest, PrivateTableOfFourIsJoinedByCodeStartedAndPlayedToTheEnd) {
    ServerHarness server;
    // The clients are held by pointer because autoPlay's handlers keep references to them. Stored
    // directly in the vector, they would be moved when it grows and the handlers would refer to
    // dead objects.
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        names.push_back("friend" + std::to_string(i) + "@example.com");
        const std::string token = server.seed(names.back(), "secret-1", "Friend " + std::to_string(i));
        clients.push_back(std::make_unique<Client>(server));
        ASSERT_TRUE(clients.back()->loginByToken(token));
        autoPlay(*clients.back(), names.back());
    }
    Client& host = *clients[0];
    PvObject create;
    create.PutInt("GAME_ID", 4);
    create.PutUtfString("JOIN_TYPE", "PLAYER");
    host.pvs.sendRequest("PrivateCreateRequest", create);
    ASSERT_TRUE(host.waitFor("PrivateCreateRequest"));
    const std::string code = host.last("PrivateCreateRequest")->Data().GetUtfString("CODE");
    // Ten characters the join field takes (it holds twelve of any kind), none easily misread.
    ASSERT_EQ(code.size(), 10u);
    EXPECT_EQ(code.find_first_not_of("23456789ABCDEFGHJKMNPQRSTUVWXYZ"), std::string::npos) << code;

    PvObject early;
    early.PutUtfString("CODE", code);
    // The host is still alone at the table here, so even the host cannot start it yet.
    host.pvs.sendRequest("PrivateStartRequest", early);
    ASSERT_TRUE(host.waitFor("PrivateStartRequest"));
    EXPECT_EQ(host.last("PrivateStartRequest")->Data().GetUtfString("status"), "false");

    PvObject wrong;
    // Changes just the last character: a code ending in 7 now ends in 2, and one ending in 2 ends
    // in 3. The result therefore differs from the real code whatever that is, and shows that a
    // near miss finds no table.
    wrong.PutUtfString("CODE", code.substr(0, 9) + (code[9] == '2' ? "3" : "2"));
    clients[1]->pvs.sendRequest("PrivateJoinRequest", wrong);
    ASSERT_TRUE(clients[1]->waitFor("PrivateJoinRequest"));
    EXPECT_EQ(clients[1]->last("PrivateJoinRequest")->Data().GetUtfString("status"), "false");
    for (int i = 1; i < 4; ++i) {
        PvObject join;
        // Typed as a person might: lower case, a blank around it.
        std::string typed = code;
        // Guest 1 types the code as it is, guest 2 in lower case and guest 3 with blanks around
        // it. All three must join, and the reply gives the code back in its proper form.
        if (i == 2)
            for (char& ch : typed)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (i == 3) typed = " " + code + " ";
        join.PutUtfString("CODE", typed);
        clients[i]->pvs.sendRequest("PrivateJoinRequest", join);
        ASSERT_TRUE(clients[i]->waitFor("PrivateJoinRequest"));
        const auto& d = clients[i]->last("PrivateJoinRequest")->Data();
        EXPECT_EQ(d.GetUtfString("status"), "true");
        EXPECT_EQ(d.GetUtfString("CODE"), code);
        // A guest is told who hosts by the handle, and so is not the host.
        EXPECT_EQ(d.GetUtfString("createdBy"), handleOf(host));
        EXPECT_EQ(d.GetPvObject("GAME").GetInt("maxPlayer"), 4);
    }
    // The host coming back with its stored code is told that it hosts.
    PvObject again;
    again.PutUtfString("CODE", code);
    host.pvs.sendRequest("PrivateJoinRequest", again);
    ASSERT_TRUE(host.waitFor("PrivateJoinRequest"));
    EXPECT_EQ(host.last("PrivateJoinRequest")->Data().GetUtfString("createdBy"), names[0]);
    // Lists with fewer members may have come earlier as guests joined, so each client waits until
    // its newest list has four entries before the names are compared.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(clients[i]->until([&] {
            const auto* e = clients[i]->last("PrivatePlayerListEvent");
            return e && e->Data().GetPvArray("PLAYER").toJson().as_array().size() == 4;
        }));
    // Each member's own entry carries its user name (the view skips it); the others carry handles.
    for (int i = 0; i < 4; ++i) {
        const json::value list = clients[i]->last("PrivatePlayerListEvent")->Data().toJson();
        std::vector<std::string> listed;
        for (const auto& pp : list.at("PLAYER").as_array())
            listed.emplace_back(pp.at("userName").as_string());
        std::vector<std::string> expected;
        // Builds the list that member i should see, in the order of joining. For i = 1 that is the
        // handle of 0, the user name of 1, and the handles of 2 and 3.
        for (int j = 0; j < 4; ++j)
            expected.push_back(i == j ? names[j] : handleOf(*clients[j]));
        EXPECT_EQ(listed, expected) << "as seen by " << names[i];
    }
    PvObject start;
    start.PutUtfString("CODE", code);
    host.pvs.sendRequest("PrivateStartRequest", start);
    // Only the host sent a start, yet each member receives the reply that belongs to joining a
    // room. That is how guests learn that the match begins, and category 1 marks it as private.
    for (auto& c : clients) {
        ASSERT_TRUE(c->waitFor("JoinRoomRequest"));
        EXPECT_EQ(c->last("JoinRoomRequest")->Data().GetInt("roomCategory"), 1);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto allDone = [&] {
        return std::all_of(clients.begin(), clients.end(),
                           [](const auto& c) { return c->last("GAME_EXIT"); });
    };
    // All four clients take turns to move, so all are pumped in each pass. Waiting for them one
    // after another would leave the others' turns to run out.
    while (!allDone() && std::chrono::steady_clock::now() < end)
        for (auto& c : clients)
            c->pump();
    ASSERT_TRUE(allDone());
    const auto seats = lastSeats(host);
    EXPECT_EQ(static_cast<int>(seats.roomCategory), 1);
    ASSERT_EQ(seats.PLAYER.size(), 4u);
    // Seats come in table order and not in order of finishing, so the places are sorted before
    // comparing. Places 1, 2 and 3 must each be given once; the fourth seat does not count as a
    // winner.
    std::vector<int> places;
    for (const auto& p : seats.PLAYER)
        if (p.status == Ludo::model::Player::PlayerStatus::WINNER) places.push_back(p.winPos);
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<int>{1, 2, 3}));
    // From the first list to the last move, nobody was sent another player's e-mail address.
    for (int i = 0; i < 4; ++i) {
        const std::string all = everything(*clients[i]);
        // The client's own name must be found first. This shows that the search works on this
        // text, so not finding the other names below means something.
        EXPECT_NE(all.find(names[i]), std::string::npos);
        for (int j = 0; j < 4; ++j)
            if (j != i) {
                EXPECT_EQ(all.find(names[j]), std::string::npos) << names[i] << " saw " << names[j];
            }
    }
}

// Number fields are read whole: text with more after the digits, other bases, fractions and numbers
// beyond range name no bonus, and the real bonus id is still claimed afterwards.
// Every way to a seat (a table, a new private table, a private table's code) refuses a player who
// sits at another table, or who cannot pay the table's entry, with the same words.
TEST(GameServerTest, ASeatIsRefusedWhilePlayingElsewhereOrWithoutTheEntry) {
    // Three players are needed. One opens the private table and stays there, one takes a seat
    // elsewhere, and one has too few coins, so each refusal below has a single cause.
    ServerHarness server;
    Client host(server), seated(server), poor(server);
    ASSERT_TRUE(host.loginByToken(server.seed("host@example.com", "secret-1", "Host")));
    ASSERT_TRUE(seated.loginByToken(server.seed("seated@example.com", "secret-1", "Seated")));
    ASSERT_TRUE(poor.loginByToken(server.seed("poor@example.com", "secret-1", "Poor")));
    const auto poorAccount = server.db().accountByUserName("poor@example.com");
    ASSERT_TRUE(poorAccount);
    // The account must hold 100 coins at this point for the subtraction to leave the 5 that the
    // cases need.
    ASSERT_TRUE(server.db().addBalance(poorAccount->id, -95)); // 5 coins; the Bronze tables ask 10

    // Sends a request and returns the status and message of its reply. The check inside is EXPECT
    // because ASSERT may only be used in functions that return nothing; without a reply the pair
    // is empty and the caller's comparison fails.
    auto ask = [](Client& c, const char* command, PvObject p) {
        c.pvs.sendRequest(command, p);
        EXPECT_TRUE(c.waitFor(command)) << command;
        const auto* reply = c.last(command);
        return reply ? std::pair{reply->Data().GetUtfString("status"), reply->Data().GetUtfString("message")}
                     : std::pair{std::string(), std::string()};
    };
    auto table = [](int gameId) {
        PvObject p;
        p.PutInt("GAME_ID", gameId);
        p.PutUtfString("JOIN_TYPE", "PLAYER");
        return p;
    };
    auto code = [](const std::string& text) {
        PvObject p;
        p.PutUtfString("CODE", text);
        return p;
    };

    // A private table of the Bronze kind for four, waiting for its players.
    ASSERT_EQ(ask(host, "PrivateCreateRequest", table(5)).first, "true");
    // The code belongs to a table that has free seats and would otherwise admit a guest, so a
    // refusal with it comes from the player and not from the table.
    const std::string bronzeCode = host.last("PrivateCreateRequest")->Data().GetUtfString("CODE");
    // One player takes a seat at a free table and waits there for an opponent.
    ASSERT_EQ(ask(seated, "JoinRoomRequest", table(1)).first, "true");

    const std::string playing = "You are already playing at another table";
    const std::string coins = "You do not have enough coins for this table";
    struct Case {
        Client* who;
        const char* command;
        PvObject request;
        std::string message;
    };
    const Case cases[] = {
        {&seated, "JoinRoomRequest", table(4), playing},
        {&seated, "PrivateCreateRequest", table(4), playing},
        {&seated, "PrivateJoinRequest", code(bronzeCode), playing},
        {&poor, "JoinRoomRequest", table(2), coins},
        {&poor, "PrivateCreateRequest", table(2), coins},
        {&poor, "PrivateJoinRequest", code(bronzeCode), coins},
    };
    // The cases run in order on the same connections. A refusal must therefore leave the player as
    // before, and after three refusals the player short of coins can still take a seat at table 4.
    for (const Case& c : cases) {
        const auto [status, message] = ask(*c.who, c.command, c.request);
        EXPECT_EQ(status, "false") << c.command;
        EXPECT_EQ(message, c.message) << c.command;
    }
    // What a player can pay stays open to them.
    EXPECT_EQ(ask(poor, "JoinRoomRequest", table(4)).first, "true");
}

// Each unusable value is one that careless reading could turn into the real bonus id 101 or fail
// to represent at all, so a claim that succeeds here would show a lenient conversion.
TEST(GameServerTest, NumberFieldsAreReadStrictly) {
    ServerHarness server;
    const std::string token = server.seed("num@example.com", "secret-1", "Num");
    Client c(server);
    ASSERT_TRUE(c.loginByToken(token));
    // 0x65 is 101 in base 16, 101.5 cut to a whole number is 101, and 4294967397 kept in 32 bits
    // wraps round to 101. The value 1e300 fits no built-in integer type, so it has to be rejected
    // before it is converted.
    const std::vector<std::function<void(PvObject&)>> unusable = {
        [](PvObject& p) { p.PutUtfString("id", "101abc"); },
        [](PvObject& p) { p.PutUtfString("id", "0x65"); },
        [](PvObject& p) { p.PutUtfString("id", " 101"); },
        [](PvObject& p) { p.PutUtfString("id", "101.0"); },
        [](PvObject& p) { p.PutDouble("id", 101.5); },
        [](PvObject& p) { p.PutDouble("id", 1e300); },
        [](PvObject& p) { p.PutUtfString("id", "4294967397"); }, // 2^32 + 101
    };
    for (std::size_t i = 0; i < unusable.size(); ++i) {
        PvObject claim;
        unusable[i](claim);
        c.pvs.sendRequest("BonusClaimRequest", claim);
        ASSERT_TRUE(c.waitFor("BonusClaimRequest"));
        EXPECT_EQ(c.last("BonusClaimRequest")->Data().GetUtfString("status"), "false") << "case " << i;
    }
    PvObject claim;
    // The same id as clean text is accepted, so text as such was not the reason for the refusals.
    // As a bonus is claimed once, it also shows that none of the earlier requests used it up.
    claim.PutUtfString("id", "101");
    c.pvs.sendRequest("BonusClaimRequest", claim);
    ASSERT_TRUE(c.waitFor("BonusClaimRequest"));
    EXPECT_EQ(c.last("BonusClaimRequest")->Data().GetUtfString("status"), "true");
}

// Goes through the account requests on one connection, and the order counts: the second claim
// relies on the first, and the sign-in near the end on the accepted password change.
TEST(GameServerTest, ChatBonusProfilePasswordAndSupportChat) {
    ServerHarness server;
    const std::string token = server.seed("acc@example.com", "secret-1", "Acc");
    Client c(server);
    ASSERT_TRUE(c.loginByToken(token));
    const double before = c.last("PROFILE_EVENT")->Data().GetDouble("totalAmount");

    PvObject claim;
    claim.PutInt("id", 101);
    c.pvs.sendRequest("BonusClaimRequest", claim);
    // Waits for the profile that follows a successful claim. The claim's own reply is read without
    // another wait, so it must have come by the time the profile does.
    ASSERT_TRUE(c.waitFor("PROFILE_EVENT"));
    EXPECT_EQ(c.last("BonusClaimRequest")->Data().GetUtfString("status"), "true");
    // The bonus adds 10 to the amount noted before the claim, and the new amount arrives with the
    // profile. Sending the same claim again is refused.
    EXPECT_DOUBLE_EQ(c.last("PROFILE_EVENT")->Data().GetDouble("totalAmount"), before + 10);
    c.pvs.sendRequest("BonusClaimRequest", claim);
    ASSERT_TRUE(c.waitFor("BonusClaimRequest"));
    EXPECT_EQ(c.last("BonusClaimRequest")->Data().GetUtfString("status"), "false");

    PvObject profile;
    profile.PutUtfString("fullName", "Renamed");
    profile.PutUtfString("IMAGE", "7");
    c.pvs.sendRequest("ProfileUpdateRequest", profile);
    ASSERT_TRUE(c.waitFor("PROFILE_EVENT"));
    EXPECT_EQ(c.last("PROFILE_EVENT")->Data().GetUtfString("fullName"), "Renamed");
    EXPECT_EQ(c.last("PROFILE_EVENT")->Data().GetUtfString("image"), "7");

    PvObject pw;
    // The first change gives a wrong old password and must fail. The second gives the right one,
    // and a new connection then signs in with the new password to show that it took effect.
    pw.PutUtfString("old_password", "wrong-one");
    pw.PutUtfString("new_password", "secret-2");
    c.pvs.sendRequest("PasswordChangeRequest", pw);
    ASSERT_TRUE(c.waitFor("PasswordChangeRequest"));
    EXPECT_EQ(c.last("PasswordChangeRequest")->Data().GetUtfString("status"), "false");
    PvObject pw2;
    pw2.PutUtfString("old_password", "secret-1");
    pw2.PutUtfString("new_password", "secret-2");
    c.pvs.sendRequest("PasswordChangeRequest", pw2);
    ASSERT_TRUE(c.waitFor("PasswordChangeRequest"));
    EXPECT_EQ(c.last("PasswordChangeRequest")->Data().GetUtfString("status"), "true");
    Client relog(server);
    ASSERT_TRUE(relog.waitFor("_connection"));
    relog.pvs.login("LUDO_LOBBY", "acc@example.com", "secret-2");
    ASSERT_TRUE(relog.waitFor("_login"));

    PvObject msg;
    msg.PutUtfString("message", "Hello support");
    c.pvs.sendRequest("SupportChatPushRequest", msg);
    // The player's own message and the support answer arrive under the same command, so the wait
    // is for two of them. Fetching the history after the first might find just one entry.
    ASSERT_TRUE(c.until([&] {
        return std::count_if(c.events.begin(), c.events.end(),
                             [](const auto& e) { return e.Command == "SupportChatPushRequest"; }) == 2;
    }));
    c.pvs.sendRequest("SupportChatFetchRequest", PvObject());
    ASSERT_TRUE(c.waitFor("SupportChatFetchRequest"));
    const auto history = c.last("SupportChatFetchRequest")->Data().GetPvArray("DATA").toJson().as_array();
    // The history is in order of writing: the player's message first, without the support mark,
    // and then the answer with it.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].at("message").as_string(), "Hello support");
    EXPECT_FALSE(history[0].at("support").as_bool());
    EXPECT_TRUE(history[1].at("support").as_bool());
}

// Sends three chat lines from one player and compares what both players receive. The names in a
// message depend on who receives it: one's own user name for oneself, the handle for the other
// player.
TEST(GameServerTest, ChatIsRelayedToTheWholeTable) {
    ServerConfig config = ludo::server::testing::fastConfig();
    // Long turns keep the match from moving on by itself while the chat lines go back and forth.
    config.turnSeconds = 60;
    ServerHarness server(config);
    Client a(server), b(server);
    ASSERT_TRUE(a.loginByToken(server.seed("ca@example.com", "secret-1", "Ca")));
    ASSERT_TRUE(b.loginByToken(server.seed("cb@example.com", "secret-1", "Cb")));
    for (Client* c : {&a, &b}) {
        PvObject join;
        join.PutInt("GAME_ID", 1);
        c->pvs.sendRequest("JoinRoomRequest", join);
        ASSERT_TRUE(c->waitFor("JoinRoomRequest"));
    }
    // The sender names the addressee as it was told: the handle for another, its own name for itself,
    // and a real address of somebody else names nobody.
    struct Case {
        std::string to;
        std::string toAsSeenByA, toAsSeenByB;
    } cases[] = {{handleOf(b), handleOf(b), "cb@example.com"},
                 {"ca@example.com", "ca@example.com", handleOf(a)},
                 {"cb@example.com", "", ""}};
    // In the first case the sender writes to the other's handle, and the addressee then reads its
    // own user name there. In the third the sender uses the other's user name, and the field
    // arrives blank for both, so a guessed name is not confirmed.
    for (const Case& k : cases) {
        PvObject chat;
        chat.PutUtfString("to", k.to);
        chat.PutInt("type", 1);
        chat.PutUtfString("MESSAGE", "Emoji/smile");
        chat.PutUtfString("ROOM_NAME", a.last("JoinRoomRequest")->Data().GetUtfString("ROOM_NAME"));
        a.pvs.sendRequest("ChatRequest", chat);
        // The sender is included, so a chat line also comes back to the one who wrote it.
        for (Client* c : {&a, &b}) {
            ASSERT_TRUE(c->waitFor("ChatRequest"));
            const auto& d = c->last("ChatRequest")->Data();
            EXPECT_EQ(d.GetUtfString("from"), c == &a ? "ca@example.com" : handleOf(a));
            EXPECT_EQ(d.GetUtfString("to"), c == &a ? k.toAsSeenByA : k.toAsSeenByB) << k.to;
            EXPECT_EQ(d.GetUtfString("MESSAGE"), "Emoji/smile");
            EXPECT_EQ(d.GetInt("type"), 1);
        }
    }
    // The sender itself typed the other's user name in the third case, so a server that merely
    // echoed the field would be caught here too.
    EXPECT_EQ(everything(a).find("cb@example.com"), std::string::npos);
    EXPECT_EQ(everything(b).find("ca@example.com"), std::string::npos);
}

// Raw bytes from a socket of our own, to send what no well-behaved client would, or to come from
// another loopback address.
class RawPeer {
public:
    // A source address has to be bound before connecting; port 0 lets the system pick a free one.
    // Without a source the system chooses the address as well. A failed connection throws.
    explicit RawPeer(std::uint16_t port, const char* from = nullptr) : socket_(io_) {
        if (from) {
            socket_.open(boost::asio::ip::tcp::v4());
            socket_.bind({boost::asio::ip::make_address(from), 0});
        }
        socket_.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    }
    void write(const std::string& bytes) { boost::asio::write(socket_, boost::asio::buffer(bytes)); }
    /// Bytes received and not read yet.
    std::size_t available() { return socket_.available(); }
    // Sends one whole message, with the codec adding the cipher and the length in front. Tests
    // that need a broken frame use write instead.
    void send(const ludo::server::WireCodec& codec, std::string_view command, const json::object& param) {
        write(codec.frame(command, param));
    }
    /// The next message with one of these commands, skipping others; none when the connection ends.
    std::optional<json::object> next(const ludo::server::WireCodec& codec,
                                     std::initializer_list<std::string_view> commands) {
        // Blocks until a wanted message comes or the connection ends, as there is no timeout.
        // Frames that do not decode are skipped, and so are messages with other commands, which
        // are then lost to later calls.
        while (const auto payload = readFrame()) {
            const auto plain = codec.decode(*payload);
            if (!plain) continue;
            json::object o = json::parse(*plain).as_object();
            for (auto c : commands)
                if (o.at("_URI").as_string() == c) return o;
        }
        return std::nullopt;
    }
    // A token travels as the user name with an empty password. The sign-in counts as done with the
    // notice of running matches; since refusals are not looked for, the token must be one the
    // server knows.
    bool loginByToken(const ludo::server::WireCodec& codec, const std::string& token) {
        send(codec, "_login", {{"LOBBY_NAME", "LUDO_LOBBY"}, {"USERNAME", token}, {"PASSWORD", ""}});
        return next(codec, {"ReconnectGameEvent"}).has_value();
    }
    /// The next frame's payload, or none when the server closed the connection.
    std::optional<std::string> readFrame() {
        // The length comes first as four bytes, highest first: 0, 0, 1, 2 means 256 + 2 = 258
        // bytes of payload. Both reads wait for the full number of bytes, so a connection that
        // ends halfway gives none instead of a partial payload.
        unsigned char head[4];
        boost::system::error_code ec;
        boost::asio::read(socket_, boost::asio::buffer(head), ec);
        if (ec) return std::nullopt;
        std::string body((std::size_t(head[0]) << 24) | (head[1] << 16) | (head[2] << 8) | head[3], '\0');
        boost::asio::read(socket_, boost::asio::buffer(body), ec);
        if (ec) return std::nullopt;
        return body;
    }

private:
    // Must stay declared before the socket, because the socket is built on it and members are
    // constructed in this order and destroyed in the reverse one.
    boost::asio::io_context io_;
    boost::asio::ip::tcp::socket socket_;
};

// Sends broken payloads that must be ignored and then a length that must not be accepted, while a
// second client stays signed in to show that others are unaffected.
TEST(GameServerTest, GarbageIsDroppedAndAnOversizedFrameClosesOnlyItsOwnConnection) {
    ServerHarness server;
    const ludo::server::WireCodec codec(server.config().gameKey);
    Client bystander(server);
    ASSERT_TRUE(bystander.loginByToken(server.seed("by@example.com", "secret-1", "By")));

    RawPeer raw(server.port());
    ASSERT_TRUE(raw.readFrame()); // "_connection"
    // Each entry fails at a different stage: the decoding, the JSON syntax, the missing cipher,
    // JSON that is not an object, and an object without a command.
    const std::string garbage[] = {"not base64 at all!", codec.encode("{not json"),
                                   "{\"_URI\":\"_ping_pong\",\"PARAM\":{}}", // plain text while enciphered
                                   codec.encode("[1,2,3]"), codec.encode("{\"PARAM\":{}}")};
    for (const auto& g : garbage)
        raw.write(ludo::server::WireCodec::lengthPrefix(static_cast<std::uint32_t>(g.size())) + g);
    raw.write(std::string(4, '\0')); // an empty frame
    // A valid keep-alive follows directly. The next frame read must be its answer, which shows
    // both that the connection survived and that none of the broken frames got a reply.
    const std::string ping = codec.encode(ludo::server::WireCodec::messageText("_ping_pong", {}));
    raw.write(ludo::server::WireCodec::lengthPrefix(static_cast<std::uint32_t>(ping.size())) + ping);
    const auto pong = raw.readFrame();
    ASSERT_TRUE(pong);
    const auto plain = codec.decode(*pong);
    ASSERT_TRUE(plain);
    EXPECT_EQ(json::parse(*plain).at("_URI").as_string(), "_ping_pong");

    // Announces 2^30 bytes, one gibibyte, and sends none of them. The server has to close on the
    // length alone, without waiting for a payload of that size.
    raw.write(ludo::server::WireCodec::lengthPrefix(1u << 30));
    EXPECT_FALSE(raw.readFrame());

    bystander.pvs.sendRequest("GameListRequest", PvObject());
    ASSERT_TRUE(bystander.waitFor("GameListRequest"));
    EXPECT_TRUE(bystander.pvs.isConnected());
}

// With one message a second and a burst of five allowed, 200 keep-alives arrive in a single write.
// The allowance must be served and the connection then closed.
TEST(GameServerTest, AFloodOfRequestsIsCutToTheRateAndThenTheConnectionIsClosed) {
    ServerConfig config = ludo::server::testing::fastConfig();
    config.messagesPerSecond = 1;
    config.messageBurst = 5;
    ServerHarness server(config);
    const ludo::server::WireCodec codec(server.config().gameKey);
    RawPeer raw(server.port());
    ASSERT_TRUE(raw.readFrame());
    const std::string ping = codec.encode(ludo::server::WireCodec::messageText("_ping_pong", {}));
    std::string burst;
    for (int i = 0; i < 200; ++i)
        burst += ludo::server::WireCodec::lengthPrefix(static_cast<std::uint32_t>(ping.size())) + ping;
    raw.write(burst);
    int answered = 0;
    // Counts the answers until the server closes the connection. The loop has no other way to end,
    // so a server that only ignored the surplus would leave the test hanging.
    while (raw.readFrame())
        ++answered;
    // The burst of five must be answered in full. The upper bound of 20 leaves room for messages
    // allowed while time passes, yet is far below the 200 sent.
    EXPECT_GE(answered, 5);
    EXPECT_LT(answered, 20);
}

// What a message's "param" says.
std::string said(const std::optional<json::object>& m, const char* key) {
    // Gives a readable text when there is no message, so a failed comparison says that the
    // connection ended. A missing field, or one that is not text, reads as empty.
    if (!m) return "(connection ended)";
    const json::value* v = m->at("param").as_object().if_contains(key);
    return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

std::string commandOf(const std::optional<json::object>& m) {
    return m ? std::string(m->at("_URI").as_string()) : std::string("(connection ended)");
}

// Uses an account whose password check is slow on purpose. It shows that other connections are
// served meanwhile, that a connection may vanish during its own check, and that one connection has
// one check at a time.
TEST(GameServerTest, PasswordsAreCheckedBesideTheMessagesAndAConnectionMayGoMeanwhile) {
    ServerHarness server;
    // A hash that takes a second or more, so that a server checking it in line could not answer a
    // ping of somebody else before it.
    ludo::server::Account slow;
    slow.userName = slow.email = "slow@example.com";
    slow.fullName = "Slow";
    slow.passwordHash = ludo::server::PasswordHasher::hash("right-pass", 5'000'000);
    ASSERT_TRUE(server.db().createAccount(slow));
    const ludo::server::WireCodec codec(server.config().gameKey);
    const json::object wrong{
        {"LOBBY_NAME", "LUDO_LOBBY"}, {"USERNAME", "slow@example.com"}, {"PASSWORD", "no"}};
    {
        // This peer leaves as soon as it has sent its sign-in, so the result of the check arrives
        // for a connection that no longer exists. The server must still be there for all that
        // follows.
        RawPeer gone(server.port());
        ASSERT_TRUE(gone.readFrame());
        gone.send(codec, "_login", wrong);
    } // closed while its password is being checked
    RawPeer guesser(server.port());
    ASSERT_TRUE(guesser.readFrame());
    guesser.send(codec, "_login", wrong);
    std::this_thread::sleep_for(std::chrono::milliseconds(150)); // both checks are under way

    RawPeer player(server.port());
    ASSERT_TRUE(player.readFrame());
    player.send(codec, "_ping_pong", {});
    ASSERT_EQ(commandOf(player.next(codec, {"_ping_pong"})), "_ping_pong");
    // Nothing has arrived for the guesser although its request was sent before the ping, so the
    // ping was answered while the password was still being checked.
    EXPECT_EQ(guesser.available(), 0u) << "the ping waited for somebody's password";

    const auto refused = guesser.next(codec, {"_login", "_login_error"});
    EXPECT_EQ(commandOf(refused), "_login_error");
    EXPECT_EQ(said(refused, "message"), "Invalid user name or password");
    // A second sign-in on the same connection while the first is checked is turned away at once.
    guesser.send(
        codec, "_login",
        {{"LOBBY_NAME", "LUDO_LOBBY"}, {"USERNAME", "slow@example.com"}, {"PASSWORD", "right-pass"}});
    // Sent while the right password is still being checked. Its refusal needs no hashing and so
    // arrives first, before the answer to the earlier request. The last check shows that the first
    // sign-in goes on undisturbed.
    guesser.send(codec, "_login", wrong);
    const auto busy = guesser.next(codec, {"_login", "_login_error"});
    EXPECT_EQ(commandOf(busy), "_login_error");
    EXPECT_EQ(said(busy, "message"), "Please wait: your sign-in is being checked");
    EXPECT_EQ(commandOf(guesser.next(codec, {"_login", "_login_error"})), "_login");
}

// Wrong passwords count against two things, the account and the address they come from, with
// separate limits. The test fills the first, then the second, and waits for both locks to run out.
TEST(GameServerTest, WrongPasswordsLockTheAccountThenTheAddressAndTheLocksRunOut) {
    ServerHarness server;
    server.seed("lock@example.com", "right-pass", "Lock");
    server.seed("other@example.com", "right-pass", "Other");
    const ludo::server::WireCodec codec(server.config().gameKey);
    // Uses a new connection for each attempt, so a count that carries over cannot be kept by the
    // connection. The greeting is read first and ignored.
    auto attempt = [&](const std::string& user, const std::string& password) {
        RawPeer peer(server.port());
        peer.readFrame();
        peer.send(codec, "_login",
                  {{"LOBBY_NAME", "LUDO_LOBBY"}, {"USERNAME", user}, {"PASSWORD", password}});
        return peer.next(codec, {"_login", "_login_error"});
    };
    // Compares only the beginning, as the waiting time that follows in the message varies.
    auto locked = [](const std::optional<json::object>& m) {
        return commandOf(m) == "_login_error" &&
               said(m, "message").rfind("Too many failed sign-ins. Please try again in ", 0) == 0;
    };
    // Counts the attempts answered as plain refusals. The sixth wrong password sets the lock and
    // the seventh attempt is the first to be told of it, so the loop stops at 6. The bound of 12
    // ends it if no lock comes.
    int wrong = 0;
    while (wrong < 12 && !locked(attempt("lock@example.com", "wrong-" + std::to_string(wrong))))
        ++wrong;
    EXPECT_EQ(wrong, 6) << "five free tries; the sixth wrong one locks";
    // Locked: the right password is refused too, without being checked, on any connection.
    EXPECT_TRUE(locked(attempt("lock@example.com", "right-pass")));
    EXPECT_EQ(commandOf(attempt("other@example.com", "right-pass")), "_login") << "other accounts are apart";

    // Names without an account count for the address: twenty free in all, then it is locked.
    int unknown = 0;
    // A new name each time keeps any one name from being locked. The six wrong passwords above
    // count for the address as well, so 15 unknown names bring it to 21, the failure that locks.
    // The attempts refused by a lock in between and the one good sign-in do not change this sum.
    while (unknown < 30 && !locked(attempt("nobody" + std::to_string(unknown) + "@example.com", "x")))
        ++unknown;
    EXPECT_EQ(wrong + unknown, 21);
    EXPECT_TRUE(locked(attempt("other@example.com", "right-pass")));

    // The first locks last a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(commandOf(attempt("other@example.com", "right-pass")), "_login");
    EXPECT_EQ(commandOf(attempt("lock@example.com", "right-pass")), "_login");
}

// Guesses at table codes are counted for the player's account and for the address. After the lock,
// the right code is tried from each combination of the two accounts and two loopback addresses,
// and only the one with neither locked gets in.
TEST(GameServerTest, WrongTableCodesAreLimitedPerConnectionAccountAndAddress) {
    ServerHarness server;
    const ludo::server::WireCodec codec(server.config().gameKey);
    Client host(server);
    ASSERT_TRUE(host.loginByToken(server.seed("host@example.com", "secret-1", "Host")));
    PvObject create;
    create.PutInt("GAME_ID", 4);
    host.pvs.sendRequest("PrivateCreateRequest", create);
    ASSERT_TRUE(host.waitFor("PrivateCreateRequest"));
    const std::string code = host.last("PrivateCreateRequest")->Data().GetUtfString("CODE");
    ASSERT_FALSE(code.empty());
    const std::string guesserToken = server.seed("guess@example.com", "secret-1", "Guess");
    const std::string friendToken = server.seed("friend@example.com", "secret-1", "Friend");

    // Needs a peer that is signed in. It returns the reply to this one attempt, whose message
    // tells a wrong code from a lock and from a successful join.
    auto join = [&](RawPeer& peer, const std::string& typed) {
        peer.send(codec, "PrivateJoinRequest", {{"CODE", typed}});
        return peer.next(codec, {"PrivateJoinRequest"});
    };
    auto tooMany = [](const std::optional<json::object>& m) {
        return said(m, "message").rfind("Too many wrong codes. Please try again in ", 0) == 0;
    };
    RawPeer guesser(server.port(), "127.0.0.1");
    ASSERT_TRUE(guesser.loginByToken(codec, guesserToken));
    int wrong = 0;
    // The guesses have ten characters like a real code, the first being 2345678100 and the next
    // 2345678101. Six are answered as unknown and the seventh meets the lock, which leaves the
    // count at 6.
    for (; wrong < 12; ++wrong) {
        const std::string guess = "2345678" + std::to_string(100 + wrong);
        if (guess == code) continue;
        const auto answer = join(guesser, guess);
        if (tooMany(answer)) break;
        ASSERT_EQ(said(answer, "message"), "No table has this code");
    }
    EXPECT_EQ(wrong, 6) << "five free wrong codes; the sixth locks";
    EXPECT_TRUE(tooMany(join(guesser, code))) << "locked, the right code is refused too";

    // The same account on another connection from elsewhere: still locked.
    RawPeer elsewhere(server.port(), "127.0.0.2");
    // Both accounts reach the server from two addresses. This peer shares the account with the
    // guesser but not the address, so its refusal comes from the account's count alone.
    ASSERT_TRUE(elsewhere.loginByToken(codec, guesserToken));
    EXPECT_TRUE(tooMany(join(elsewhere, code)));
    // Another account from the locked address: locked as well.
    RawPeer sameAddress(server.port(), "127.0.0.1");
    ASSERT_TRUE(sameAddress.loginByToken(codec, friendToken));
    EXPECT_TRUE(tooMany(join(sameAddress, code)));
    // Another account from elsewhere: the table is there for it.
    RawPeer fresh(server.port(), "127.0.0.2");
    ASSERT_TRUE(fresh.loginByToken(codec, friendToken));
    const auto joined = join(fresh, code);
    // Neither this account's nor this address's count is locked, and the same code now works. So
    // the earlier refusals came from the locks and not from the table.
    EXPECT_EQ(said(joined, "message"), "Table joined");
    EXPECT_EQ(said(joined, "createdBy"), handleOf(host));
}

// Counts the lines the server logs (in the child process below).
class CountingSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Atomic because the command loop reads it directly while the server's threads may be logging;
    // the sink's own mutex covers only the writing side.
    std::atomic<long> lines{0};

protected:
    void sink_it_(const spdlog::details::log_msg&) override { ++lines; }
    void flush_() override {}
};

// Adds user and system time over all threads of the process. Two readings taken apart give the CPU
// used between them, which stays small for a server that sleeps and comes near the elapsed time
// for one that spins.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Reads byte by byte so that nothing after the line end is taken from the pipe and lost to the
// next call. A closed pipe ends the line as well and gives an empty string if nothing came before.
std::string readLine(int fd) {
    std::string line;
    char ch = 0;
    while (read(fd, &ch, 1) == 1 && ch != '\n')
        line.push_back(ch);
    return line;
}

// The line goes out in one write with its end mark. If it cannot be written in full the process
// ends at once with code 3, as neither side can go on without the other.
void writeLine(int fd, const std::string& line) {
    const std::string l = line + "\n";
    if (write(fd, l.data(), l.size()) != static_cast<ssize_t>(l.size())) _exit(3);
}

// The child: a server under a low descriptor limit, driven by one-letter commands on a pipe.
[[noreturn]] void serveUnderALowLimit(int commands, int answers) {
    // Counts what the process has open already, including descriptors inherited from the test
    // runner, so that the limit leaves about the same room wherever the test is run. The directory
    // being read counts as one.
    const long open = static_cast<long>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                      std::filesystem::directory_iterator{}));
    const rlim_t limit = static_cast<rlim_t>(open + 40);
    // The hard limit is lowered together with the soft one, so raising the soft limit to the hard
    // one gains the server nothing.
    const rlimit lim{limit, limit};
    if (setrlimit(RLIMIT_NOFILE, &lim) != 0) _exit(2);
    auto sink = std::make_shared<CountingSink>();
    // The counting logger is put in place before the server is made, so that the server's lines
    // are counted from its start.
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("counted", sink));
    auto server = std::make_unique<ServerHarness>();
    std::vector<int> eaten;
    double cpuMark = 0;
    long linesMark = 0;
    // This first line tells the other process that the server is ready, on which port, and how
    // many descriptors it may have.
    writeLine(answers, std::to_string(server->port()) + " " + std::to_string(limit));
    for (;;) {
        const std::string command = readLine(commands);
        if (command == "mark") {
            // A mark stores the present readings and a report gives the difference from them, so
            // start-up and the work between two phases are not counted.
            cpuMark = cpuSeconds();
            linesMark = sink->lines;
            writeLine(answers, "ok");
        } else if (command == "report") {
            writeLine(answers,
                      std::to_string(cpuSeconds() - cpuMark) + " " + std::to_string(sink->lines - linesMark));
        } else if (command == "eat") {
            // Opens descriptors until the system refuses one, which leaves none for accepting a
            // connection. They are remembered so that they can be given back later.
            for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;)
                eaten.push_back(fd);
            writeLine(answers, std::to_string(eaten.size()));
        } else if (command == "free") {
            for (int fd : eaten)
                ::close(fd);
            eaten.clear();
            writeLine(answers, "ok");
        } else {
            // Any other word ends the child, and so does the empty line that a closed pipe gives.
            // _exit keeps it from running the test runner's clean-up, which belongs to the parent.
            _exit(0);
        }
    }
}

int connectTo(std::uint16_t port) {
    // Connects to the loopback address and hands the descriptor to the caller, who closes it; -1
    // means no connection, with nothing left open. The system completes a connection before the
    // server accepts it, so this succeeds even while the server cannot take new peers.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// 1: greeted and open; 0: closed by the server; -1: nothing yet.
int greeted(int fd, int waitMs) {
    pollfd p{fd, POLLIN, 0};
    // With a wait of 0 this only looks at what has already arrived. A byte that is there is peeked
    // at and not taken, so a peer can be asked again; an orderly end and a reset both count as
    // closed.
    if (::poll(&p, 1, waitMs) <= 0) return -1;
    char b = 0;
    return ::recv(fd, &b, 1, MSG_PEEK) > 0 ? 1 : 0;
}

// Runs the server in a process of its own, so that its descriptor limit, CPU time and log lines
// can be set and measured apart from the test. It first offers more peers than the limit allows,
// then takes every remaining descriptor, and finally frees them again.
TEST(GameServerTest, AtTheDescriptorLimitTheServerNeitherSpinsNorFloodsItsLogAndRecovers) {
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        // Does not return: the child leaves through _exit and so runs none of the checks below.
        // Each process has closed the pipe ends it does not use, so the child sees the end of
        // input if the parent goes away.
        serveUnderALowLimit(toChild[0], fromChild[1]);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // One command, one answer: the two processes stay in step, and when this returns the child has
    // carried the command out.
    auto ask = [&](const std::string& command) {
        writeLine(toChild[1], command);
        return readLine(fromChild[0]);
    };
    std::istringstream started(readLine(fromChild[0]));
    int port = 0, limit = 0;
    started >> port >> limit;
    ASSERT_GT(port, 0);

    // More peers than the limit has descriptors for.
    ASSERT_EQ(ask("mark"), "ok");
    std::vector<int> peers;
    // Twenty more than the whole limit, of which the child already uses a part, so the server
    // cannot hold all of them. Failed connections are left out of the list.
    for (int i = 0; i < limit + 20; ++i)
        if (const int fd = connectTo(static_cast<std::uint16_t>(port)); fd >= 0) peers.push_back(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    double cpu = 0;
    long lines = 0;
    std::istringstream(ask("report")) >> cpu >> lines;
    int served = 0, turnedAway = 0;
    for (int fd : peers) {
        // No waiting is needed, as 1.5 seconds have passed. Peers that have neither been greeted
        // nor closed give -1 and are counted in neither sum.
        const int g = greeted(fd, 0);
        served += g == 1;
        turnedAway += g == 0;
    }
    // A loop that retried a failing accept without a pause would use up much of the 1.5 seconds
    // and could write a line each time, so both the CPU time and the number of lines are bounded.
    EXPECT_LT(cpu, 0.3) << "seconds of CPU in 1.5 s with " << peers.size() << " peers";
    EXPECT_LT(lines, 10);
    EXPECT_GT(served, 0);
    EXPECT_LT(served, limit);
    EXPECT_GT(turnedAway, 0) << "peers beyond the cap are closed, not left waiting";

    // Every descriptor taken by something else: accepting fails until they are free again.
    for (int fd : peers)
        ::close(fd);
    // Gives the server time to notice the closed peers and release its own ends, so that the
    // command below takes those descriptors too.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_NE(ask("eat"), "0");
    std::vector<int> waiting;
    // These five connections are completed by the system and wait in its queue, as the server has
    // no descriptor left to accept them with.
    for (int i = 0; i < 5; ++i)
        if (const int fd = connectTo(static_cast<std::uint16_t>(port)); fd >= 0) waiting.push_back(fd);
    ASSERT_EQ(ask("mark"), "ok");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::istringstream(ask("report")) >> cpu >> lines;
    EXPECT_LT(cpu, 0.3) << "seconds of CPU in 1.5 s without descriptors";
    EXPECT_LE(lines, 3);
    // They must be neither greeted nor closed at this point: a failing accept leaves them waiting.
    for (int fd : waiting)
        EXPECT_EQ(greeted(fd, 0), -1);
    EXPECT_EQ(ask("free"), "ok");
    for (int fd : waiting) {
        // Waits up to five seconds for each, because the server may pause between attempts and
        // need not notice the free descriptors at once.
        EXPECT_EQ(greeted(fd, 5000), 1) << "the waiting peers are served once descriptors are free";
        ::close(fd);
    }
    // The child knows no command of this name and takes the branch that ends it with code 0. The
    // exit status then shows that it had not crashed or left early.
    writeLine(toChild[1], "quit");
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(toChild[1]);
    ::close(fromChild[0]);
}

// Checks two parts of the same rule: how far the process may go with descriptors, and how many
// connections are then allowed.
TEST(GameServerTest, TheDescriptorLimitIsRaisedToTheHardOneAndTheCapKeepsDescriptorsBack) {
    // Lowering a hard limit cannot normally be undone, so this is done in a child process, which
    // reports its result through its exit code.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit low{64, 128};
        if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(2);
        const std::uint64_t raised = ludo::server::GameServer::raiseDescriptorLimit();
        rlimit now{};
        getrlimit(RLIMIT_NOFILE, &now);
        // The returned number and the limit really in force must both be 128, the hard limit, up
        // from 64.
        _exit(raised == 128 && now.rlim_cur == 128 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    struct Case {
        int configured;
        std::uint64_t limit;
        // With a limit of 1024, 160 descriptors are kept back and 864 connections remain. A large
        // limit leaves the configured number as it is, and so does a configured number that is
        // already small. Limits of 48 and 20 would leave nothing after the reserve, and the cap is
        // then 10.
        std::size_t cap;
    } cases[] = {{2000, 1024, 864}, {2000, 65536, 2000},
                 {10, 1024, 10},    {2000, 48, 10},
                 {2000, 20, 10},    {2000, std::numeric_limits<std::uint64_t>::max(), 2000}};
    for (const Case& k : cases)
        EXPECT_EQ(ludo::server::GameServer::capFor(k.configured, k.limit), k.cap)
            << k.configured << " " << k.limit;
}

} // namespace

namespace committed {

using ludo::rules::CommittedDice;

// One way of running the table: with or without committed dice, and with at most one roll altered
// by the server. The roll is counted from 0 over the whole table and not for a single seat.
struct DiceCase {
    const char* name;
    bool committed;
    int tamperRoll; // -1: honest
};

class CommittedDiceTable : public ::testing::TestWithParam<DiceCase> {};

// A bot-filled table of four played out: what the players were sent at the start, at every roll and
// at the end.
TEST_P(CommittedDiceTable, EveryFaceIsTheCommittedSeedsReplayAtItsIndexOrTheOperatorIsCaught) {
    const DiceCase& k = GetParam();
    ServerConfig config = ludo::server::testing::fastConfig();
    config.committedDice = k.committed;
    config.tamperDiceRoll = k.tamperRoll;
    // The client's player only watches: its turns run out at once and never take it off the table,
    // so the bots play the match to its end.
    config.turnSeconds = 0.05;
    // The number of turns the watching player may miss is set out of reach, as each of its turns
    // ends without an answer.
    config.maxMissedTurns = 1000000;
    ServerHarness server(config);
    const std::string token = server.seed("dice@example.com", "secret-1", "Dice");
    Client c(server);
    ASSERT_TRUE(c.loginByToken(token));
    PvObject join;
    join.PutInt("GAME_ID", 4);
    join.PutUtfString("JOIN_TYPE", "PLAYER");
    c.pvs.sendRequest("JoinRoomRequest", join);
    ASSERT_TRUE(c.until([&] { return c.last("GAME_EXIT") != nullptr; }, std::chrono::seconds(120)));

    const auto* init = c.last("INIT_GAME_STATE");
    const auto* exit = c.last("GAME_EXIT");
    ASSERT_TRUE(init && exit);
    // With the feature off, the messages must not even contain its fields. There is nothing to
    // replay, so this case ends here.
    if (!k.committed) {
        // Today's messages exactly: nothing committed, nothing revealed, no roll numbers.
        EXPECT_FALSE(init->Data().ContainsKey("DICE_COMMITMENT"));
        EXPECT_FALSE(exit->Data().ContainsKey("DICE_SEED"));
        const bool numbered = std::any_of(c.events.begin(), c.events.end(), [](const auto& e) {
            return e.Command == "PIN_TURN_EVENT" && e.Data().ContainsKey("DICE_INDEX");
        });
        EXPECT_FALSE(numbered);
        return;
    }
    const auto commitment = CommittedDice::fromHex(init->Data().GetUtfString("DICE_COMMITMENT"));
    const auto seed = CommittedDice::fromHex(exit->Data().GetUtfString("DICE_SEED"));
    ASSERT_TRUE(commitment && seed) << everything(c);
    // The commitment was sent at the start and the seed at the end. If the seed gives the same
    // commitment, it was fixed before the first roll and not chosen afterwards.
    EXPECT_EQ(CommittedDice::commitmentOf(*seed), *commitment);
    EXPECT_EQ(exit->Data().GetUtfString("DICE_COMMITMENT"), init->Data().GetUtfString("DICE_COMMITMENT"));

    std::map<int, std::vector<int>> faces; // seat position -> faces in roll order
    int rolls = 0, wrong = 0, wrongAt = -1;
    for (const auto& e : c.events) {
        if (e.Command != "PIN_TURN_EVENT") continue;
        const int pos = e.Data().GetPvObject("PLAYER").GetInt("pos");
        auto& seat = faces[pos];
        // Before a roll is added, the size of the seat's list is the number of its earlier rolls.
        // The first roll must therefore carry index 0, the next 1, and a gap or a repeat ends the
        // test.
        ASSERT_EQ(e.Data().GetInt("DICE_INDEX"), static_cast<int>(seat.size()))
            << "rolls of a seat are numbered in order";
        seat.push_back(e.Data().GetInt("DICE"));
        // Replays the seat's rolls from the seed up to the present one and compares the last face.
        // The seat position goes into the replay, so each seat has its own sequence.
        const auto replay = CommittedDice::replay(*seed, pos, seat.size());
        if (replay.back() != seat.back()) {
            ++wrong;
            // Recorded before the total is increased, so it is the roll's number from 0 over all
            // seats, the same way the altered roll is counted.
            wrongAt = rolls;
        }
        ++rolls;
    }
    EXPECT_EQ(faces.size(), 3u) << "the three bots rolled";
    // More than 40 rolls are enough to include roll 7, which the altered case changes, and to make
    // an accidental match of all faces out of the question.
    EXPECT_GT(rolls, 40);
    if (k.tamperRoll < 0) {
        EXPECT_EQ(wrong, 0);
    } else {
        // Exactly the altered roll must stand out. A replay that was wrong in general would report
        // many, and one that missed the change would report none.
        EXPECT_EQ(wrong, 1);
        EXPECT_EQ(wrongAt, k.tamperRoll);
    }
}

// The names become part of the test names, where only letters, digits and underscores are allowed;
// hence the underscore in the last one.
INSTANTIATE_TEST_SUITE_P(GameServer, CommittedDiceTable,
                         ::testing::Values(DiceCase{"committed", true, -1}, DiceCase{"tampered", true, 7},
                                           DiceCase{"not_committed", false, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two tables never share a seed when the operator runs without a fixed dice seed.
TEST(CommittedDiceSeeds, EveryTableDrawsAFreshSeed) {
    ServerConfig config = ludo::server::testing::fastConfig();
    // A value of 0 means no fixed seed, so each table has to draw its own. Both tables are run on
    // the same server, since a restart could hide a seed that is drawn once and kept.
    config.diceSeed = 0;
    ServerHarness server(config);
    std::set<std::string> seeds;
    for (int i = 0; i < 2; ++i) {
        const std::string email = "fresh" + std::to_string(i) + "@example.com";
        const std::string token = server.seed(email, "secret-1", "Fresh");
        Client c(server);
        ASSERT_TRUE(c.loginByToken(token));
        autoPlay(c, email);
        PvObject join;
        join.PutInt("GAME_ID", 4);
        join.PutUtfString("JOIN_TYPE", "PLAYER");
        c.pvs.sendRequest("JoinRoomRequest", join);
        // The start of the match is enough, as the commitment comes with it. The seed itself would
        // be sent only at the end, so the commitments are compared in its place.
        ASSERT_TRUE(c.until([&] { return c.last("INIT_GAME_STATE") != nullptr; }, std::chrono::seconds(30)));
        seeds.insert(c.last("INIT_GAME_STATE")->Data().GetUtfString("DICE_COMMITMENT"));
    }
    // Different commitments: different seeds.
    EXPECT_EQ(seeds.size(), 2u);
    // A missing field would enter the set as an empty string, and together with one real
    // commitment it would also make two entries. This check rules that out.
    EXPECT_EQ(seeds.count(""), 0u);
}

} // namespace committed
