/*
 * Checks the computer's choice of piece in three ways. Hand-made boards pin down the order of
 * preferences, a sweep over positions compares the choice with the movement rule, and random
 * boards compare it with a plainer rule-by-rule chooser. One further case goes through a real game
 * to cover a finished player moving the partner's pieces. Apart from that one, the tests write
 * positions straight into a state and set the mover themselves, so no roll or turn comes before
 * the choice.
 */
#include "offline/rules/Bot.hpp"

#include "offline/rules/Game.hpp"
#include "offline/rules/Rules.hpp"

#include "RulesTestSupport.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <random>

#include <gtest/gtest.h>

namespace ludo::rules {
namespace {

using testing::arranged;
using testing::finished;
using testing::place;
using testing::Positions;

constexpr int Y = kYard;
constexpr int H = kHome;
constexpr GameConfig kFour{.seats = 4};
constexpr GameConfig kTeam{.seats = 4, .mode = PlayMode::TeamUp};
constexpr Positions kInYard{Y, Y, Y, Y};

// Each row sets one preference against another, so the expected piece is usually not the one a
// weaker rule would pick. With 30 and 5 on a roll of 3, the second piece wins by landing on safe
// square 8, though the first is further on.
TEST(BotTest, ChoosesByItsOrderOfPreferences) {
    struct Case {
        const char* what;
        GameConfig config;
        // Positions count from each seat's own start, and neighbouring starts lie 13 squares
        // apart. Seat 1 at 10 therefore stands on seat 0's square 23, where a piece at 20 lands
        // with a 3.
        std::array<Positions, 4> pins;
        int roll;
        // Ids run from 1 across the seats, four to a seat, so seat 0 owns 1 to 4. An empty value
        // means that no piece can move.
        std::optional<int> pinId;
    };
    // clang-format off
    const Case cases[] = {
        {"six, all in the yard: the first", kFour, {kInYard, kInYard, kInYard, kInYard}, 6, 1},
        {"six: a yard piece enters before 10 moves", kFour, {{{Y, 10, H, H}, kInYard, kInYard, kInYard}}, 6, 1},
        {"safe square though behind", kFour, {{{30, 5, Y, Y}, kInYard, kInYard, kInYard}}, 3, 2},
        {"into the home column", kFour, {{{20, 48, Y, Y}, kInYard, kInYard, kInYard}}, 4, 2},
        {"reaching home", kFour, {{{10, 51, Y, Y}, kInYard, kInYard, kInYard}}, 5, 2},
        {"capture beats a safe square", kFour, {{{6, Y, Y, 20}, {9, Y, Y, Y}, kInYard, kInYard}}, 2, 4},
        {"capture beats entering", kFour, {{{Y, 10, Y, Y}, {3, Y, Y, Y}, kInYard, kInYard}}, 6, 2},
        {"the home column's first square is no capture", kFour, {{{10, 48, Y, Y}, {38, Y, Y, Y}, kInYard, kInYard}}, 3, 1},
        {"a shielded pair is no capture", kFour, {{{10, 20, Y, Y}, {10, 10, Y, Y}, kInYard, kInYard}}, 3, 1},
        {"single play captures seat 2", kFour, {{{30, 20, Y, Y}, kInYard, {49, Y, Y, Y}, kInYard}}, 3, 2},
        {"team play spares the partner", kTeam, {{{30, 20, Y, Y}, kInYard, {49, Y, Y, Y}, kInYard}}, 3, 1},
        {"otherwise the first movable on the board", kFour, {{{Y, 30, 12, Y}, kInYard, kInYard, kInYard}}, 2, 2},
        {"overshooting is not a way home", kFour, {{{53, 10, Y, Y}, kInYard, kInYard, kInYard}}, 5, 2},
        {"the lowest slot of several captures", kFour, {{{20, 1, Y, Y}, {10, Y, Y, Y}, kInYard, {Y, Y, Y, 17}}}, 3, 1},
        {"the capture of a later slot", kFour, {{{20, 1, Y, Y}, kInYard, kInYard, {Y, Y, Y, 17}}}, 3, 2},
        {"nothing can move", kFour, {{{Y, Y, H, 54}, kInYard, kInYard, kInYard}}, 3, std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        GameState state = arranged(c.config, 0);
        for (int p = 0; p < kSeats; ++p)
            place(state, p, c.pins[p]);
        state.numberOfPlayer = 0;
        state.numberGot = c.roll;
        EXPECT_EQ(Bot::choosePin(state, c.roll), c.pinId) << c.what;
    }
}

TEST(BotTest, MovesThePartnersPiecesAfterFinishing) {
    GameState start = arranged(kTeam, 0);
    finished(start, 0, 1);
    place(start, 2, {Y, 10, Y, Y});
    Game game(start);
    ASSERT_EQ(game.rollFace(6), StepResult::Done);
    ASSERT_EQ(game.state().numberOfPlayer, 2);
    // Id 9 is seat 2's first piece. It is in the yard, and with a six entering comes before moving
    // the piece at 10.
    EXPECT_EQ(Bot::choosePin(game.state(), 6), 9);
    ASSERT_EQ(game.move(9), StepResult::Done);
    EXPECT_EQ(game.state().players[2].pins[0].currentPosition, kStart);
}

// Whatever the position, the computer's choice is a piece the rules let move.
TEST(BotTest, AlwaysChoosesAMovablePiece) {
    const int spots[] = {Y, 0, 5, 7, 12, 20, 33, 46, 48, 50, 51, 53, 55, H};
    for (int roll = 1; roll <= 6; ++roll)
        for (int a : spots)
            for (int b : spots)
                for (int c : spots) {
                    GameState state = arranged(kFour, 0);
                    place(state, 0, {a, b, c, Y});
                    // Reusing a and c puts opponents within reach on some boards: seat 1 at 5 is
                    // on seat 0's square 18, six ahead of a piece at 12.
                    place(state, 1, {a, c, Y, Y});
                    state.numberOfPlayer = 0;
                    const std::optional<int> pin = Bot::choosePin(state, roll);
                    bool any = false;
                    for (const Pin& p : state.players[0].pins)
                        any = any || canMove(p.currentPosition, roll);
                    // Checked in both directions: a movable piece must yield a choice, and a board
                    // without one must yield none, as with three pieces home, one in the yard and
                    // a roll of 3.
                    ASSERT_EQ(pin.has_value(), any) << a << " " << b << " " << c << " roll " << roll;
                    if (pin) {
                        // The owner is checked first because the slot alone would point at a seat
                        // 0 piece even for another seat's id.
                        ASSERT_EQ(playerOfPin(*pin), 0);
                        ASSERT_TRUE(canMove(state.players[0].pins[slotOfPin(*pin)].currentPosition, roll))
                            << a << " " << b << " " << c << " roll " << roll;
                    }
                }
}

// The masks and tables behind the choice against the same preferences read one rule at a time, over
// many arranged boards: single and team play, every mover, pieces crowded on a few squares so that
// captures and shielded pairs are common, some off the board, and some opposing pieces without an id
// (never reported taken).
TEST(BotTest, AgreesWithThePreferencesReadOneRuleAtATime) {
    // A fixed seed and a plain remainder give the same boards on each run, so a failing board
    // number can be reproduced.
    std::mt19937 random(20261224);
    const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    // Many of these squares lie 13 apart so that seats meet: 41, 28, 15 and 2 are the same square
    // for seats 0, 1, 2 and 3.
    const int crowded[] = {Y, 0, 2, 5, 8, 15, 18, 21, 28, 31, 41, 44, 47, 49, 50, 51, 54, H};
    const int anywhere[] = {-9, -2, 57, 62, 63, 64, 1000};
    int captures = 0;
    int unnamed = 0;
    for (int n = 0; n < 100000; ++n) {
        GameState state = arranged(below(2) == 0 ? kFour : kTeam, 0);
        for (Player& player : state.players)
            for (Pin& pin : player.pins) {
                pin.currentPosition = below(40) == 0 ? anywhere[below(std::size(anywhere))]
                                                     : crowded[below(std::size(crowded))];
                if (below(30) == 0) pin.id = 0, ++unnamed;
            }
        const int mover = static_cast<int>(below(kSeats));
        // The mover's ids are restored because the choice is returned as an id and mapped back to
        // a slot below.
        for (Pin& pin : state.players[mover].pins)
            pin.id = pinIdOf(mover, static_cast<int>(&pin - state.players[mover].pins.data()));
        state.numberOfPlayer = mover;
        const int roll = 1 + static_cast<int>(below(6));
        const std::optional<int> chosen = Bot::choosePin(state, roll);
        ASSERT_EQ(chosen, bot_detail::chooseByRules(state, mover, roll)) << "board " << n << " roll " << roll;
        if (chosen) {
            const Pin& pin = state.players[mover].pins[slotOfPin(*chosen)];
            // Choosing moves nothing, so the piece still stands where it started and the capture
            // is worked out from there.
            captures += captureTarget(state, mover, pin.currentPosition, roll) != 0 ? 1 : 0;
        }
    }
    // The boards did what they are for.
    EXPECT_GT(captures, 1000);
    EXPECT_GT(unnamed, 1000);
}

} // namespace
} // namespace ludo::rules
