// The wallet screens of the lobby scene as the program builds it, on the real hub against a test
// HTTPS server: add cash opens the payment page in the web view host with the player's cookie, the
// host's navigation and close controls and the back key, and the withdrawal screen's checks, rows,
// request and cancel.
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "engine/services/Services.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "frontend/headless/HeadlessWebViewService.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/ScreenHooks.hpp"
#include "lobby/SelectionColor.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "scenes/LobbyScene.hpp"
#include "session/HubFixture.hpp"
#include "wallet/AddCashPanel.hpp"
#include "wallet/WebViewController.hpp"
#include "wallet/WithdrawListAdapter.hpp"
#include "wallet/WithdrawalView.hpp"

namespace {

using ludo::engine::GameObject;
using ludo::frontend::HeadlessWebViewService;
using ludo::lobby::LobbyView;
using ludo::lobby::SelectionColor;
using ludo::testsupport::RecordedRequest;
using ludo::testsupport::Reply;
using ludo::testsupport::ScriptedPeer;
using ludo::wallet::AddCashPanel;
using ludo::wallet::WebViewController;
using ludo::wallet::WithdrawalView;
using ludo::wallet::WithdrawListAdapter;
using LudoGame::Constants;
namespace json = boost::json;

// Stored before the hub connects, then looked for in the cookie and the request parameters, and
// searched for in addresses and log lines, where it must not appear.
constexpr const char* kToken = "tok-3f9a1c77e2";
constexpr const char* kHost = "LobbyCanvas/WebViewController";
// The pop-up paths end in a slash so that a child's name can be appended directly, whereas kHost
// has none and its users add "/Toolbar/" themselves.
constexpr const char* kCash = "LobbyCanvas/AddCashPanel/popUp/";
constexpr const char* kWithdraw = "LobbyCanvas/WithdrawalView/popUp/";
constexpr const char* kRows = "LobbyCanvas/WithdrawalView/popUp/List/Content/";

// Runs the wallet screens in the real lobby scene, with HTTPS answers set by route and a scripted
// peer on the socket. A test sets its answers first, then taps, then waits for the hub to fall
// idle before it reads the screen or counts requests.
class WalletPanelsTest : public ludo::testsupport::HubFixture {
protected:
    void SetUp() override {
        cashGame_ = true;
        HubFixture::SetUp();
        // The response is static and outlives a test, so it is cleared on both sides of each one.
        SelectionColor::gameListResponse.reset();
        https().route("GET", "/api/v1/ludoquillappsetting", [](const RecordedRequest&) {
            return Reply(200,
                         R"({"status":true,"message":"ok","data":{"id":1,"minVersion":0,"maxVersion":0}})");
        });
        // An empty list is the answer from the start, so a test that sets no rows still gets a
        // well-formed reply.
        listAnswer(json::array{});
        auto& scenes = engine_->scenes();
        scenes.registerScene("LobbyScene", &ludo::scenes::buildLobbyScene);
        // The board scenes get a bare root only, as these tests stay in the lobby.
        for (const char* board : {"Board", "LocalPlayerBoard", "withComputerPlayerBoard"})
            scenes.registerScene(board, [](ludo::engine::Scene& s) { s.createRoot("BoardCanvas"); });
        // The token has to be in the store before connectTo, so that it is there from the first
        // connection on.
        storeToken(kToken);
        ScriptedPeer::Options o;
        o.greet = true;
        o.autoPong = true;
        peer_.emplace(o);
        connectTo(*peer_);
        ASSERT_TRUE(runUntil([&] { return scene() == "LobbyScene" && LobbyView::instance; }));
        // The lobby can be up while start-up requests are still under way. Waiting for idle keeps
        // them from mixing with what a test does next.
        ASSERT_TRUE(runUntil([&] { return hubIdle(); }));
        LudoGame::Application::user = Ludo::model::User{};
        runFrames(3);
    }
    void TearDown() override {
        SelectionColor::gameListResponse.reset();
        LudoGame::Application::user.reset();
        // The base goes down before the peer is destroyed, so the other end of the connection
        // exists until the hub's side is finished.
        HubFixture::TearDown();
        peer_.reset();
    }
    std::string scene() { return engine_->scenes().activeSceneName(); }
    GameObject* find(const std::string& path) { return engine_->find(path); }
    // Clicks through the event system instead of calling a handler, so a control that cannot be
    // clicked fails the test with its path and the reason. The frame afterwards lets the effects
    // of the click show.
    void tap(const std::string& path) {
        auto result = engine_->eventSystem().click(find(path));
        ASSERT_TRUE(result.ok) << path << ": " << result.error;
        runFrames(1);
    }
    // A missing object counts as not shown, so a false result does not tell a hidden row from one
    // that was removed.
    bool shown(const std::string& path) {
        auto* o = find(path);
        return o && o->activeInHierarchy();
    }
    std::string text(const std::string& path) {
        auto* o = find(path);
        auto* t = o ? o->getComponent<ludo::engine::Text>() : nullptr;
        return t ? t->text : std::string("<none>");
    }
    // Runs frames until the given time has passed by the fixture's clock, for pop-ups that need
    // time to open or close.
    void settle(double seconds = 0.6) {
        const double until = now() + seconds;
        while (now() < until)
            frame();
    }
    // The cast is to a reference, so a different web view service throws std::bad_cast at once.
    static HeadlessWebViewService& web() {
        return dynamic_cast<HeadlessWebViewService&>(*ludo::engine::Services::instance().webView);
    }
    void back() {
        engine_->pressBack();
        runFrames(1);
    }
    static void listAnswer(json::array rows) {
        const std::string body =
            json::serialize(json::object{{"status", true}, {"message", ""}, {"data", std::move(rows)}});
        // The handler runs long after this function has returned, so it holds its own copy of the
        // body. Calling listAnswer again changes what later list requests get.
        https().route("POST", "/api/v1/withdraw-req-list",
                      [body](const RecordedRequest&) { return Reply(200, body); });
    }
    static json::object row(int id, double amount, const char* status, const char* at) {
        return {{"id", id}, {"amount", amount}, {"status", status}, {"createdAt", at}, {"remark", ""}};
    }
    // Counts by path alone over everything the server has recorded, so a test that wants to see a
    // new request takes the count beforehand and compares.
    std::size_t posts(const std::string& path) {
        std::size_t n = 0;
        for (const auto& r : https().requests())
            if (r.path == path) ++n;
        return n;
    }
    // Waits up to ten seconds for the pop-up, reads it, closes it and lets it settle. Closing
    // matters: a pop-up left open would satisfy the next call at once with the old text. If none
    // comes, the returned "<no message>" makes the caller's comparison fail.
    std::string message() {
        if (!runUntil([&] { return shown("LobbyCanvas/MessageView"); }, std::chrono::seconds(10)))
            return "<no message>";
        std::string m = text("LobbyCanvas/MessageView/popUp/message");
        tap("LobbyCanvas/MessageView/popUp/Close");
        settle(0.4);
        return m;
    }
    void openWithdrawals() {
        ludo::lobby::ScreenHooks::run(ludo::lobby::ScreenHook::WithdrawViewShow);
        // Idle alone could be true before the request has even started, so a recorded request is
        // asked for as well. The count stays above zero afterwards, so this wait suits the first
        // opening in a test only.
        ASSERT_TRUE(runUntil([&] { return hubIdle() && posts("/api/v1/withdraw-req-list") > 0; }));
        runFrames(2);
        settle(0.5);
    }

