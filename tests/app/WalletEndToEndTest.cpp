// The wallet end to end: the real `ludo` process on the headless backend, driven over its automation
// driver, against the reference operator in the real-money edition. Add cash opens the operator's
// payment page with the player's cookie, the page's Pay credits the account and the lobby's balance
// rises; withdrawals are checked, requested, cancelled and moved on by the operator.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <httplib.h>

#include "DriverClient.hpp"
#include "OperatorSettings.hpp"
#include "TempDir.hpp"
#include "server/ServerHarness.hpp"
#include "support/PrivateDisplay.hpp"
#include "support/ShellOutput.hpp"

namespace ludo::app::test {
namespace {

namespace json = boost::json;
using server::testing::ServerHarness;

constexpr const char* kName = "LobbyCanvas/LobbyView/TopBar/fullName";
constexpr const char* kChips = "LobbyCanvas/LobbyView/TopBar/Balance/chips";
constexpr const char* kMessage = "LobbyCanvas/MessageView/popUp/message";
constexpr const char* kHost = "LobbyCanvas/WebViewController";
// This prefix and the next end in a slash so that a control's name can be appended. Row0 is the
// top row of the list, where the test expects the newest request.
constexpr const char* kWithdraw = "LobbyCanvas/WithdrawalView/popUp/";
constexpr const char* kRow0 = "LobbyCanvas/WithdrawalView/popUp/List/Content/Row0/";

// A client that is asked to quit when the test is done with it.
class Driver : public DriverClient {
public:
    Driver(const std::filesystem::path& settings, const std::filesystem::path& data, bool window = false)
        : DriverClient(settings, data, {.window = window, .env = {}}) {}
    ~Driver() {
        if (running()) {
            ask({{"cmd", "quit"}});
            process().wait();
        }
    }
    json::object page() { return ask({{"cmd", "service"}, {"service", "webView"}, {"op", "page"}}); }
};

class WalletEndToEndTest : public ::testing::Test {
protected:
    // The order counts: the server must run before its settings are written, and the settings must
    // be switched to real money before a client reads them. The seeded account's database id is
    // kept for the checks that go past the client.
    void SetUp() override {
        auto c = server::testing::fastConfig();
        c.bots = false;
        server_ = std::make_unique<ServerHarness>(c, true);
        const auto path = writeSettings(dir_.path(), *server_);
        // The real-money edition.
        std::ifstream in(path);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The file is closed before the same path is opened again for writing.
        in.close();
        const auto at = text.find("cash_game = false");
        // Without this check a changed settings template would make replace() throw on npos, with
        // a less helpful message.
        ASSERT_NE(at, std::string::npos);
        // 17 is the length of "cash_game = false", so exactly the old setting is replaced.
        text.replace(at, 17, "cash_game = true");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a client can start.
        std::ofstream(path) << text;
        settings_ = path;
        server_->seed(kEmail, "cash-pass-1", "Meera Das");
        accountId_ = server_->db().accountByUserName(kEmail)->id;
    }
    /// A client signed in through the login panel, in the lobby with the seeded balance of 100.
    std::unique_ptr<Driver> signedInClient(bool window = false) {
        auto d = std::make_unique<Driver>(settings_, dir_.path() / "client", window);
        // The steps follow what a player can do: the lobby scene must be loaded and the online
        // mark visible before Play Online is pressed, and the login panel must show before
        // anything is typed into it.
        EXPECT_TRUE(isOk(d->ask(
            {{"cmd", "waitUntil"}, {"property", "scene"}, {"equals", "LobbyScene"}, {"timeout", 30}})));
        EXPECT_TRUE(d->waitShown("LobbyCanvas/LobbyView/TopBar/onlineindigator", true, 10));
        d->advance(2);
        EXPECT_TRUE(d->click("LobbyCanvas/LobbyView/PlayOnline"));
        EXPECT_TRUE(d->waitShown("LobbyCanvas/logInPanel", true, 5));
        d->advance(0.5);
        EXPECT_TRUE(d->type("LobbyCanvas/logInPanel/userName", kEmail));
        EXPECT_TRUE(d->type("LobbyCanvas/logInPanel/password", "cash-pass-1"));
        EXPECT_TRUE(d->click("LobbyCanvas/logInPanel/logInButton"));
        // The name label turns into the seeded full name only after the server accepted the login.
        // On failure the dialog's text is printed, since a refusal would be shown there.
        EXPECT_TRUE(d->waitText(kName, "Meera Das", 20)) << d->text(kMessage);
        EXPECT_FALSE(d->text(kChips).empty());
        d->advance(1);
        return d;
    }
    // An HTTPS client with which the test plays the web view. It trusts the harness's certificate
    // file and keeps verification on.
    std::unique_ptr<httplib::SSLClient> page() {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", server_->apiPort());
        c->set_ca_cert_path(server_->tls().certFile().string().c_str());
        c->enable_server_certificate_verification(true);
        c->set_read_timeout(20);
        return c;
    }
    // Goes through the settings dialog as a player would. A failed ASSERT leaves this helper only,
    // not the calling test, so the caller's next check runs regardless.
    void openWithdrawals(Driver& d) {
        ASSERT_TRUE(d.click("LobbyCanvas/LobbyView/TopBar/Settings"));
        d.advance(0.6);
        ASSERT_TRUE(d.click("LobbyCanvas/SettingView/popUp/withdrawalButton"));
        ASSERT_TRUE(d.waitShown("LobbyCanvas/WithdrawalView", true, 5));
        d.advance(0.6);
    }
    // Only types and presses; the outcome is left to the caller, so the same helper serves
    // accepted and refused amounts.
    void request(Driver& d, const std::string& amount) {
        ASSERT_TRUE(d.type(std::string(kWithdraw) + "amountIF", amount));
        ASSERT_TRUE(d.click(std::string(kWithdraw) + "requestButton"));
    }

