// Push offers, links, sharing and the rating prompt end to end: the real `ludo` driven over its
// automation driver, against the reference operator on loopback where a table or an account is
// involved. Waits for the operator's answers are in real time.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "DriverLine.hpp"
#include "LudoProcess.hpp"
#include "OperatorSettings.hpp"
#include "TempDir.hpp"
#include "engine/storage/ProtectedStore.hpp"
#include "server/ServerHarness.hpp"

namespace ludo::app::test {
namespace {

namespace json = boost::json;
using server::testing::ServerHarness;

// Paths run from a root object of the scene down to the target, with slashes between names, and go
// to the driver as they stand. The dialog is a root of its own, outside LobbyCanvas, so the same
// path serves in the lobby and on the board.
const std::string kPanel = "LobbyCanvas/selectColorAndPlayerPanel";
const std::string kDialog = "NotificationView";
// The log-out button stands for the sign-in state: tests wait for it to become active as proof of
// a sign-in and expect it inactive for a signed-out client.
const std::string kSignedIn = "LobbyCanvas/LobbyView/TopBar/logOutButton";
const std::string kName = "LobbyCanvas/LobbyView/TopBar/fullName";

// With bots off and both waits set to an hour, far longer than a test runs, a table with one
// player stays as it is. The high message limits keep quick driver steps from running into the
// operator's rate limit.
server::ServerConfig operatorConfig() {
    server::ServerConfig c = server::testing::fastConfig();
    c.bots = false;
    c.botWaitSeconds = 3600.0;
    c.playerWaitSeconds = 3600.0;
    c.messagesPerSecond = 1000;
    c.messageBurst = 2000;
    return c;
}

// Gives an empty string when the answer has no "error" or it is not a string, so it can go into a
// failure message without a check.
std::string errorOf(const json::object& a) {
    const auto* e = a.if_contains("error");
    return e && e->is_string() ? std::string(e->get_string()) : std::string();
}

// One headless client with its own data and runtime folders.
class Client {
public:
    // Each field has a default, so a test names just those it needs. Designated initializers must
    // keep the order of declaration: token, extra, settings, dataDir, runtimeDir.
    struct Start {
        std::string token{};                ///< left in the protected store before the start
        std::vector<std::string> extra{};   ///< more arguments (--deep-link ...)
        std::filesystem::path settings{};   ///< empty: the built-in development values
        std::filesystem::path dataDir{};    ///< empty: a folder of its own
        std::filesystem::path runtimeDir{}; ///< empty: a folder of its own
    };

    // Prepares everything the program reads at its start and launches it last: folders, then the
    // stored token, then the arguments. A folder given by the caller is used as it is, which lets
    // a later client take over the data of an earlier one.
    explicit Client(Start s) : start_(std::move(s)) {
        if (start_.dataDir.empty()) start_.dataDir = dir_.path() / "data";
        if (start_.runtimeDir.empty()) start_.runtimeDir = dir_.path() / "run";
        std::filesystem::create_directories(start_.dataDir);
        std::filesystem::create_directories(start_.runtimeDir);
        if (!start_.token.empty()) {
            // The store lives only inside this block, so this process has let go of it before the
            // client starts on the same folder.
            auto store = engine::ProtectedStore::open(start_.dataDir);
            EXPECT_TRUE(store && store->set("ACCESS_TOKEN", start_.token));
        }
        std::vector<std::string> args{"--headless", "--automation", "stdio", "--data-dir",
                                      start_.dataDir.string()};
        // Without a settings file no --config is passed, and env() unsets LUDO_CONFIG, so the
        // client falls back to its built-in values.
        if (!start_.settings.empty()) args.insert(args.end(), {"--config", start_.settings.string()});
        args.insert(args.end(), start_.extra.begin(), start_.extra.end());
        process_ = std::make_unique<LudoProcess>(args, env());
    }
    // Covers a test that stops at a failed assertion or never calls quit(). After quit() the
    // process has already been waited for and its id may belong to another program, so ended_
    // prevents the kill.
    ~Client() {
        if (process_ && process_->started() && !ended_) {
            ::kill(process_->pid(), SIGKILL);
            // Collects the killed child, so it is gone before the members, and with them the
            // temporary folder, are destroyed.
            process_->wait();
        }
    }

