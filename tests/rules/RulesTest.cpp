/*
 * Checks the rules of movement, capture, turns and final places one function at a time, each
 * against a table of cases. Rules that need only numbers are called directly. Rules that read a
 * whole game get a state from arranged(), which place() and finished() then adjust, so no dice are
 * drawn and no turn is played. States are built anew inside the case loops, so one case cannot
 * affect the next.
 */
#include "offline/rules/Rules.hpp"

#include "RulesTestSupport.hpp"

#include <array>

#include <gtest/gtest.h>

namespace ludo::rules {
namespace {

using testing::arranged;
using testing::finished;
using testing::place;
using testing::Positions;

// Fields left out keep GameConfig's defaults, which the cases below rely on for single play.
constexpr GameConfig kTwo{.seats = 2};
constexpr GameConfig kFour{.seats = 4};
constexpr GameConfig kTeam{.seats = 4, .mode = PlayMode::TeamUp};

TEST(RulesTest, StepsForEveryKindOfPosition) {
    struct Case {
        int position, roll, steps;
    };
    // Zero steps means the roll cannot be used. Home is 56 and must be hit exactly: 54 + 2 and 51
    // + 5 reach it, while 55 + 2 gives 57 and is refused. From the yard only a 6 moves, and it
    // counts as one step, not six.
    const Case cases[] = {
        {kYard, 6, 1}, // entering takes one step, onto the start square
        {kYard, 1, 0}, {kYard, 2, 0}, {kYard, 3, 0}, {kYard, 4, 0}, {kYard, 5, 0}, {0, 5, 5},
        {10, 6, 6},    {50, 6, 6},    {50, 1, 1},    {51, 5, 5},    {54, 3, 0}, // 57 overshoots home
        {54, 2, 2},    {55, 1, 1},    {55, 2, 0},    {51, 6, 0},    {kHome, 1, 0}, {kHome, 6, 0},
        {10, 0, 0},    {10, 7, 0}, // not a face
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stepsFor(c.position, c.roll), c.steps) << c.position << " + " << c.roll;
        // canMove must agree with stepsFor on every row, including rolls of 0 and 7.
        EXPECT_EQ(canMove(c.position, c.roll), c.steps > 0) << c.position << " + " << c.roll;
    }
}

TEST(RulesTest, SafePositions) {
    // Two families of squares 13 apart: 13, 26 and 39 are the other seats' starts in this frame,
    // and 8, 21, 34 and 47 lie 8 past a start.
    const int safe[] = {8, 13, 21, 26, 34, 39, 47};
    for (int p : safe)
        EXPECT_TRUE(isSafePosition(p)) << p;
    // Neighbours of the safe squares catch an off-by-one. 51, 52 and 56 lie beyond the shared
    // track and also give false, so this function alone does not tell whether a piece can be
    // captured there.
    const int unsafe[] = {1, 7, 9, 12, 14, 20, 22, 23, 25, 27, 33, 35, 38, 40, 46, 48, 50, 51, 52, 56};
    for (int p : unsafe)
        EXPECT_FALSE(isSafePosition(p)) << p;
}

TEST(RulesTest, PositionsSeenFromAnotherSeat) {
    struct Case {
        int owner, position, viewer, expected;
    };
    // Each seat's start is 13 squares after the previous one on a ring of 52, so the result is
    // (position + 13 * (owner - viewer)) mod 52. For seat 1 at 45 seen from seat 0 that is 58 - 52
    // = 6.
    const Case cases[] = {
        {1, 10, 0, 23},                                                // green at its 10 stands on red's 23
        {0, 23, 1, 10},                                                // and the other way round
        {2, 0, 0, 26},  {3, 0, 0, 39},  {0, 0, 1, 39},  {1, 45, 0, 6}, // past red's start
        {3, 50, 0, 37}, {0, 50, 3, 11}, {2, 13, 2, 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(positionInFrame(c.owner, c.position, c.viewer), c.expected)
            << "seat " << c.owner << " at " << c.position << " seen from seat " << c.viewer;
}

// The board is written in each player's own frame, so a capture is found only after converting to
// the mover's.
TEST(RulesTest, CaptureRuleOverRelativeFrames) {
    struct Case {
        const char* what;
        GameConfig config;
        std::array<Positions, 4> pins;
        int mover, position, roll;
        int captured; // pin id
    };
    // In the first case seat 0 goes from 20 to 23, where seat 1's piece at its own 10 stands (10 +
    // 13), so pin 5 is captured. Seat 2 at 49 is on that square too (49 + 26 - 52 = 23), and two
    // opposing pieces there shield each other. A captured value of 0 means no capture.
    constexpr int Y = kYard;
    // clang-format off
    const Case cases[] = {
        {"alone on the square", kFour, {{{20, Y, Y, Y}, {10, Y, Y, Y}, {Y, Y, Y, Y}, {Y, Y, Y, Y}}}, 0, 20, 3, 5},
        {"two of one player", kFour, {{{20, Y, Y, Y}, {10, 10, Y, Y}, {Y, Y, Y, Y}, {Y, Y, Y, Y}}}, 0, 20, 3, 0},
        {"two of two players", kFour, {{{20, Y, Y, Y}, {10, Y, Y, Y}, {49, Y, Y, Y}, {Y, Y, Y, Y}}}, 0, 20, 3, 0},
        {"own piece does not shield", kFour, {{{20, 23, Y, Y}, {10, Y, Y, Y}, {Y, Y, Y, Y}, {Y, Y, Y, Y}}}, 0, 20, 3, 5},
        {"safe square 8", kFour, {{{5, Y, Y, Y}, {47, Y, Y, Y}, {Y, Y, Y, Y}, {Y, Y, Y, Y}}}, 0, 5, 3, 0},
        {"safe square: a start", kFour, {{{10, Y, Y, Y}, {0, Y, Y, Y}, {Y, Y, Y, Y}, {Y, Y, Y, Y}}}, 0, 10, 3, 0},
        {"entering", kFour, {{{Y, Y, Y, Y}, {39, Y, Y, Y}, {Y, Y, Y, Y}, {Y, Y, Y, Y}}}, 0, Y, 6, 0},
        {"home column", kFour, {{{48, Y, Y, Y}, {Y, Y, Y, Y}, {Y, Y, Y, Y}, {Y, Y, Y, Y}}}, 0, 48, 4, 0},
        // A piece in its own home column is never compared across players (51 would map to red's 12).
        {"other's home column", kFour, {{{9, Y, Y, Y}, {51, Y, Y, Y}, {Y, Y, Y, Y}, {Y, Y, Y, Y}}}, 0, 9, 3, 0},
        {"across red's start", kFour, {{{1, Y, Y, Y}, {Y, Y, Y, Y}, {Y, Y, Y, Y}, {Y, 18, Y, Y}}}, 0, 1, 4, 14},
        {"blue captures red", kFour, {{{2, Y, Y, Y}, {Y, Y, Y, Y}, {Y, Y, Y, Y}, {9, Y, Y, Y}}}, 3, 9, 6, 1},
        {"partner not captured", kTeam, {{{20, Y, Y, Y}, {Y, Y, Y, Y}, {49, Y, Y, Y}, {Y, Y, Y, Y}}}, 0, 20, 3, 0},
        {"partner does not shield", kTeam, {{{20, Y, Y, Y}, {10, Y, Y, Y}, {49, Y, Y, Y}, {Y, Y, Y, Y}}}, 0, 20, 3, 5},
        {"single play: seat 2 captured", kTwo, {{{20, Y, Y, Y}, {Y, Y, Y, Y}, {49, Y, Y, Y}, {Y, Y, Y, Y}}}, 0, 20, 3, 9},
    };
    // clang-format on
    for (const Case& c : cases) {
        GameState state = arranged(c.config, c.mover);
        for (int p = 0; p < kSeats; ++p)
            place(state, p, c.pins[p]);
        // captureTarget gets the position before the move and works out the landing square from
        // the roll.
        EXPECT_EQ(captureTarget(state, c.mover, c.position, c.roll), c.captured) << c.what;
    }
}

TEST(RulesTest, SeatsInUse) {
    struct Case {
        int seats;
        std::array<bool, 4> used;
    };
    // With two seats the players sit opposite each other, at 0 and 2, so a seat number below the
    // seat count is not enough to be in use.
    const Case cases[] = {
        {2, {true, false, true, false}},
        {3, {true, true, true, false}},
        {4, {true, true, true, true}},
    };
    for (const Case& c : cases)
        for (int seat = 0; seat < kSeats; ++seat)
            EXPECT_EQ(seatInUse(GameConfig{.seats = c.seats}, seat), c.used[seat])
                << c.seats << " seats, " << seat;
}

TEST(RulesTest, ConfigNormalised) {
    struct Case {
        GameConfig given;
        int seats;
    };
    // Seat counts outside 2 to 4 fall back to 2, and team play forces 4 whatever was asked.
    const Case cases[] = {
        {{.seats = 2}, 2},
        {{.seats = 3}, 3},
        {{.seats = 4}, 4},
        {{.seats = 0}, 2},
        {{.seats = 5}, 2},
        {{.seats = 2, .mode = PlayMode::TeamUp}, 4},
        {{.seats = 3, .mode = PlayMode::TeamUp}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalised(c.given).seats, c.seats) << c.given.seats;
}

TEST(RulesTest, NewGameHasEveryPinInItsYard) {
    const GameState state = newGame(kFour);
    for (int p = 0; p < kSeats; ++p) {
        EXPECT_EQ(state.players[p].status, PlayerStatus::ACTIVE);
        for (int k = 0; k < kPinsPerPlayer; ++k) {
            // Ids run from 1 to 16, which leaves 0 free to mean no pin. Player 1's slot 2 has id 4
            // * 1 + 2 + 1 = 7, and playerOfPin and slotOfPin must undo exactly this.
            EXPECT_EQ(state.players[p].pins[k].id, 4 * p + k + 1);
            EXPECT_EQ(state.players[p].pins[k].currentPosition, kYard);
            EXPECT_EQ(playerOfPin(state.players[p].pins[k].id), p);
            EXPECT_EQ(slotOfPin(state.players[p].pins[k].id), k);
        }
    }
    // No seat has the turn yet.
    EXPECT_EQ(state.playerIndex, -1);
}

TEST(RulesTest, ExtraTurnDue) {
    struct Case {
        int roll, bytePinId, lastMoveEnd;
        bool due;
    };
    // A 6, a nonzero bytePinId or a last move ending on 56 is each enough alone. 55, one short of
    // home, is not.
    const Case cases[] = {
        {6, 0, 0, true},  {6, 0, 12, true},  {3, 7, 0, true},  {3, 7, 20, true},
        {3, 0, 56, true}, {3, 0, 55, false}, {5, 0, 0, false}, {1, 0, 30, false},
    };
    for (const Case& c : cases) {
        GameState state = arranged(kFour, 0);
        state.numberGot = c.roll;
        state.bytePinId = c.bytePinId;
        state.AgainDiceTrunOnReachDestination = c.lastMoveEnd;
        EXPECT_EQ(extraTurnDue(state), c.due) << c.roll << " " << c.bytePinId << " " << c.lastMoveEnd;
    }
}

TEST(RulesTest, MoverIsThePartnerOnlyInTeamPlayAfterFinishing) {
    struct Case {
        GameConfig config;
        int finishedPlayer, seat, mover;
    };
    // A finished seat in team play moves the pieces of the seat opposite, so 0 plays for 2 and 1
    // for 3. A finishedPlayer of -1 leaves everybody unfinished.
    const Case cases[] = {
        {kTeam, 0, 0, 2}, {kTeam, 1, 1, 3}, {kTeam, 0, 2, 2}, {kTeam, -1, 3, 3}, {kFour, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GameState state = arranged(c.config, c.seat);
        if (c.finishedPlayer >= 0) finished(state, c.finishedPlayer, 1);
        EXPECT_EQ(moverFor(state, c.seat), c.mover) << c.seat;
    }
}

TEST(RulesTest, PlacesAsTheWinScreenShowsThem) {
    struct Case {
        GameConfig config;
        std::array<int, 4> winPos; // 0: not finished
        std::array<int, 4> places;
    };
    // Unused seats get 0. Players still unfinished share the last place, which against the
    // computer gives 4 to both of them, and in team play partners get the same place.
    const Case cases[] = {
        {kTwo, {0, 0, 1, 0}, {2, 0, 1, 0}},
        {{.seats = 3}, {2, 1, 0, 0}, {2, 1, 3, 0}},
        {kFour, {1, 3, 0, 2}, {1, 3, 4, 2}},
        {{.seats = 4, .opponents = Opponents::Computer}, {2, 1, 0, 0}, {2, 1, 4, 4}},
        {kTeam, {0, 1, 0, 2}, {2, 1, 2, 1}},
        {kTeam, {1, 3, 2, 0}, {1, 2, 1, 2}},
    };
    for (const Case& c : cases) {
        GameState state = arranged(c.config, 0);
        for (int p = 0; p < kSeats; ++p)
            if (c.winPos[p] > 0) finished(state, p, c.winPos[p]);
        EXPECT_EQ(places(state), c.places);
    }
}

} // namespace
} // namespace ludo::rules
