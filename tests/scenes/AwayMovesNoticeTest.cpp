// The notice a player gets on coming back to a match the computer played for them, over the real hub
// and a scripted game server.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/Text.hpp"
#include "match/AwayMovesNotice.hpp"
#include "scenes/MatchFixture.hpp"

#ifdef LUDO_HAVE_SDL
#include "frontend/sdl/SdlBackend.hpp"
#include "support/ScreenshotDir.hpp"
#endif

namespace {

using ludo::match::AwayMovesNotice;
using ludo::testsupport::MatchFixture;
using ludo::testsupport::ScriptedPeer;
namespace json = boost::json;

// Plays a match against a scripted server that sends seat refreshes with or without an AWAY_MOVES
// object, then checks when the notice appears, what it says and how it leaves. The helpers build
// those refreshes, and one test also takes a picture of the result.
class AwayMovesNoticeTest : public MatchFixture {
protected:
    static json::object seatsWithAway(json::object away) {
        // Alice's pieces 1 and 2 stand at 14 and 56, which is where the moves in
        // fiveRollsThreeMoves leave them, so the board and the notice agree.
        json::object list =
            refresh({{"alice", 0, 0, {{1, 14}, {2, 56}, {3, -1}, {4, -1}}}, {"bob", 2, 0}}, false);
        list["AWAY_MOVES"] = std::move(away);
        return list;
    }
    // Seven rolls with five moves, so two rolls moved nothing and there is one move more than the
    // notice lists. Only the DICE 3 move has a non-zero BYTE_PIN, which makes it the one told as a
    // capture.
    static json::object fiveRollsThreeMoves() {
        json::array moves{json::object{{"DICE", 6}, {"PIN_ID", 1}, {"FROM", -1}, {"TO", 0}, {"BYTE_PIN", 0}},
                          json::object{{"DICE", 5}, {"PIN_ID", 1}, {"FROM", 0}, {"TO", 5}, {"BYTE_PIN", 0}},
                          json::object{{"DICE", 4}, {"PIN_ID", 2}, {"FROM", 52}, {"TO", 56}, {"BYTE_PIN", 0}},
                          json::object{{"DICE", 3}, {"PIN_ID", 1}, {"FROM", 5}, {"TO", 8}, {"BYTE_PIN", 9}},
                          json::object{{"DICE", 6}, {"PIN_ID", 1}, {"FROM", 8}, {"TO", 14}, {"BYTE_PIN", 0}}};
        return json::object{{"ROLLS", 7}, {"MOVES", moves}};
    }
    std::string noticeText() { return AwayMovesNotice::instance->message->text; }
};

TEST_F(AwayMovesNoticeTest, TheComputersMovesAreToldOnceOnReturnAndTheNoticeGoesAway) {
    ScriptedPeer peer(greetingPeer());
    joinAs(peer, "alice", "2playerToggle");
    ASSERT_NE(AwayMovesNotice::instance, nullptr);
    // An ordinary seat refresh (an operator that plays nobody's turns, or nobody was away): no notice.
    deliver(peer, "UPDATE_PLAYER_EVENT", refresh({{"alice", 0, 0}, {"bob", 2, 0}}, false));
    // Without AWAY_MOVES in the refresh the notice stays hidden.
    EXPECT_FALSE(active(AwayMovesNotice::instance));

    deliver(peer, "UPDATE_PLAYER_EVENT", seatsWithAway(fiveRollsThreeMoves()));
    // Squares are told counting from one, so TO 5 reads as square 6 and TO 14 as square 15, while
    // TO 56 reads as home. The oldest move, out of the yard to 0, counts towards the five but is
    // not listed.
    ASSERT_TRUE(active(AwayMovesNotice::instance));
    // The count, then the last four moves: which piece went where, a capture named.
    EXPECT_EQ(noticeText(), "While you were away the computer played for you: 7 rolls, 5 moves.\n"
                            "Rolled 5: piece 1 to square 6\n"
                            "Rolled 4: piece 2 to home\n"
                            "Rolled 3: piece 1 to square 9, captured a piece\n"
                            "Rolled 6: piece 1 to square 15");
    // It goes by itself after a while...
    runUntilTime(now() - startTime_ + AwayMovesNotice::kShownSeconds - 1);
    EXPECT_TRUE(active(AwayMovesNotice::instance));
    runUntilTime(now() - startTime_ + 1.5);
    EXPECT_FALSE(active(AwayMovesNotice::instance));

    // ...or at a tap, and one roll without a move reads as such.
    deliver(peer, "UPDATE_PLAYER_EVENT", seatsWithAway(json::object{{"ROLLS", 1}, {"MOVES", json::array{}}}));
    // A notice that has timed out opens again for a later refresh, with fresh text and nothing
    // left of the earlier moves.
    ASSERT_TRUE(active(AwayMovesNotice::instance));
    EXPECT_EQ(noticeText(), "While you were away the computer played for you: 1 roll, 0 moves.");
    EXPECT_TRUE(click(&AwayMovesNotice::instance->gameObject()));
    EXPECT_FALSE(active(AwayMovesNotice::instance));
}

TEST_F(AwayMovesNoticeTest, Screenshot) {
#ifndef LUDO_HAVE_SDL
    GTEST_SKIP() << "built without the window backend";
#else
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
#ifdef LUDO_SANITIZED
    GTEST_SKIP() << "pictures are taken by the regular build";
#endif
    const std::filesystem::path dir = ludo::testsupport::screenshotDir();
    ScriptedPeer peer(greetingPeer());
    joinAs(peer, "alice", "2playerToggle");
    deliver(peer, "UPDATE_PLAYER_EVENT", seatsWithAway(fiveRollsThreeMoves()));
    runUntilTime(now() - startTime_ + 0.5);
    std::string error;
    auto window = ludo::frontend::SdlBackend::open(*engine_, {}, error);
    ASSERT_TRUE(window) << error;
    for (int i = 0; i < 3; ++i)
        window->frame();
    EXPECT_EQ(window->screenshot(dir / "away-moves-notice.png"), "");
#endif
}

} // namespace