    // Keeps the user's own configuration and any running game of theirs out of the test. It is
    // public because a second start must be given the same runtime folder to find the first one.
    LudoProcess::Env env() const {
        LudoProcess::Env e;
        e.set = {{"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
                 {"XDG_RUNTIME_DIR", start_.runtimeDir.string()}};
        e.unset = {"LUDO_CONFIG"};
        return e;
    }
    const std::filesystem::path& dataDir() const { return start_.dataDir; }

    // Sends one command and reads one answer. The raw answer line is also added to answers_, so a
    // test can later search everything the driver has said, for instance for a token.
    json::object ask(const json::object& cmd) {
        std::string line;
        auto a = askLine(*process_, json::serialize(cmd), &line);
        if (!line.empty()) answers_ += line + "\n";
        return a;
    }
    // Records a failure with the path and the driver's error, but does not stop the test; the
    // returned value lets the caller do that with ASSERT_TRUE.
    bool click(const std::string& path) {
        const auto a = ask({{"cmd", "click"}, {"path", path}});
        EXPECT_TRUE(isOk(a)) << path << ": " << errorOf(a);
        return isOk(a);
    }
    // An object that cannot be read comes back as an empty JSON object. So active() gives false
    // and text() gives an empty string for it, without a failure being recorded.
    json::object get(const std::string& path) {
        auto a = ask({{"cmd", "get"}, {"path", path}});
        if (auto* o = a.if_contains("object"); o && o->is_object()) return o->get_object();
        return {};
    }
    // A timeout just gives false and records nothing, so the caller decides whether it is fatal, a
    // plain failure or expected.
    bool waitUntil(const std::string& path, const char* property, json::value equals, double timeout) {
        const auto a = ask({{"cmd", "waitUntil"},
                            {"path", path},
                            {"property", property},
                            {"equals", std::move(equals)},
                            {"timeout", timeout}});
        return isOk(a);
    }
    bool waitScene(const char* scene, double timeout) {
        return isOk(
            ask({{"cmd", "waitUntil"}, {"property", "scene"}, {"equals", scene}, {"timeout", timeout}}));
    }
    // Moves the client on by the given time. Use idle() instead when an answer from the operator
    // has to arrive, since that takes real time.
    void advance(double seconds) { ask({{"cmd", "advance"}, {"seconds", seconds}}); }
    /// Lets real time pass with frames running (answers of the operator arrive meanwhile).
    void idle(double seconds) {
        // The scene is not expected to be called "none", so the condition stays unmet and the
        // command lasts for its whole timeout. Its failed answer is the normal outcome and is
        // dropped.
        ask({{"cmd", "waitUntil"}, {"property", "scene"}, {"equals", "none"}, {"timeout", seconds}});
    }
    std::string scene() {
        auto a = ask({{"cmd", "scene"}});
        auto* s = a.if_contains("scene");
        return s && s->is_string() ? std::string(s->get_string()) : std::string();
    }
    bool active(const std::string& path) {
        const auto o = get(path);
        const auto* v = o.if_contains("activeInHierarchy");
        return v && v->is_bool() && v->get_bool();
    }
    std::string text(const std::string& path) {
        const auto o = get(path);
        const auto* v = o.if_contains("text");
        return v && v->is_string() ? std::string(v->get_string()) : std::string();
    }
    // Hands the message to the client's push service as if it had just arrived. The answer tells
    // whether the driver took the command, not whether the client acted on the offer.
    json::object inject(json::object message) {
        return ask(
            {{"cmd", "service"}, {"service", "push"}, {"op", "inject"}, {"message", std::move(message)}});
    }
    /// What the client asked of its services since the last look, of one service.
    std::vector<json::object> asked(const std::string& service) {
        // One look takes the requests of all services, and those of the others are dropped here.
        // Asking for "share" therefore also uses up a pending "review" entry.
        std::vector<json::object> out;
        auto a = ask({{"cmd", "service"}});
        if (auto* list = a.if_contains("asked"); list && list->is_array())
            for (const auto& e : list->get_array())
                if (e.is_object() && e.at("service") == service.c_str()) out.push_back(e.get_object());
        return out;
    }
    /// Game-server messages sent since the last look, of one command.
    std::vector<json::object> sent(const std::string& cmd) {
        // A look takes the messages of both directions and all commands, not just those returned.
        // Calling this and ignoring the result is how tests clear the record before the step they
        // want to measure.
        std::vector<json::object> out;
        auto a = ask({{"cmd", "net"}});
        if (auto* list = a.if_contains("messages"); list && list->is_array())
            for (const auto& m : list->get_array())
                if (m.is_object() && m.at("dir") == "sent" && m.at("cmd") == cmd.c_str())
                    out.push_back(m.get_object());
        return out;
    }

    // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper,
    // not the test that called it.
    void reachLobby() { ASSERT_TRUE(waitScene("LobbyScene", 30)); }
    void reachLobbySignedIn() {
        reachLobby();
        ASSERT_TRUE(waitUntil(kSignedIn, "activeInHierarchy", true, 30)) << "never signed in";
    }
    /// The table list has come (the panels pick their tables from it).
    void waitForTableList() {
        // Polls up to 100 times with 0.05 s between looks, so about five seconds plus the round
        // trips. A list that came before the call still counts, unless an earlier look at the
        // messages, such as sent(), has already taken it.
        for (int i = 0; i < 100; ++i) {
            idle(0.05);
            auto a = ask({{"cmd", "net"}});
            if (auto* list = a.if_contains("messages"); list && list->is_array())
                for (const auto& m : list->get_array())
                    if (m.at("dir") == "received" && m.at("cmd") == "GameListRequest") return;
        }
        ADD_FAILURE() << "no table list";
    }

    /// Ends the program cleanly; everything it wrote to standard error.
    std::string quit() {
        // The order matters: the quit command needs the input still open, the exit code needs the
        // process to have ended, and ended_ must be set before the destructor runs. The answer to
        // quit goes into answers_ too, so answers() is complete afterwards.
        ask({{"cmd", "quit"}});
        process_->closeInput();
        const int rc = process_->wait();
        ended_ = true;
        std::string errors = process_->restOfErrors();
        EXPECT_EQ(rc, 0) << errors;
        return errors;
    }
    const std::string& answers() const { return answers_; }

private:
    // Declared first, so it exists before the constructor builds paths from it and is destroyed
    // after process_.
    TempDir dir_{"ludo-platform"};
    Start start_;
    std::unique_ptr<LudoProcess> process_;
    std::string answers_;
    bool ended_ = false;
};

// Builds a push message whose player count and table id are strings, which lets tests send
// malformed values such as "12abc". A visible one adds a title and body, shown by the dialog as
// "T\nB"; without them the message is data only.
json::object offer(const char* players, const char* id, bool visible) {
    json::object m{{"data", {{"players", players}, {"id", id}}}};
    if (visible) {
        m["title"] = "T";
        m["body"] = "B";
    }
    return m;
}

// The search goes on one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// This folder holds the settings file and is made anew for each test. It is separate from the
// folders of the clients, so several clients can share one settings file.
class PlatformServicesEndToEndTest : public ::testing::Test {
protected:
    TempDir dir_{"ludo-platform"};
};

TEST_F(PlatformServicesEndToEndTest, APushOfferInTheLobbyOpensItsTableAndBadOffersAreIgnored) {
    ServerHarness server(operatorConfig(), true);
    const auto settings = writeSettings(dir_.path(), server);
    Client c({.token = server.seed("offer@e2e.test", "offer-secret", "Offer E2e"), .settings = settings});
    c.reachLobbySignedIn();
    // A fatal failure inside a helper ends just the helper, so the test checks for one here before
    // it goes on.
    ASSERT_FALSE(HasFatalFailure());

    // A visible message: the dialog with "title\nbody"; nothing opens before the player agrees.
    ASSERT_TRUE(isOk(c.inject(offer("4", "12", true))));
    ASSERT_TRUE(c.waitUntil(kDialog + "/popUp/messageText", "text", "T\nB", 5));
    EXPECT_TRUE(c.active(kDialog));
    // Gives a panel that opens too early the time to show up before the next line checks that it
    // is closed.
    c.advance(1.0);
    EXPECT_FALSE(c.active(kPanel));
    ASSERT_TRUE(c.click(kDialog + "/popUp/PositiveButton"));
    EXPECT_TRUE(c.waitUntil(kDialog, "activeInHierarchy", false, 2));
    ASSERT_TRUE(c.waitUntil(kPanel, "activeInHierarchy", true, 5));
    EXPECT_TRUE(c.waitUntil(kPanel + "/popUp/PlayerToggles/4playerToggle", "isOn", true, 20));
    // Table 12 is the only one for 100 coins. The loader of the wait goes once it is shown.
    EXPECT_TRUE(c.waitUntil(kPanel + "/popUp/EntryRow/EntryBox/EntryAmountText", "text", "100", 20));
    EXPECT_TRUE(c.waitUntil("LobbyCanvas/LoaderView", "activeInHierarchy", false, 2));

    // A data-only message from a freshly opened lobby: the panel opens at once on that table.
    ASSERT_TRUE(c.click(kPanel + "/popUp/Close"));
    ASSERT_TRUE(c.waitUntil(kPanel, "activeInHierarchy", false, 5));
    ASSERT_TRUE(isOk(c.inject(offer("4", "12", false))));
    // The panel opens on two players (its own choice), then the offer's count and table follow.
    ASSERT_TRUE(c.waitUntil(kPanel, "activeInHierarchy", true, 5));
    EXPECT_TRUE(c.waitUntil(kPanel + "/popUp/PlayerToggles/2playerToggle", "isOn", true, 5));
    EXPECT_TRUE(c.waitUntil(kPanel + "/popUp/PlayerToggles/4playerToggle", "isOn", true, 20));
    EXPECT_TRUE(c.waitUntil(kPanel + "/popUp/EntryRow/EntryBox/EntryAmountText", "text", "100", 20));
    EXPECT_FALSE(c.active(kDialog));
    // Clears the record, so the single join found below can only come from this click on Play.
    c.sent("JoinRoomRequest");
    ASSERT_TRUE(c.click(kPanel + "/popUp/PlayButton"));
    const auto joins = c.sent("JoinRoomRequest");
    ASSERT_EQ(joins.size(), 1u);
    // The offer carried the id as the text "12"; the join request has to carry it as the number
    // 12.
    EXPECT_EQ(joins[0].at("param").at("GAME_ID"), 12);

    // Offers that name no usable table: one log line each, wherever the player is now.
    const std::vector<json::object> bad{offer("5", "12", true), offer("4", "12abc", false),
                                        offer("4", "-3", true), offer("2", "99999999999", false),
                                        offer("4", "0", true)};
    // In turn: a count of 5 players with a good table id, an id with trailing letters, a negative
    // id, an id beyond the 32-bit range (99999999999 against 2147483647) and an id of zero.
    // Visible and data-only messages are mixed, so both ways in are covered.
    for (const auto& m : bad)
        ASSERT_TRUE(isOk(c.inject(m)));
    c.advance(1.0);
    const std::string log = c.quit();
    // Five bad offers must give exactly five lines, which also shows that the two good offers
    // above were not logged as ignored.
    EXPECT_EQ(count(log, "ignored a push message"), bad.size()) << log;
}

TEST_F(PlatformServicesEndToEndTest, OnTheBoardTheOffersPositiveButtonOnlyHidesIt) {
    ServerHarness server(operatorConfig(), true);
    const auto settings = writeSettings(dir_.path(), server);
    Client c({.token = server.seed("board@e2e.test", "board-secret", "Board E2e"), .settings = settings});
    c.reachLobbySignedIn();
    ASSERT_TRUE(c.click("LobbyCanvas/LobbyView/PlayOnline"));
    ASSERT_TRUE(c.waitUntil(kPanel + "/popUp/PlayerToggles/2playerToggle", "isOn", true, 20));
    c.waitForTableList();
    c.advance(1.5);
    ASSERT_TRUE(c.click(kPanel + "/popUp/PlayButton"));
    // Nobody else joins and bots are off, so the board has to open while the player is still alone
    // at the table.
    ASSERT_TRUE(c.waitScene("Board", 30));

    ASSERT_TRUE(isOk(c.inject(offer("4", "12", true))));
    ASSERT_TRUE(c.waitUntil(kDialog + "/popUp/messageText", "text", "T\nB", 5));
    // Drops the list requests made on the way to the board. A new one would be the sign that an
    // offer was acted on, so the record must still be empty at the end.
    c.sent("GameListRequest");
    ASSERT_TRUE(c.click(kDialog + "/popUp/PositiveButton"));
    EXPECT_TRUE(c.waitUntil(kDialog, "activeInHierarchy", false, 2));
    // A data-only offer on the board is not acted on either.
    ASSERT_TRUE(isOk(c.inject(offer("4", "12", false))));
    // Two seconds of real time let a wrong reaction, such as a request or a scene change, happen
    // before the checks.
    c.idle(2.0);
    EXPECT_EQ(c.scene(), "Board");
    EXPECT_TRUE(c.sent("GameListRequest").empty());
    EXPECT_FALSE(c.active(kDialog));
}

TEST_F(PlatformServicesEndToEndTest, ASignInLinkSignsInASignedOutStartAndItsTokenIsNeverShown) {
    ServerHarness server(operatorConfig(), true);
    const auto settings = writeSettings(dir_.path(), server);
    const std::string token = server.seed("link@e2e.test", "link-secret", "Link E2e");
    // The cuts below rely on this length: substr(1) leaves 63 characters.
    ASSERT_EQ(token.size(), 64u);
    // A real query: another parameter first, the first "ac" counts, the token percent-encoded in part.
    char first[4];
    // Turns the first character into its percent form, for example "a" into "%61": three
    // characters and the closing null fill the buffer exactly. The cast keeps the value from being
    // negative, which would print more digits.
    std::snprintf(first, sizeof first, "%%%02x", static_cast<unsigned char>(token[0]));
    // The name is encoded too ("%61" is "a"), which a mask that matches names as written would miss.
    const std::string link =
        "ludo://open?from=mail&%61c=" + std::string(first) + token.substr(1) + "&ac=ffff";
    Client c({.extra = {"--deep-link", link}, .settings = settings});
    c.reachLobbySignedIn();
    EXPECT_EQ(c.text(kName), "Link E2e");
    // Looking at the link requests also puts what the driver reports about them into answers_, so
    // the search for the token below covers that report.
    const auto links = c.asked("deepLinks");
    ASSERT_FALSE(links.empty());
    const std::string log = c.quit();
    EXPECT_EQ(log.find(token), std::string::npos) << "the token reached the log";
    EXPECT_EQ(c.answers().find(token), std::string::npos) << "the token reached the driver's answers";
    // The link held the first character in encoded form, so a copy of it as written would not
    // contain the whole token. Searching for the other 63 characters finds such a copy as well.
    EXPECT_EQ(log.find(token.substr(1)), std::string::npos);
    EXPECT_EQ(c.answers().find(token.substr(1)), std::string::npos);
}

TEST_F(PlatformServicesEndToEndTest, TokensNotInTheOperatorsFormAreNotStored) {
    ServerHarness server(operatorConfig(), true);
    const auto settings = writeSettings(dir_.path(), server);
    const std::string token = server.seed("form@e2e.test", "form-secret", "Form E2e");
    // The six links: one character too few, one too many, a full token followed by an encoded null
    // byte, 64 letters that are not hex digits, a parameter name that only begins with "ac", and a
    // token in the fragment instead of the query.
    for (const std::string& link :
         {"ludo://open?ac=" + token.substr(0, 63), "ludo://open?ac=" + token + "0",
          "ludo://open?ac=" + token + "%00", "ludo://open?ac=" + std::string(64, 'G'),
          "ludo://open?acx=" + token, "ludo://open#ac=" + token}) {
        // Twenty characters show the form of the link and no more than the first five of the
        // token, so a failure message does not print it whole.
        SCOPED_TRACE(link.substr(0, 20));
        Client c({.extra = {"--deep-link", link}, .settings = settings});
        c.reachLobby();
        c.idle(2.0);
        EXPECT_FALSE(c.active(kSignedIn));
        c.quit();
        // The store is opened only after the client has ended. Its folder still exists, because c
        // lives until the end of this pass of the loop.
        auto store = engine::ProtectedStore::open(c.dataDir());
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->get("ACCESS_TOKEN").has_value());
    }
}

TEST_F(PlatformServicesEndToEndTest, ASecondStartHandsItsLinkToTheRunningGameAndEnds) {
    ServerHarness server(operatorConfig(), true);
    const auto settings = writeSettings(dir_.path(), server);
    const std::string token = server.seed("second@e2e.test", "second-secret", "Second E2e");
    Client running({.settings = settings});
    running.reachLobby();
    running.idle(1.0);
    ASSERT_FALSE(running.active(kSignedIn));

    auto env = running.env();
    // The same data folder and settings as the running game, but no --automation, so this start
    // takes no driver commands and can end by itself.
    const std::vector<std::string> base{"--headless", "--data-dir", running.dataDir().string(), "--config",
                                        settings.string()};
    // Runs a start to its end and returns its exit code and error output. It gets the environment
    // of the running client, so both see the same runtime folder.
    auto with = [&](const std::string& link) {
        auto args = base;
        args.insert(args.end(), {"--deep-link", link});
        return LudoProcess::run(args, "", env);
    };
    // Not a link of this game: refused before anything is handed over.
    const auto foreign = with("https://example.com/open?ac=" + token);
    EXPECT_EQ(foreign.exitCode, 2) << foreign.err;

    const auto second = with("ludo://open?ac=" + token);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.err.find("went to the game already running"), std::string::npos) << second.err;
    EXPECT_EQ(second.err.find(token), std::string::npos);
    EXPECT_TRUE(running.waitUntil(kSignedIn, "activeInHierarchy", true, 20)) << "the link did not sign in";
    EXPECT_EQ(running.text(kName), "Second E2e");