    static constexpr const char* kEmail = "meera@example.com";
    TempDir dir_{"ludo-wallet-e2e"};
    std::unique_ptr<ServerHarness> server_;
    std::filesystem::path settings_;
    std::int64_t accountId_ = 0;
};

TEST_F(WalletEndToEndTest, AddCashOpensThePaymentPageWithTheCookiePayRaisesTheBalanceAndBackCloses) {
    auto ludo = signedInClient();
    ASSERT_TRUE(ludo->click("LobbyCanvas/LobbyView/TopBar/Balance/AddCash"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/AddCashPanel", true, 5));
    ludo->advance(0.5);
    ASSERT_TRUE(ludo->click("LobbyCanvas/AddCashPanel/popUp/amount250"));

    // On the headless backend no page is drawn, so the driver is asked what the web view was told
    // to open and with which cookies.
    const json::object p = ludo->page();
    ASSERT_TRUE(isOk(p)) << ludo->lastLine;
    EXPECT_EQ(p.at("open"), true);
    const std::string url(p.at("url").as_string());
    const std::string base = "https://127.0.0.1:" + std::to_string(server_->apiPort()) + "/api/";
    EXPECT_EQ(url, base + "payment/cashfree/250");
    ASSERT_EQ(p.at("cookies").as_array().size(), 1u);
    const json::object& cookie = p.at("cookies").as_array()[0].as_object();
    // The cookie is set for the API's base address, not for the payment page alone.
    EXPECT_EQ(cookie.at("address"), json::value(base));
    EXPECT_EQ(cookie.at("name"), "ua");
    // The driver only says whether the cookie equals the stored token and does not print its
    // value; the searches below rely on that.
    EXPECT_EQ(cookie.at("matchesStoredToken"), true);
    EXPECT_EQ(cookie.at("secure"), true);
    EXPECT_EQ(cookie.at("httpOnly"), true);
    // The real token comes from the database, so the test can look for it in the driver's output
    // and later send it as the cookie.
    const std::string token = server_->db().currentToken(accountId_);
    // lastLine still holds the answer to the page command here, as nothing has been asked since.
    EXPECT_EQ(ludo->lastLine.find(token), std::string::npos) << "the driver never shows the token";
    const json::object listed = ludo->ask({{"cmd", "service"}});
    EXPECT_EQ(ludo->lastLine.find(token), std::string::npos);
    // The service listing does mention the cookie, but with its value masked. Finding the mask
    // shows that the search for the token was made in a line that would have contained it.
    EXPECT_NE(ludo->lastLine.find("ua=***"), std::string::npos) << ludo->lastLine;
    EXPECT_TRUE(ludo->shown(kHost));

    // What the page does in the player's web view: load with the cookie, press Pay.
    auto web = page();
    const httplib::Headers withCookie{{"Cookie", "ua=" + token}};
    auto shownPage = web->Get("/api/payment/cashfree/250", withCookie);
    ASSERT_TRUE(shownPage);
    ASSERT_EQ(shownPage->status, 200);
    ASSERT_NE(shownPage->body.find("id=\"pay\""), std::string::npos);
    // The amount is part of the path, so the body is empty; the cookie alone tells the operator
    // whose account to credit.
    auto paid =
        web->Post("/api/payment/cashfree/250/pay", withCookie, "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(paid);
    ASSERT_EQ(paid->status, 200);
    ASSERT_NE(paid->body.find("add-cash-success://paid?amount=250"), std::string::npos);

    // The page goes on to the success address: caught, the page stays, the balance rises by the push.
    const json::object caught = ludo->ask({{"cmd", "service"},
                                           {"service", "webView"},
                                           {"op", "inject"},
                                           {"address", "add-cash-success://paid?amount=250"}});
    ASSERT_TRUE(isOk(caught)) << ludo->lastLine;
    // The success address has a scheme of its own that the game intercepts: the navigation is
    // reported as caught and the current address remains the payment page.
    EXPECT_EQ(caught.at("navigation"), "caught");
    EXPECT_EQ(caught.at("current"), json::value(base + "payment/cashfree/250"));
    // The seeded 100 plus the 250 paid. The client did not ask for the new balance; the payment
    // was made by the test over its own connection.
    EXPECT_TRUE(ludo->waitText(kChips, "350", 20)) << ludo->text(kChips);
    // The account keeps deposits in a field of their own, hence 250 here while the lobby shows
    // 350.
    EXPECT_DOUBLE_EQ(server_->db().accountById(accountId_)->depositeAmount, 250);
    EXPECT_EQ(ludo->page().at("open"), true) << "a caught success neither closes nor leaves";
    EXPECT_TRUE(ludo->shown(kHost));

    // Back: the page closes, and the lobby's exit panel stays shut.
    ASSERT_TRUE(isOk(ludo->ask({{"cmd", "key"}, {"name", "back"}})));
    ludo->advance(0.2);
    EXPECT_EQ(ludo->page().at("open"), false);
    EXPECT_FALSE(ludo->shown(kHost));
    EXPECT_FALSE(ludo->shown("LobbyCanvas/exitPanel"));
    EXPECT_TRUE(ludo->shown("LobbyCanvas/AddCashPanel")) << "the panel stays as it was";
}

TEST_F(WalletEndToEndTest, WithdrawalsAreCheckedRequestedCancelledAndMovedOnByTheOperator) {
    // The seeded 100 and this 400 give the 500 from which the amounts below are taken.
    ASSERT_TRUE(server_->db().addDeposit(accountId_, 400)); // 500 in all, before the client starts
    auto ludo = signedInClient();
    ASSERT_TRUE(ludo->waitText(kChips, "500", 10)) << ludo->text(kChips);
    openWithdrawals(*ludo);
    EXPECT_FALSE(ludo->shown(std::string(kRow0))) << "no requests yet";

    // One hundredth below the limit of 200, so the minimum is tested right at its edge; the
    // request for exactly 200 further down is accepted.
    request(*ludo, "199.99");
    EXPECT_EQ(ludo->nextMessage(), "Please enter minimum \u20b9200!");
    // Reading only the leading digits would give a valid 200, so this shows that the text as a
    // whole must be a number.
    request(*ludo, "200abc");
    EXPECT_EQ(ludo->nextMessage(), "Please enter amount!");
    // The database has no row after the two refused amounts, so neither of them became a request
    // at the operator.
    EXPECT_TRUE(server_->db().withdrawals(accountId_).empty()) << "nothing was sent";

    request(*ludo, "200");
    EXPECT_EQ(ludo->nextMessage(), "Withdrawal requested");
    ASSERT_TRUE(ludo->waitText(std::string(kRow0) + "Status", "Pending", 20));
    EXPECT_EQ(ludo->text(std::string(kRow0) + "Amount"), "200");
    EXPECT_TRUE(ludo->shown(std::string(kRow0) + "Action/cancelButton"));
    // The amount leaves the balance as soon as it is requested, not when it is paid out: 500 - 200
    // = 300.
    EXPECT_TRUE(ludo->waitText(kChips, "300", 20));

    // Cancelling takes two steps: the row's button opens a confirmation, and the request is
    // cancelled only after its positive button is pressed.
    ASSERT_TRUE(ludo->click(std::string(kRow0) + "Action/cancelButton"));
    ASSERT_TRUE(ludo->waitShown("ConfirmView", true, 5));
    EXPECT_EQ(ludo->text("ConfirmView/popUp/messageText"), "Do you want to cancel this request?");
    ASSERT_TRUE(ludo->click("ConfirmView/popUp/PositiveButton"));
    EXPECT_EQ(ludo->nextMessage(), "Withdrawal cancelled");
    EXPECT_TRUE(ludo->waitText(std::string(kRow0) + "Status", "Cancelled", 20));
    // A request that is no longer pending offers no cancel button.
    EXPECT_FALSE(ludo->shown(std::string(kRow0) + "Action/cancelButton"));
    // Cancelling gives back the 200 that was held, so 300 becomes 500 again.
    EXPECT_TRUE(ludo->waitText(kChips, "500", 20)) << "refunded";

    // The operator's tool moves a new request on; the screen shows it the next time it opens.
    request(*ludo, "250");
    EXPECT_EQ(ludo->nextMessage(), "Withdrawal requested");
    // The top row read "Cancelled" until now, so "Pending" shows that the new request has taken
    // its place.
    ASSERT_TRUE(ludo->waitText(std::string(kRow0) + "Status", "Pending", 20));
    const auto rows = server_->db().withdrawals(accountId_);
    ASSERT_FALSE(rows.empty());
    // The front row is the request just made. The status is set directly in the database, so the
    // client hears nothing of it, and the stored "ListCreated" is shown to the player as
    // "Processing".
    ASSERT_TRUE(server_->db().setWithdrawalStatus(rows.front().id, "ListCreated", ""));
    // The screen has to be closed, and seen to be closed, before it is opened again, since opening
    // it is what loads the new status.
    ASSERT_TRUE(ludo->click(std::string(kWithdraw) + "Header/closeButton"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/WithdrawalView", false, 5));
    openWithdrawals(*ludo);
    EXPECT_TRUE(ludo->waitText(std::string(kRow0) + "Status", "Processing", 20));
    EXPECT_FALSE(ludo->shown(std::string(kRow0) + "Action/cancelButton"));
}

// The window build with the real companion: the operator's page shows over the game, Pay is pressed
// in it with the keyboard (as a player would), and the balance rises. A picture of the screen is
// left in $LUDO_SCREENSHOT_DIR when that is set.
std::string shell(const std::string& command) {
    return ludo::testsupport::shellOut(command);
}

TEST_F(WalletEndToEndTest, InTheWindowTheRealPageShowsOverTheGameAndItsPayRaisesTheBalance) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./test.sh runs these under xvfb-run)";
#ifndef LUDO_WEBVIEW_BINARY
    GTEST_SKIP() << "ludo-webview is not built (no WebKitGTK)";
#else
    // `command -v` prints nothing when the tool is not found, so empty output means the test
    // cannot press keys and is skipped.
    if (shell("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is missing (scripts/install-deps.sh)";
    // The key press goes to the focused window: on a display of its own nobody else takes the focus.
    ludo::testsupport::PrivateDisplay display;
    // The display is declared before the client and therefore outlives it: the game quits while
    // its X server is still running. DISPLAY is set before the client starts because child
    // processes inherit it at that moment.
    ASSERT_FALSE(display.name().empty()) << "no X server of the test's own (Xvfb)";
    ::setenv("DISPLAY", display.name().c_str(), 1); // for the game, its page, xdotool and import
    auto ludo = signedInClient(true);
    ASSERT_TRUE(ludo->click("LobbyCanvas/LobbyView/TopBar/Balance/AddCash"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/AddCashPanel", true, 5));
    ludo->pause(0.6);
    ASSERT_TRUE(ludo->click("LobbyCanvas/AddCashPanel/popUp/amount250"));

    // The companion reports the page loaded (with the cookie: an unknown player gets a refusal page).
    const std::string base = "https://127.0.0.1:" + std::to_string(server_->apiPort()) + "/api/";
    bool loaded = false;
    // Up to 300 turns with a pause of a tenth of a second, so about 30 seconds. The && chain reads
    // "url" only from a web view's "loaded" entry, which matters because at() throws on a missing
    // key. The is_array check covers a failed command, which returns an empty object.
    for (int i = 0; i < 300 && !loaded; ++i) {
        const json::object listed = ludo->ask({{"cmd", "service"}});
        if (const auto* asked = listed.if_contains("asked"); asked && asked->is_array())
            for (const auto& e : asked->as_array())
                loaded |= e.at("service") == "webView" && e.at("op") == "loaded" &&
                          e.at("url") == json::value(base + "payment/cashfree/250");
        if (!loaded) ludo->pause(0.1);
    }
    ASSERT_TRUE(loaded) << "the real page never loaded";
    // The anchors demand the exact title, so a window that merely contains these words is not
    // taken. head keeps one id for the commands that follow.
    const std::string window = shell("xdotool search --name '^Ludo page$' | head -1");
    ASSERT_FALSE(window.empty()) << "no page window";
    const std::string geometry = shell("xdotool getwindowgeometry " + window);
    EXPECT_NE(geometry.find("Geometry: 540x860"), std::string::npos) << geometry;

    // What the player sees: the page over the game, then pressed.
    if (const char* dir = std::getenv("LUDO_SCREENSHOT_DIR"))
        shell("sleep 1; import -window root '" + std::string(dir) + "/add-cash-page.png'");
    // Nothing is credited by merely loading the page; this fixes the starting point for the 250
    // expected after Pay.
    EXPECT_DOUBLE_EQ(server_->db().accountById(accountId_)->depositeAmount, 0);
    // Keys go to the focused window, so the page gets the focus first, and --sync waits until it
    // has it. The commands are joined by &&, so no key is sent if focusing failed.
    shell("xdotool windowfocus --sync " + window + " && sleep 0.3 && xdotool key Return");
    // 100 seeded plus 250 paid, this time through the page itself and with no request made by the
    // test.
    EXPECT_TRUE(ludo->waitText(kChips, "350", 30)) << ludo->text(kChips);
    EXPECT_DOUBLE_EQ(server_->db().accountById(accountId_)->depositeAmount, 250);
    bool caught = false;
    // Polls for about ten seconds. In contrast to the headless test nothing is injected: the
    // page's own move to the success address has to be noticed by the companion and passed on to
    // the game.
    for (int i = 0; i < 100 && !caught; ++i) {
        const json::object listed = ludo->ask({{"cmd", "service"}});
        if (const auto* asked = listed.if_contains("asked"); asked && asked->is_array())
            for (const auto& e : asked->as_array())
                caught |= e.at("service") == "webView" && e.at("op") == "caught";
        if (!caught) ludo->pause(0.1);
    }
    EXPECT_TRUE(caught) << "the page's success address reached the game";
    EXPECT_TRUE(ludo->shown(kHost)) << "a caught success neither closes nor leaves";
    if (const char* dir = std::getenv("LUDO_SCREENSHOT_DIR"))
        shell("sleep 0.5; import -window root '" + std::string(dir) + "/add-cash-paid.png'");

    // The game's back key: first back to the payment page (Pay's answer was a page of its own), then,
    // with nothing behind it, the page and its window close.
    ASSERT_TRUE(isOk(ludo->ask({{"cmd", "key"}, {"name", "back"}})));
    bool back = false;
    for (int i = 0; i < 100 && !back; ++i) {
        const json::object listed = ludo->ask({{"cmd", "service"}});
        if (const auto* asked = listed.if_contains("asked"); asked && asked->is_array())
            for (const auto& e : asked->as_array())
                back |= e.at("service") == "webView" && e.at("op") == "loaded" &&
                        e.at("url") == json::value(base + "payment/cashfree/250");
        if (!back) ludo->pause(0.1);
    }
    EXPECT_TRUE(back) << "back went to the payment page";
    EXPECT_TRUE(ludo->shown(kHost));
    ASSERT_TRUE(isOk(ludo->ask({{"cmd", "key"}, {"name", "back"}})));
    // The game hides its web view first; the companion's window is looked for separately below.
    ASSERT_TRUE(ludo->waitShown(kHost, false, 5));
    bool gone = false;
    // The window belongs to another program and may vanish a little later, so its absence is
    // polled for about five seconds. No output from the search means no visible window has that
    // title.
    for (int i = 0; i < 50 && !gone; ++i) {
        gone = shell("xdotool search --onlyvisible --name '^Ludo page$'").empty();
        if (!gone) ludo->pause(0.1);
    }
    EXPECT_TRUE(gone) << "the page window closed";
    // Closing the page leaves the credited balance as it was.
    EXPECT_EQ(ludo->text(kChips), "350");
    if (const char* dir = std::getenv("LUDO_SCREENSHOT_DIR")) {
        // The panel is closed only when pictures are wanted, so that the last one shows the lobby
        // and its new balance.
        ASSERT_TRUE(ludo->click("LobbyCanvas/AddCashPanel/popUp/Header/closeButton"));
        ludo->pause(0.6);
        shell("import -window root '" + std::string(dir) + "/add-cash-balance.png'");
    }
#endif
}

} // namespace
} // namespace ludo::app::test
