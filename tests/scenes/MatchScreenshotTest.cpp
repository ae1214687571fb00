// A picture of an online match in progress (seats, dice, turn ring, a chat bubble, movable pieces),
// drawn by the window backend. Runs when a display is there and writes match.png into
// $LUDO_SCREENSHOT_DIR, else into the build tree.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "scenes/MatchFixture.hpp"

#ifdef LUDO_HAVE_SDL
#include "frontend/sdl/SdlBackend.hpp"
#include "support/ScreenshotDir.hpp"
#endif

namespace {

using ludo::testsupport::MatchFixture;
using ludo::testsupport::ScriptedPeer;
using ludo::testsupport::Seated;
namespace json = boost::json;

class MatchScreenshotTest : public MatchFixture {};

TEST_F(MatchScreenshotTest, AMatchInProgress) {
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
    const std::filesystem::path dir = ludo::testsupport::screenshotDir();

    ScriptedPeer peer(greetingPeer());
    joinAs(peer, "alice");
    std::vector<Seated> players{{"alice", 0, 0, {{1, 12}, {2, 3}, {3, -1}, {4, -1}}, 0, 0, 1, "4"},
                                {"bob", 1, 0, {{5, 20}, {6, -1}, {7, -1}, {8, -1}}, 0, 0, 0, "7"},
                                {"carol", 2, 0, {{9, 8}, {10, 30}, {11, -1}, {12, -1}}, 0, 0, 2, "9"},
                                {"dave", 3, 0, {{13, 44}, {14, -1}, {15, -1}, {16, -1}}, 0, 0, 0, "11"}};
    deliver(peer, "UPDATE_PLAYER_EVENT", refresh(players, false));
    deliver(peer, "DICE_TURN_EVENT", diceTurnFor("alice", 20, 8, 1));
    deliver(peer, "PIN_TURN_EVENT",
            pinTurnFor("alice", 5, {{1, 12, true}, {2, 3, true}, {3, -1, false}, {4, -1, false}}));
    deliver(peer, "ChatRequest",
            json::object{{"MESSAGE", "Good luck!"},
                         {"ROOM_NAME", kRoom},
                         {"from", "carol"},
                         {"to", "carol"},
                         {"type", 0}});
    runUntilTime(now() - startTime_ + 1.0);
    ASSERT_TRUE(board().seatOf("carol")->chatTextShowImage->activeSelf());

    std::string error;
    auto window = ludo::frontend::SdlBackend::open(*engine_, {}, error);
    ASSERT_TRUE(window) << error;
    for (int i = 0; i < 3; ++i)
        window->frame();
    const auto file = dir / "match.png";
    EXPECT_EQ(window->screenshot(file), "");
    EXPECT_TRUE(std::filesystem::exists(file));
#endif
}

} // namespace
