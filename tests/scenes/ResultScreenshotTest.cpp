// Pictures of the result screens as a player meets them: a game against the computer that the user
// lost, a pass-and-play game of three, and an online loss. Runs when a display is there (xvfb-run) and
// writes feel-result-*.png into $LUDO_SCREENSHOT_DIR, else into the build tree.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/resources/Resources.hpp"
#include "engine/storage/Prefs.hpp"
#include "match/BoardView.hpp"
#include "match/CongratulationView.hpp"
#include "match/LoseView.hpp"
#include "model/Application.hpp"
#include "offline/LocalBoardView.hpp"
#include "scenes/BoardFixture.hpp"

#ifdef LUDO_HAVE_SDL
#include "frontend/sdl/SdlBackend.hpp"
#include "support/ScreenshotDir.hpp"
#endif

namespace {

using ludo::testsupport::BoardFixture;
using Player = Ludo::model::Player;
using Status = Player::PlayerStatus;

class ResultScreenshotTest : public BoardFixture {
protected:
    /// What the offline engine tells the result screen before it opens.
    static void nameSeats(bool againstComputer) {
        auto* win = ludo::match::CongratulationView::instance;
        auto* local = ludo::offline::LocalBoardView::instance;
        if (!win || !local) return;
        for (int i = 0; i < 4; ++i)
            win->localSeats.names[static_cast<std::size_t>(i)] = local->seatName(i);
        win->localSeats.againstComputer = againstComputer;
    }
    static Player seat(const std::string& name, int pos, Status status, int winPos) {
        Player p;
        p.userName = name;
        p.name = name;
        p.pos = pos;
        p.status = status;
        p.winPos = winPos;
        return p;
    }
};

TEST_F(ResultScreenshotTest, OfflineAndOnlineResults) {
#ifndef LUDO_HAVE_SDL
    GTEST_SKIP() << "built without the window backend";
#else
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
#ifdef LUDO_SANITIZED
    GTEST_SKIP() << "pictures are taken by the regular build";
#endif
    ludo::engine::Resources::instance().setRoot(std::string(LUDO_SOURCE_DIR) + "/assets");
    const std::filesystem::path dir = ludo::testsupport::screenshotDir();
    const char* tagged = std::getenv("LUDO_SCREENSHOT_TAG");
    const std::string tag = tagged && *tagged ? std::string("-") + tagged : std::string();

    auto take = [&](const std::string& name) {
        std::string error;
        auto window = ludo::frontend::SdlBackend::open(*engine_, {}, error);
        ASSERT_TRUE(window) << error;
        engine_->advance(0.6);
        window->frame();
        window->frame();
        const auto file = dir / ("feel-result-" + name + tag + ".png");
        EXPECT_EQ(window->screenshot(file), "");
        EXPECT_TRUE(std::filesystem::exists(file));
    };

    // Against the computer, two seats: the computer (seat 2) got home first.
    ludo::engine::Prefs::instance().setInt("COMPUTER_PLAYER", 0);
    loadBoard("RedPinToggle", "2playerToggle", "withComputerPlayerBoard");
    engine_->advance(1.0);
    std::vector<Player> lost{seat("A", 0, Status::ACTIVE, 0), seat("B", 1, Status::ACTIVE, 0),
                             seat("C", 2, Status::WINNER, 1), seat("D", 3, Status::ACTIVE, 0)};
    nameSeats(true);
    ludo::match::CongratulationView::instance->showForLocalPlayer(2, lost);
    take("computer-loss");

    // Pass-and-play, three seats: seat 1 first, seat 0 second, seat 2 last.
    ludo::engine::Prefs::instance().setInt("COMPUTER_PLAYER", 1);
    loadBoard("RedPinToggle", "3playerToggle", "LocalPlayerBoard");
    engine_->advance(1.0);
    std::vector<Player> three{seat("A", 0, Status::WINNER, 2), seat("B", 1, Status::WINNER, 1),
                              seat("C", 2, Status::ACTIVE, 0), seat("D", 3, Status::ACTIVE, 0)};
    nameSeats(false);
    ludo::match::CongratulationView::instance->showForLocalPlayer(3, three);
    take("pass-and-play");

    // Online: alice (the user) lost to bob.
    loadBoard("RedPinToggle", "2playerToggle", "Board");
    Ludo::model::User alice;
    alice.userName = "alice";
    LudoGame::Application::user = alice;
    board().gamePlayer.PLAYER = {seat("bob", 0, Status::WINNER, 1), seat("alice", 1, Status::LOSS, 2)};
    board().gamePlayer.PLAYER[0].winAmount = 90;
    ludo::match::LoseView::instance->show(2);
    take("online-loss");
    LudoGame::Application::user.reset();
#endif
}

} // namespace