    // Once the game has ended, a start with a link is the game itself and uses the link.
    running.quit();
    // Works in the data folder of the first client, which must therefore stay in scope even though
    // its process has ended. The runtime folder is a new one.
    Client next({.extra = {"--deep-link", "ludo://open?ac=" + token},
                 .settings = settings,
                 .dataDir = running.dataDir()});
    next.reachLobbySignedIn();
}

TEST_F(PlatformServicesEndToEndTest, ALinkForAnotherAccountAsksBeforeSwitching) {
    ServerHarness server(operatorConfig(), true);
    const auto settings = writeSettings(dir_.path(), server);
    const std::string alice = server.seed("alice@e2e.test", "alice-secret", "Alice E2e");
    const std::string bob = server.seed("bob@e2e.test", "bob-secret", "Bob E2e");
    Client c({.token = alice, .settings = settings});
    c.reachLobbySignedIn();
    ASSERT_EQ(c.text(kName), "Alice E2e");
    // Delivers a link to the client while it runs, unlike --deep-link, which is read at the start.
    auto link = [&](const std::string& t) {
        return c.ask({{"cmd", "service"},
                      {"service", "deepLinks"},
                      {"op", "inject"},
                      {"link", "ludo://open?ac=" + t}});
    };

    // The account already signed in: nothing to ask.
    ASSERT_TRUE(isOk(link(alice)));
    c.advance(0.5);
    EXPECT_FALSE(c.active("ConfirmView"));

    ASSERT_TRUE(isOk(link(bob)));
    ASSERT_TRUE(c.waitUntil("ConfirmView", "activeInHierarchy", true, 2));
    EXPECT_EQ(c.text("ConfirmView/popUp/titleText"), "Switch account");
    // The button's name is spelled this way in the scene, and the path has to match it.
    ASSERT_TRUE(c.click("ConfirmView/popUp/NagativeButton"));
    EXPECT_FALSE(c.active("ConfirmView"));
    c.idle(2.0);
    EXPECT_EQ(c.text(kName), "Alice E2e");

    // The same link once more: the earlier refusal must not be remembered, so the question has to
    // appear again.
    ASSERT_TRUE(isOk(link(bob)));
    ASSERT_TRUE(c.waitUntil("ConfirmView", "activeInHierarchy", true, 2));
    ASSERT_TRUE(c.click("ConfirmView/popUp/PositiveButton"));
    EXPECT_TRUE(c.waitUntil(kName, "text", "Bob E2e", 20));
    c.quit();
    auto store = engine::ProtectedStore::open(c.dataDir());
    ASSERT_TRUE(store);
    // The switch must also replace the stored token, or the next start would be Alice again. An
    // absent token becomes an empty string and fails the comparison instead of throwing.
    EXPECT_EQ(store->get("ACCESS_TOKEN").value_or(""), bob);
}

TEST_F(PlatformServicesEndToEndTest, SharingAPrivateTablesCodeSharesTheCodeAndAPictureOfTheScreen) {
    ServerHarness server(operatorConfig(), true);
    const auto settings = writeSettings(dir_.path(), server);
    Client c({.token = server.seed("share@e2e.test", "share-secret", "Share E2e"), .settings = settings});
    c.reachLobbySignedIn();
    ASSERT_TRUE(c.click("LobbyCanvas/LobbyView/PlayWithFriends"));
    c.waitForTableList();
    c.advance(1.5);
    ASSERT_TRUE(
        c.click("LobbyCanvas/PrivateTablePlayerSeclectPanel/popUp/createPrivateTablePanel/CreateButton"));
    ASSERT_TRUE(c.waitUntil("LobbyCanvas/PrivateTableShareView", "activeInHierarchy", true, 20));
    const std::string code = c.text("LobbyCanvas/PrivateTableShareView/CodeBox/createRoomCode");
    ASSERT_FALSE(code.empty());
    // Clears earlier requests, so the one share expected below belongs to this click.
    c.asked("share");
    ASSERT_TRUE(c.click("LobbyCanvas/PrivateTableShareView/Slot1/shareButton"));
    c.advance(0.1);
    const auto shared = c.asked("share");
    ASSERT_EQ(shared.size(), 1u);
    const auto& s = shared[0];
    EXPECT_EQ(s.at("op"), "shareFile");
    EXPECT_EQ(s.at("subject"), "Ludo Quill");
    EXPECT_EQ(json::value_to<std::string>(s.at("text")),
              "Hey I am playing this awesome new game called Ludo Quill, try it and enjoy Please Use "
              "this code \n" +
                  code + "\n For  join  & play game  \n");
    // This is the store_url that writeSettings built from the operator's port, so it shows that
    // the link comes from the settings file.
    EXPECT_EQ(json::value_to<std::string>(s.at("url")),
              "https://127.0.0.1:" + std::to_string(server.apiPort()) + "/store/ludo");
    const std::filesystem::path file(std::string(s.at("file").as_string()));
    EXPECT_EQ(file, c.dataDir() / "cache" / "shared img.png");
    std::ifstream in(file, std::ios::binary);
    // Eight null bytes are what remains if the file is missing or empty, so the comparison with
    // the eight-byte PNG signature fails then too. The signature is given with its length, and
    // binary mode keeps its line-end bytes unchanged.
    std::string magic(8, '\0');
    in.read(magic.data(), 8);
    EXPECT_EQ(magic, std::string("\x89PNG\r\n\x1a\n", 8)) << "no PNG at " << file;
}

TEST_F(PlatformServicesEndToEndTest, ARatingCounterOfThreeAsksForOneReviewAndStartsCountingAgain) {
    // No operator and no token are needed: the client runs signed out on its built-in values.
    Client c({});
    // Before the lobby starts: the splash screen is up for its first 1.7 s.
    ASSERT_TRUE(isOk(c.ask(
        {{"cmd", "prefs"}, {"op", "set"}, {"key", "RatingViewCounter"}, {"type", "float"}, {"value", 3.0}})));
    c.reachLobby();
    c.advance(0.5);
    const auto reviews = c.asked("review");
    // Exactly one request, and the counter read back below must be 0, so the prompt and the reset
    // belong to the same start of the lobby.
    ASSERT_EQ(reviews.size(), 1u);
    EXPECT_EQ(reviews[0].at("op"), "requestReview");
    const auto counter =
        c.ask({{"cmd", "prefs"}, {"op", "get"}, {"key", "RatingViewCounter"}, {"type", "float"}});
    EXPECT_EQ(counter.at("value").to_number<double>(), 0.0);
    EXPECT_TRUE(isOk(c.ask({{"cmd", "service"}, {"service", "review"}, {"op", "answer"}})));
    // The next start of the lobby: no second prompt.
    c.quit();
    // Starts on the saved preferences of the first client, so an empty list here shows that the
    // reset counter outlived the restart.
    Client again({.dataDir = c.dataDir()});
    again.reachLobby();
    again.advance(0.5);
    EXPECT_TRUE(again.asked("review").empty());
}

} // namespace
} // namespace ludo::app::test
