// Pictures of the lobby scene as the window draws it: the lobby, each selection panel, the
// private-table view and the account screens (login, sign-up, forgotten and changed password), written to
// $LUDO_SCREENSHOT_DIR (scripts/screenshots.sh points it at docs/screens), else into the build tree. Runs
// only where there is a display.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#ifdef LUDO_HAVE_SDL

#include "account/ChangePasswordView.hpp"
#include "account/ForgatePasswordView.hpp"
#include "account/LogInView.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/InputField.hpp"
#include "frontend/headless/HeadlessServices.hpp"
#include "frontend/sdl/SdlBackend.hpp"
#include "lobby/DailyBonusView.hpp"
#include "lobby/LeaderBoardView.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/PrivateTablePlayerShareView.hpp"
#include "lobby/PrivateTableShareView.hpp"
#include "lobby/SelectionColor.hpp"
#include "lobby/SupportChatView.hpp"
#include "lobby/rewardVideoOnLobbyView.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "scenes/LobbyScene.hpp"
#include "session/GameUtil.hpp"
#include "support/ScreenshotDir.hpp"
#include "wallet/AddCashPanel.hpp"
#include "wallet/WithdrawListAdapter.hpp"
#include "wallet/WithdrawalView.hpp"

namespace {

using ludo::lobby::LobbyView;
using ludo::lobby::PrivateTableShareView;
using ludo::lobby::SelectionColor;
namespace fs = std::filesystem;

// Builds the real lobby scene with a window attached, so each test only has to bring a screen up,
// let its animation run and call `shoot`. The player, the preferences and the table list are set
// here rather than fetched from a server.
class LobbySceneScreenshotTest : public ::testing::Test {
protected:
    // The order matters: preferences, services and the asset root are in place before the engine,
    // the window needs the engine, and the player and table list are set before the scene is
    // built, so the lobby finds them when it starts.
    void SetUp() override {
        // A skip here keeps the test body from running, but `TearDown` still runs, so it has to
        // cope with an engine and window that were never created.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
#ifdef LUDO_SANITIZED
        // The display stack keeps allocations the leak checker cannot attribute; pictures come from
        // the regular build.
        GTEST_SKIP() << "pictures are taken by the regular build";
#endif
        // Preferences kept in memory start empty, so the pictures don't depend on what an earlier
        // run stored, and nothing is written back.
        ludo::engine::Prefs::install(ludo::engine::Prefs::openInMemory());
        ludo::engine::Services::install(ludo::frontend::headless::services());
        ludo::engine::Resources::instance().setRoot(fs::path(LUDO_SOURCE_DIR) / "assets");
        engine_.emplace();
        std::string error;
        ludo::frontend::SdlOptions options;
        options.windowWidth = 1080;
        options.windowHeight = 1920;
        backend_ = ludo::frontend::SdlBackend::open(*engine_, options, error);
        ASSERT_TRUE(backend_) << error;
        // `signedIn` is called from `SetUp`, not from a constructor, so the override of a derived
        // fixture takes effect.
        if (signedIn()) {
            LudoGame::Application::user.emplace();
            LudoGame::Application::user->userName = "asha";
            LudoGame::Application::user->fullName = "Asha Rao";
            LudoGame::Application::user->totalAmount = 1250;
            LudoGame::Application::user->image = "3";
        }
        Ludo::model::GameListResponse list;
        auto table = [](int id, int players, float entry, float prize) {
            Ludo::model::Game g;
            g.id = id;
            g.maxPlayer = players;
            g.maxAmount = entry;
            g.winAmount = prize;
            return g;
        };
        list.GAME = {table(1, 2, 50, 90), table(2, 4, 100, 350)};
        // This is static and outlives the engine, which is why `TearDown` resets it.
        SelectionColor::gameListResponse = list;
        engine_->scenes().registerScene("LobbyScene", &ludo::scenes::buildLobbyScene);
        engine_->scenes().loadSceneAsync("LobbyScene");
        // Loading is asynchronous, so the engine has to run before the scene's objects and
        // `LobbyView::instance` can be used.
        engine_->advance(0.5);
        ASSERT_NE(LobbyView::instance, nullptr);
    }
    /// The lobby behind the pictures shows a signed-in player unless a fixture says otherwise.
    virtual bool signedIn() const {
        return true;
    }
    // The window goes first because it was opened on the engine, and the engine goes before the
    // services and preferences its objects may still use. The static state is cleared last, so the
    // next test starts from nothing.
    void TearDown() override {
        backend_.reset();
        engine_.reset();
        SelectionColor::gameListResponse.reset();
        LudoGame::Application::clear();
        ludo::engine::Services::install(nullptr);
        ludo::engine::Prefs::install(nullptr);
    }
    // `screenshot` returns an error text, empty on success. The file is then decoded again, so a
    // picture that was written but can't be read fails the test as well.
    void shoot(const std::string& name) {
        const fs::path dir = ludo::testsupport::screenshotDir();
        const fs::path file = dir / (name + ".png");
        ASSERT_EQ(backend_->screenshot(file), "");
        auto picture = ludo::engine::ImageDecoder::decodeFile(file);
        ASSERT_TRUE(picture) << file;
        EXPECT_GT(picture->width, 0);
    }
    /// Opens a panel in its mode and lets its opening animation and list check finish.
    void openPanel(SelectionColor* panel, bool LobbyView::*mode) {
        LobbyView& l = *LobbyView::instance;
        // All four modes are cleared first, so exactly one is set when the panel opens, whichever
        // panel was shown before.
        l.onlineMultiPlayer = l.playWithComputer = l.playWithLocalFriend = l.playWithFriend = false;
        l.*mode = true;
        // The mode is set before the panel is activated, so it is already right when the panel
        // starts up.
        panel->gameObject().setActive(true);
        engine_->advance(1.3);
    }