    std::optional<ScriptedPeer> peer_;
};

// Follows one tap on an amount to the request that the web view service receives, and checks its
// address, cookie, caught schemes and frame.
TEST_F(WalletPanelsTest, AnAmountOpensItsPaymentPageWithTheTokenCookieForTheApiHostOnly) {
    tap("LobbyCanvas/LobbyView/TopBar/Balance/AddCash");
    settle();
    ASSERT_TRUE(shown("LobbyCanvas/AddCashPanel"));
    tap(std::string(kCash) + "amount250");
    ASSERT_EQ(web().opened.size(), 1u);
    const auto& req = web().opened.back();
    EXPECT_EQ(req.url, Constants::SiteUrl::BASE_URL() + "payment/cashfree/250");
    ASSERT_EQ(req.cookies.size(), 1u);
    // The cookie is bound to the API's base address and not to the payment page's longer one.
    EXPECT_EQ(req.cookies[0].address, Constants::SiteUrl::BASE_URL());
    EXPECT_EQ(req.cookies[0].cookie, std::string("ua=") + kToken);
    EXPECT_TRUE(req.cookies[0].httpOnly);
    EXPECT_TRUE(req.cookies[0].secure) << "the test operator is https";
    EXPECT_EQ(req.url.find(kToken), std::string::npos) << "the token never goes into an address";
    EXPECT_EQ(req.caughtSchemes, (std::vector<std::string>{"add-cash-success", "add-cash-failed"}));
    // The page covers the host's area below its toolbar.
    EXPECT_FLOAT_EQ(req.frame.x, 0);
    // The toolbar takes the first 200 pixels: 200 + 1720 = 1920, the full height of the canvas.
    EXPECT_FLOAT_EQ(req.frame.y, 200);
    EXPECT_FLOAT_EQ(req.frame.width, 1080);
    EXPECT_FLOAT_EQ(req.frame.height, 1720);
    EXPECT_TRUE(shown(kHost));
    EXPECT_TRUE(shown("LobbyCanvas/AddCashPanel")) << "the panel stays behind the page";
    // The token must not leak into the log either, so every line written up to here is searched.
    for (const auto& line : logLines())
        EXPECT_EQ(line.text.find(kToken), std::string::npos) << line.text;

    // Without a stored token the cookie is empty, and the page decides.
    ludo::engine::ProtectedStore::instance().remove(Constants::PKeys::ACCESS_TOKEN);
    // This tap works with the first page still open, as the panel stays active behind it, and the
    // new request is then the last in opened.
    tap(std::string(kCash) + "amount100");
    EXPECT_EQ(web().opened.back().cookies[0].cookie, "ua=");
    EXPECT_EQ(web().opened.back().url, Constants::SiteUrl::BASE_URL() + "payment/cashfree/100");
}

TEST_F(WalletPanelsTest, AmountsAndCookieFlagsTakeTheirPlainForms) {
    // Whole amounts carry no decimals, so 100.0 gives "100", while 99.5 and 250.25 keep just the
    // digits they need.
    for (auto [amount, tail] : std::vector<std::pair<double, const char*>>{
             {100, "100"}, {100.0, "100"}, {99.5, "99.5"}, {250, "250"}, {250.25, "250.25"}, {1000, "1000"}})
        EXPECT_EQ(AddCashPanel::addCashUrl("https://x/api/", amount),
                  std::string("https://x/api/payment/cashfree/") + tail);
    struct Case {
        const char* base;
        bool secure;
    };
    for (const Case& c : std::vector<Case>{{"https://api.ludo.example/", true},
                                           {"https://127.0.0.1:8443/api/", true},
                                           {"http://127.0.0.1:8080/api/", false},
                                           {"http://127.8.9.1/", false},
                                           {"http://localhost:8080/", false},
                                           {"http://[::1]:8080/", false},
                                           {"http://api.ludo.example/", true},
                                           {"http://127.0.0.1.evil.example/", true}}) {
        const auto cookie = WebViewController::tokenCookie(c.base, "t");
        EXPECT_EQ(cookie.secure, c.secure) << c.base;
        EXPECT_TRUE(cookie.httpOnly) << c.base;
        EXPECT_EQ(cookie.address, c.base);
    }
}

TEST_F(WalletPanelsTest, TheHostNavigatesClosesAndReplacesPagesAndCaughtSchemesOnlyLog) {
    auto* host = WebViewController::instance;
    ASSERT_NE(host, nullptr);
    // An empty address must leave the host hidden too, or the player would face a toolbar with no
    // page.
    host->load("");
    EXPECT_TRUE(web().opened.empty()) << "an empty address opens nothing";
    EXPECT_FALSE(shown(kHost));

    host->load(Constants::SiteUrl::BASE_URL() + "payment/cashfree/250");
    ASSERT_TRUE(web().isOpen());
    // A caught success neither closes nor leaves the page.
    EXPECT_EQ(web().navigate("add-cash-success://paid?amount=250"),
              HeadlessWebViewService::Navigation::Caught);
    runFrames(2);
    EXPECT_TRUE(web().isOpen());
    EXPECT_TRUE(shown(kHost));
    EXPECT_EQ(web().currentUrl(), Constants::SiteUrl::BASE_URL() + "payment/cashfree/250");
    // The log line is the only trace a caught scheme leaves: the page stays open at the same
    // address.
    EXPECT_TRUE(logMentions("OnMessageReceived=>add-cash-success://paid?amount=250"));

    // Back on a later page goes back; on the first page it closes.
    web().navigate(Constants::SiteUrl::BASE_URL() + "payment/cashfree/250/pay");
    // The history now holds two pages. Back leads to the first, forward to the second, reload
    // stays there, and of the two backs that follow one returns to the first and the other closes
    // the host.
    tap(std::string(kHost) + "/Toolbar/backButton");
    EXPECT_TRUE(web().isOpen());
    EXPECT_EQ(web().currentUrl(), Constants::SiteUrl::BASE_URL() + "payment/cashfree/250");
    tap(std::string(kHost) + "/Toolbar/forwardButton");
    EXPECT_EQ(web().currentUrl(), Constants::SiteUrl::BASE_URL() + "payment/cashfree/250/pay");
    tap(std::string(kHost) + "/Toolbar/reloadButton");
    EXPECT_EQ(web().reloads, 1);
    tap(std::string(kHost) + "/Toolbar/backButton");
    tap(std::string(kHost) + "/Toolbar/backButton");
    EXPECT_FALSE(web().isOpen());
    EXPECT_FALSE(shown(kHost));
    EXPECT_TRUE(logMentions("OnShouldClose"));

    // A second load replaces the open page; Home closes at once.
    host->load("https://one.example/");
    host->load("https://two.example/");
    // One page from the start of the test and two here make three. Navigation, history steps and
    // the reload open no new one.
    EXPECT_EQ(web().opened.size(), 3u);
    EXPECT_EQ(web().currentUrl(), "https://two.example/");
    tap(std::string(kHost) + "/Toolbar/homeButton");
    EXPECT_FALSE(web().isOpen());
    EXPECT_FALSE(shown(kHost));
    EXPECT_TRUE(logMentions("Force close"));
    // The page's own close request (its back key with nothing behind it) closes the host too.
    host->load("https://three.example/");
    // Raised directly, as the service would do it, to show that the host listens to the page and
    // not only to its own toolbar.
    web().closeRequestedEvent.raise();
    EXPECT_FALSE(web().isOpen());
    EXPECT_FALSE(shown(kHost));
}

// The back key has two possible takers, the open page and the lobby. One press must reach only one
// of them, even when that press closes the page.
TEST_F(WalletPanelsTest, WhileAPageIsOpenTheBackKeyIsItsAndNeverOpensTheLobbysExitPanel) {
    WebViewController::instance->load("https://pages.example/first");
    web().navigate("https://pages.example/second");
    back();
    EXPECT_TRUE(web().isOpen());
    EXPECT_EQ(web().currentUrl(), "https://pages.example/first");
    EXPECT_FALSE(shown("LobbyCanvas/exitPanel"));
    back();
    EXPECT_FALSE(web().isOpen()) << "nothing behind the first page: the key closes it";
    EXPECT_FALSE(shown("LobbyCanvas/exitPanel")) << "the same press does not reach the lobby";
    // These frames separate the closing press from the next one, so the exit panel can only come
    // from the new press.
    runFrames(2);
    back();
    EXPECT_TRUE(shown("LobbyCanvas/exitPanel")) << "with the page gone the lobby has the key again";
}

TEST_F(WalletPanelsTest, AmountsAreReadStrictlyAndDatesShowInLocalTwelveHourForm) {
    struct Amount {
        const char* text;
        std::optional<double> value;
    };
    // Blanks around the number are dropped, then only digits with at most one dot and two decimals
    // are read. "200." and ".5" pass because a digit stands on one side of the dot, and "." alone
    // does not. Signs, exponents, inner blanks and non-ASCII bytes give no value, which differs
    // from "0", which reads as 0.
    for (const Amount& a : std::vector<Amount>{{"200", 200},
                                               {" 250.5 ", 250.5},
                                               {"199.99", 199.99},
                                               {"200.", 200},
                                               {".5", 0.5},
                                               {"0", 0},
                                               {"200abc", std::nullopt},
                                               {"200.123", std::nullopt},
                                               {"2.0.0", std::nullopt},
                                               {"-200", std::nullopt},
                                               {"+200", std::nullopt},
                                               {"1e3", std::nullopt},
                                               {"2 00", std::nullopt},
                                               {"", std::nullopt},
                                               {".", std::nullopt},
                                               {"inf", std::nullopt},
                                               {"\xd9\xa2\xd9\xa0\xd9\xa0", std::nullopt}}) {
        EXPECT_EQ(WithdrawalView::parseAmount(a.text), a.value) << '"' << a.text << '"';
    }

    const char* saved = std::getenv("TZ");
    // The text is copied before the loop because setenv may invalidate what getenv returned.
    // Afterwards saved only tells whether the variable was set at all.
    const std::string old = saved ? saved : "";
    struct Date {
        const char* tz;
        const char* createdAt;
        const char* shown;
    };
    // The hour after midnight shows as 00 AM, noon as 12 PM and 13 as 01 PM. A POSIX TZ offset
    // counts westward, so IST-5:30 lies east of UTC: 19:00Z + 5:30 is 00:30 on the next day, and
    // 12:05+05:30 is 06:35Z and shows as 12:05 again. EST5 takes 03:00Z back to 22:00 the day
    // before. Text that is no valid date, such as month 13 or one with a tail, is shown unchanged.
    for (const Date& d : std::vector<Date>{
             {"UTC0", "2026-03-05T00:05:00Z", "05.03.2026 00:05 AM"},
             {"UTC0", "2026-03-05T00:30:00", "05.03.2026 00:30 AM"},
             {"UTC0", "2026-03-05T12:00:00Z", "05.03.2026 12:00 PM"},
             {"UTC0", "2026-03-05T12:05:00.250Z", "05.03.2026 12:05 PM"},
             {"UTC0", "2026-03-05T13:05:00Z", "05.03.2026 01:05 PM"},
             {"UTC0", "2026-03-05 23:59:59", "05.03.2026 11:59 PM"},
             // UTC shown in the player's local time, across the date line.
             {"IST-5:30", "2026-03-05T19:00:00Z", "06.03.2026 00:30 AM"},
             {"IST-5:30", "2026-03-05T06:35:00Z", "05.03.2026 12:05 PM"},
             {"IST-5:30", "2026-03-05T12:05:00+05:30", "05.03.2026 12:05 PM"},
             {"EST5", "2026-03-05T03:00:00Z", "04.03.2026 10:00 PM"},
             {"UTC0", "yesterday", "yesterday"},
             {"UTC0", "2026-13-05T10:00:00Z", "2026-13-05T10:00:00Z"},
             {"UTC0", "2026-03-05T10:00:00Zjunk", "2026-03-05T10:00:00Zjunk"},
         }) {
        setenv("TZ", d.tz, 1);
        // Changing the variable is not enough by itself, as tzset is what makes the C library take
        // up the new zone.
        tzset();
        EXPECT_EQ(WithdrawListAdapter::dateText(d.createdAt), d.shown) << d.tz << " " << d.createdAt;
    }
    // An unset TZ and an empty one mean different zones to the C library, so the variable is
    // removed again if it was not there before.
    if (saved)
        setenv("TZ", old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    // Of the states checked here only "ListCreated" is given another wording, and the others pass
    // through as the server sent them.
    EXPECT_EQ(WithdrawListAdapter::statusText("ListCreated"), "Processing");
    EXPECT_EQ(WithdrawListAdapter::statusText("Pending"), "Pending");
    EXPECT_EQ(WithdrawListAdapter::statusText("Rejected"), "Rejected");
}

TEST_F(WalletPanelsTest, RowsShowStatusDateAndACancelButtonForPendingOnlyAndCancelAsksFirst) {
    // The expected dates below are written in UTC, so the zone is fixed before the rows are built.
    setenv("TZ", "UTC0", 1);
    tzset();
    // Set before the screen opens, because opening it sends the list request.
    listAnswer(json::array{row(7, 250, "Pending", "2026-03-05T13:05:00Z"),
                           row(6, 300.5, "ListCreated", "2026-03-04T00:05:00Z"),
                           row(5, 200, "Approved", "2026-03-03T12:00:00Z")});
    openWithdrawals();
    ASSERT_TRUE(shown("LobbyCanvas/WithdrawalView"));
    const RecordedRequest list = https().lastRequest("/api/v1/withdraw-req-list");
    EXPECT_EQ(list.param("token"), kToken);
    EXPECT_EQ(list.param("p"), "0");
    EXPECT_EQ(list.param("n"), "20");
    struct Row {
        const char* amount;
        const char* status;
        const char* date;
        bool cancel;
    };
    // Rows keep the order of the answer. The second one shows that "Processing" offers no cancel
    // button, so the button depends on "Pending" and not on the request being unfinished.
    const std::vector<Row> rows{{"250", "Pending", "05.03.2026 01:05 PM", true},
                                {"300.5", "Processing", "04.03.2026 00:05 AM", false},
                                {"200", "Approved", "03.03.2026 12:00 PM", false}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string r = kRows + std::string("Row") + std::to_string(i) + "/";
        EXPECT_EQ(text(r + "Amount"), rows[i].amount) << i;
        EXPECT_EQ(text(r + "Status"), rows[i].status) << i;
        EXPECT_EQ(text(r + "Date"), rows[i].date) << i;
        EXPECT_EQ(shown(r + "Action/cancelButton"), rows[i].cancel) << i;
    }

    // Cancel asks; "No" sends nothing; "Yes" cancels that request and lists again.
    https().route("POST", "/api/v1/cancel-withdraw-req", [](const RecordedRequest&) {
        return Reply(200, R"({"status":true,"message":"Withdrawal cancelled"})");
    });
    tap(std::string(kRows) + "Row0/Action/cancelButton");
    // The confirm pop-up is found at the scene's root and not under LobbyCanvas, unlike the
    // message pop-up.
    ASSERT_TRUE(shown("ConfirmView"));
    EXPECT_EQ(text("ConfirmView/popUp/messageText"), "Do you want to cancel this request?");
    EXPECT_EQ(text("ConfirmView/popUp/titleText"), "");
    tap("ConfirmView/popUp/NagativeButton");
    EXPECT_FALSE(shown("ConfirmView"));
    // The cancel route is already answered at this point, so the zero shows that "No" sent
    // nothing.
    EXPECT_EQ(posts("/api/v1/cancel-withdraw-req"), 0u);

    // The new list must be ready before "Yes" is tapped, since a successful cancel asks for the
    // list by itself.
    listAnswer(json::array{row(7, 250, "Cancelled", "2026-03-05T13:05:00Z")});
    // Taken before the tap because message() runs frames, and the new list request may already
    // have been made by the time it returns.
    const std::size_t lists = posts("/api/v1/withdraw-req-list");
    tap(std::string(kRows) + "Row0/Action/cancelButton");
    tap("ConfirmView/popUp/PositiveButton");
    EXPECT_FALSE(shown("ConfirmView"));
    EXPECT_EQ(message(), "Withdrawal cancelled");
    const RecordedRequest cancel = https().lastRequest("/api/v1/cancel-withdraw-req");
    // Row0 holds the request with id 7, so the id sent comes from the row's data and not from its
    // position.
    EXPECT_EQ(cancel.param("id"), "7");
    EXPECT_EQ(cancel.param("token"), kToken);
    ASSERT_TRUE(runUntil([&] { return posts("/api/v1/withdraw-req-list") > lists && hubIdle(); }));
    runFrames(2);
    EXPECT_EQ(text(std::string(kRows) + "Row0/Status"), "Cancelled");
    EXPECT_FALSE(shown(std::string(kRows) + "Row0/Action/cancelButton"));
    // The list went from three rows to one, so rows left from the longer list must not stay on
    // show.
    EXPECT_FALSE(shown(std::string(kRows) + "Row1")) << "one request now";

    // An empty list empties the rows.
    listAnswer(json::array{});
    // Called directly to list again without another cancel. The answer is now empty, and Row0 must
    // go too.
    WithdrawalView::instance->getWithdrawRequest();
    ASSERT_TRUE(runUntil([&] { return hubIdle(); }));
    runFrames(2);
    EXPECT_FALSE(shown(std::string(kRows) + "Row0"));
    unsetenv("TZ");
    tzset();
}

TEST_F(WalletPanelsTest, ARequestIsCheckedThenSentTrimmedAndTheFieldEmptiesWhateverTheAnswer) {
    openWithdrawals();
    // The same field is used for the whole test, as the screen stays open throughout.
    auto* field = find(std::string(kWithdraw) + "amountIF")->getComponent<ludo::engine::InputField>();
    struct Refused {
        const char* typed;
        const char* message;
    };
    // The first check refuses what cannot be read as an amount, and zero with it. Only then is the
    // minimum looked at: 199.99 reads well but falls just short of 200, and "  150 " is trimmed to
    // 150 before it is compared.
    for (const Refused& r : std::vector<Refused>{{"", "Please enter amount!"},
                                                 {"0", "Please enter amount!"},
                                                 {"200abc", "Please enter amount!"},
                                                 {"-300", "Please enter amount!"},
                                                 {"250.505", "Please enter amount!"},
                                                 {"199.99", "Please enter minimum \u20b9200!"},
                                                 {"  150 ", "Please enter minimum \u20b9200!"}}) {
        field->setText(r.typed);
        tap(std::string(kWithdraw) + "requestButton");
        // Reading the message also closes it, so the request button is free for the next round.
        EXPECT_EQ(message(), r.message) << '"' << r.typed << '"';
    }
    EXPECT_EQ(posts("/api/v1/make-withdraw-req"), 0u) << "nothing refused here is sent";

    // Here the screen's own checks pass and the server refuses, which must look the same to the
    // player: a message and an empty field.
    https().route("POST", "/api/v1/make-withdraw-req", [](const RecordedRequest&) {
        return Reply(200, R"({"status":false,"message":"Your balance is too low"})");
    });
    field->setText(" 200 ");
    const std::size_t lists = posts("/api/v1/withdraw-req-list");
    tap(std::string(kWithdraw) + "requestButton");
    EXPECT_EQ(message(), "Your balance is too low");
    // The typed " 200 " goes out without its blanks.
    EXPECT_EQ(https().lastRequest("/api/v1/make-withdraw-req").param("amount"), "200");
    EXPECT_EQ(field->text(), "") << "emptied on a refusal too";
    EXPECT_EQ(posts("/api/v1/withdraw-req-list"), lists) << "a refusal lists nothing";

    https().route("POST", "/api/v1/make-withdraw-req", [](const RecordedRequest&) {
        return Reply(200, R"({"status":true,"message":"Withdrawal requested"})");
    });
    // A successful request asks for the list again, so the list with the new row is put in place
    // first.
    listAnswer(json::array{row(9, 200, "Pending", "2026-03-05T13:05:00Z")});
    field->setText("200");
    tap(std::string(kWithdraw) + "requestButton");
    EXPECT_EQ(message(), "Withdrawal requested");
    // lists still holds the count from before the refusal. It was unchanged after that, so any
    // rise now belongs to this request.
    ASSERT_TRUE(runUntil([&] { return posts("/api/v1/withdraw-req-list") > lists && hubIdle(); }));
    runFrames(2);
    EXPECT_EQ(text(std::string(kRows) + "Row0/Status"), "Pending");
    // The new row is pending, so it can be cancelled straight away.
    EXPECT_TRUE(shown(std::string(kRows) + "Row0/Action/cancelButton"));
}

} // namespace
