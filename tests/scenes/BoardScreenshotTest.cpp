// Pictures of the board in each of its four turns, drawn by the window backend: pieces in the yards,
// on the loop, in the home columns, at home and several sharing a square. Runs when a display is there
// (xvfb-run) and writes board-turn-<degrees>.png into $LUDO_SCREENSHOT_DIR (scripts/screenshots.sh
// points it at docs/screens), else into the build tree.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/resources/Resources.hpp"
#include "match/BoardView.hpp"
#include "scenes/BoardFixture.hpp"

#ifdef LUDO_HAVE_SDL
#include "frontend/sdl/SdlBackend.hpp"
#include "support/ScreenshotDir.hpp"
#endif

namespace {

using ludo::match::PinView;
using ludo::testsupport::BoardFixture;
using PinColor = PinView::PinColor;

class BoardScreenshotTest : public BoardFixture {};

TEST_F(BoardScreenshotTest, EveryTurnOfTheBoard) {
#ifndef LUDO_HAVE_SDL
    GTEST_SKIP() << "built without the window backend";
#else
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
#ifdef LUDO_SANITIZED
    // The display stack keeps allocations the leak checker cannot attribute; pictures come from the
    // regular build.
    GTEST_SKIP() << "pictures are taken by the regular build";
#endif
    ludo::engine::Resources::instance().setRoot(std::string(LUDO_SOURCE_DIR) + "/assets");
    const std::filesystem::path dir = ludo::testsupport::screenshotDir();

    struct Turn {
        const char* pinColor;
        int degrees;
    };
    for (Turn t : {Turn{"RedPinToggle", 0}, Turn{"GreenPinToggle", 90}, Turn{"YellowPinToggle", 180},
                   Turn{"BluePinToggle", 270}}) {
        SCOPED_TRACE(t.pinColor);
        auto& b = loadBoard(t.pinColor);
        numberPieces();
        // Loop anchor 8 holds three colours (red 8, green 47, yellow 34); two blue pieces share blue's 5;
        // the others stand in home columns, at home, on the loop or in their yards.
        const int positions[4][4] = {{-1, 8, 53, 56}, {-1, 47, 20, -1}, {34, 52, -1, -1}, {5, 5, 54, -1}};
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                putAt(pin(static_cast<PinColor>(c), k), positions[c][k]);
        b.setCombinePinOnReconnect();

        std::string error;
        auto window = ludo::frontend::SdlBackend::open(*engine_, {}, error);
        ASSERT_TRUE(window) << error;
        for (int i = 0; i < 3; ++i)
            window->frame();
        const auto file = dir / ("board-turn-" + std::to_string(t.degrees) + ".png");
        EXPECT_EQ(window->screenshot(file), "");
        EXPECT_TRUE(std::filesystem::exists(file));
    }
#endif
}

} // namespace