    // Declared before the window, so that if members are destroyed without a reset, the window
    // still goes before the engine.
    std::optional<ludo::engine::Engine> engine_;
    std::unique_ptr<ludo::frontend::SdlBackend> backend_;
};

// One test walks through all the panels in a single lobby, so each panel must be fully closed
// before the next one is opened.
TEST_F(LobbySceneScreenshotTest, LobbyPanelsAndPrivateTable) {
    LobbyView& l = *LobbyView::instance;
    shoot("lobby");
    // Pairs each panel with the `LobbyView` flag that must be set for it and with the name of its
    // picture.
    const struct {
        SelectionColor* panel;
        bool LobbyView::*mode;
        const char* name;
    } panels[] = {{l.selectColorAndPlayerPanel, &LobbyView::onlineMultiPlayer, "lobby-online"},
                  {l.PrivateTablePlayerSeclectPanel, &LobbyView::playWithFriend, "lobby-private"},
                  {l.withComputerPlayerSeclectPanel, &LobbyView::playWithComputer, "lobby-computer"},
                  {l.localPlayerSeclectPanel, &LobbyView::playWithLocalFriend, "lobby-pass-and-play"}};
    for (const auto& p : panels) {
        SCOPED_TRACE(p.name);
        openPanel(p.panel, p.mode);
        shoot(p.name);
        p.panel->hide();
        engine_->advance(0.5);
        // `hide` needs time to finish. A panel that is still active would show up in the next
        // picture.
        ASSERT_FALSE(p.panel->gameObject().activeSelf());
    }
    // Code and entry amount are stored before the view is shown, so the picture has values to
    // display without a room made by a server.
    ludo::engine::Prefs::instance().setString(LudoGame::Constants::PKeys::CODE, "PT-4821");
    ludo::engine::Prefs::instance().setFloat(LudoGame::Constants::PKeys::ENTRY_AMOUNT, 100);
    PrivateTableShareView& view = *PrivateTableShareView::instance;
    view.showForCreatRoom();
    // Fills the first player slot by hand, as no second player joins.
    view.privateTablePlayerShareView[0]->fill("Ravi K", "5");
    engine_->advance(0.2);
    shoot("lobby-private-table");
}

// The account screens open over a lobby without a signed-in player.
class AccountScreenshotTest : public LobbySceneScreenshotTest {
protected:
    bool signedIn() const override { return false; }
    // Runs the engine for 0.6 seconds first, so the picture shows the opened screen and not a
    // frame of its opening animation.
    void shootAfterOpening(const std::string& name) {
        engine_->advance(0.6);
        shoot(name);
    }
};

// The screens are opened one after another over the same lobby. Each step closes or replaces the
// one before, so the order of the calls matters.
TEST_F(AccountScreenshotTest, LoginSignUpForgottenAndChangedPassword) {
    auto* logIn = ludo::account::LogInView::instance;
    ASSERT_NE(logIn, nullptr);
    LobbyView::instance->showLogInPanel();
    engine_->advance(0.1);
    // The fields are filled after the panel has been opened and run briefly, so its start-up can't
    // clear the text again.
    logIn->userName->setText("asha@example.com");
    logIn->password->setText("secret");
    shootAfterOpening("account-login");
    logIn->OnSignUpClick();
    shootAfterOpening("account-sign-up");
    // Sign-up is closed and login shown again because the forgotten-password screen is opened from
    // the login view.
    LobbyView::instance->signUpPanel->setActive(false);
    LobbyView::instance->showLogInPanel();
    logIn->forgatePassword();
    ludo::account::ForgatePasswordView::instance->email->setText("asha@example.com");
    shootAfterOpening("account-forgot-password");
    // Both the forgotten-password and the login view are closed here; otherwise they could remain
    // in the picture of the next screen.
    ludo::account::ForgatePasswordView::instance->gameObject().setActive(false);
    logIn->gameObject().setActive(false);
    auto* change = ludo::account::ChangePasswordView::instance;
    change->show();
    change->oldPassword->setText("secret");
    change->newPassword->setText("new-secret");
    shootAfterOpening("account-change-password");
}

// The daily bonus, the rewarded-video clock, the leaderboard and the support chat over the lobby.
TEST_F(LobbySceneScreenshotTest, BonusLeaderboardAndSupportChat) {
    // The same id is used by a leaderboard row and by the chat messages sent from 7, which ties
    // both to the signed-in player.
    LudoGame::Application::user->id = 7;
    auto& prefs = ludo::engine::Prefs::instance();
    // The stored time is text in milliseconds, 35 seconds before the current frame clock, so the
    // widget is caught partway through its wait.
    prefs.setString(LudoGame::Constants::PKeys::LAST_TIME_ONLOBBY,
                    std::to_string(ludo::session::GameUtil::frameClockMilliSecond() - 35000));
    auto& widget = ludo::lobby::rewardVideoOnLobbyView::instance->gameObject();
    // Switched off and on so that the widget starts again with the time just stored.
    widget.setActive(false);
    widget.setActive(true);
    engine_->advance(0.2);
    shoot("lobby-reward-video");

    Ludo::model::BonusResponce offer;
    const float cash[] = {10, 20, 30, 40, 50, 60, 100};
    // Day 3, for example, becomes "Day 3" with id 103 and 30 coins.
    for (int d = 1; d <= 7; ++d)
        offer.list.push_back({"Day " + std::to_string(d), 100 + d, cash[d - 1]});
    offer.day = 3;
    offer.dailyBonus = true;
    // The offer is put straight into the lobby view instead of arriving from a server, and has to
    // be there before `show` is called.
    LobbyView::instance->bonusResponce = offer;
    ludo::lobby::DailyBonusView::instance->show();
    engine_->advance(0.6);
    shoot("daily-bonus");
    ludo::lobby::DailyBonusView::instance->hide();
    engine_->advance(0.5);

    auto& board = *ludo::lobby::LeaderBoardView::instance;
    board.show();
    // The answer is passed in as raw text, so the view's own parsing is used as well. The rows
    // include a fractional amount and an empty image, so both appear in the picture.
    ASSERT_TRUE(board.onAnswer(
        R"({"status":true,"data":{"cLdr":[{"id":3,"full_name":"Chen Wei","amount":4820,"image":"5"},)"
        R"({"id":7,"full_name":"Asha Rao","amount":1250,"image":"3"},)"
        R"({"id":9,"full_name":"Ben Okafor","amount":990.5,"image":"8"},)"
        R"({"id":4,"full_name":"Divya Nair","amount":640,"image":"11"},)"
        R"({"id":5,"full_name":"Emil Berg","amount":410,"image":""},)"
        R"({"id":6,"full_name":"Farah Khan","amount":120,"image":"2"}],"lLdr":[]}})"));
    engine_->advance(0.6);
    shoot("leaderboard");
    board.hide();
    engine_->advance(0.5);

    ludo::lobby::SupportChatView::show();
    auto& chat = *ludo::lobby::SupportChatView::instance;
    // `from` is 7 for the signed-in player and 0 for the support side, so the picture holds
    // messages of both.
    auto message = [](int id, int from, const char* text, const char* at) {
        Ludo::model::ChatModel m;
        m.id = id;
        m.message = text;
        m.fromUser.id = from;
        m.createdAt = at;
        return m;
    };
    chat.addMessage(message(1, 7, "hi", "2026-12-24T18:30:05"));
    chat.addMessage(message(2, 0, "Thank you for writing to us. Our support team will answer here soon.",
                            "2026-12-24T18:30:06"));
    chat.addMessage(message(3, 7, "My coins did not arrive", "2026-12-24T18:31:40"));
    chat.addMessage(message(4, 0, "Sorry about that! They are on their way.", "2026-12-24T18:33:12"));
    engine_->advance(0.3);
    // Typed but not sent, so the input field is shown with text in it.
    chat.messageIF->setText("Thanks!");
    engine_->advance(0.1);
    shoot("support-chat");
}

// The wallet screens over the signed-in lobby: the amounts, and withdrawals with a row of each kind.
TEST_F(LobbySceneScreenshotTest, WalletAddCashAndWithdrawals) {
    // Add-cash is closed before withdrawals are opened, so each picture shows one wallet screen
    // over the lobby.
    auto* cash = ludo::wallet::AddCashPanel::instance;
    ASSERT_NE(cash, nullptr);
    cash->show();
    engine_->advance(0.6);
    shoot("wallet-add-cash");
    cash->gameObject().setActive(false);

    ludo::wallet::WithdrawalView::show();
    auto* view = ludo::wallet::WithdrawalView::instance;
    ASSERT_NE(view, nullptr);
    engine_->advance(0.6);
    view->amountIF->setText("250");
    // POSIX zone strings count westwards, so "-5:30" means five and a half hours ahead of UTC. In
    // this zone 18:45 UTC is 00:15 on the next day. Fixing the zone makes local times come out the
    // same on every machine, and `tzset` makes the C library take it up before the rows are
    // filled.
    setenv("TZ", "IST-5:30", 1);
    tzset();
    // One row for each of four statuses, newest first. Only the rejected one carries a reason, so
    // the picture shows rows with and without it.
    view->withdrawListAdapter->SetItems({{12, 500, "Pending", "2026-12-24T13:35:00Z", ""},
                                         {11, 250, "ListCreated", "2026-12-20T04:10:00Z", ""},
                                         {10, 1200.5, "Approved", "2026-12-02T18:45:00Z", ""},
                                         {9, 300, "Rejected", "2026-11-28T09:00:00Z", "KYC missing"}});
    engine_->advance(0.2);
    shoot("wallet-withdrawals");
    // The zone belongs to the whole process, so it is removed again before other tests run.
    unsetenv("TZ");
    tzset();
}

} // namespace

#endif
