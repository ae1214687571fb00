/*
 * Drives the game engine through complete turns and compares the events it reports, and the state
 * it leaves, with written-out expectations. The table of single turns arranges a position, feeds
 * in a chosen face and, where the roll allows a move, a chosen pin; then it replays the events on
 * a copy of the start to prove that nothing else moved. Smaller tests cover refused steps, movable
 * flags, repeated rolls after a capture and which seats the computer plays. The last part plays
 * seeded games to their end, checking the events after each roll and move and then the order of
 * finishers. A step's events have to be read before the next successful step, which puts its own
 * in their place.
 */
#include "offline/rules/Game.hpp"

#include "offline/rules/Bot.hpp"
#include "offline/rules/Rules.hpp"
#include "offline/rules/SeededRandom.hpp"

#include "RulesTestSupport.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <vector>

#include <gtest/gtest.h>

namespace ludo::rules {
namespace {

using testing::arranged;
using testing::finished;
using testing::place;
using testing::Positions;

constexpr int Y = kYard;
constexpr int H = kHome;
// Two players sit opposite each other in seats 0 and 2, so the turn goes 0, 2, 0, and GameOver
// gives the empty seats 1 and 3 place 0.
constexpr GameConfig kTwo{.seats = 2};
constexpr GameConfig kThree{.seats = 3};
constexpr GameConfig kFour{.seats = 4};
// Partners sit opposite each other: seats 0 and 2 form one team, seats 1 and 3 the other.
constexpr GameConfig kTeam{.seats = 4, .mode = PlayMode::TeamUp};
// In the three computer games seat 0 is the user's and the other seats in use are the computer's.
// That is why the same finish can end the game for seat 0 and let it go on for another seat.
constexpr GameConfig kVsComputer2{.seats = 2, .opponents = Opponents::Computer};
constexpr GameConfig kVsComputer3{.seats = 3, .opponents = Opponents::Computer};
constexpr GameConfig kVsComputer4{.seats = 4, .opponents = Opponents::Computer};
constexpr Positions kInYard{Y, Y, Y, Y};
// Three pieces are home and the fourth is one step short, so a roll of 1 finishes the player. The
// piece to move is the seat's fourth: pin 4, 8, 12 or 16.
constexpr Positions kLastToGo{H, H, H, 55};

// Copies the events into a vector, because std::span has no operator== to compare with an expected
// list, and because the copy outlives the next step.
std::vector<Event> list(std::span<const Event> events) {
    return {events.begin(), events.end()};
}

// One roll (and the move, when one is expected) from an arranged position.
struct Turn {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores, as GoogleTest demands.
    const char* name;
    GameConfig config;
    // The seat whose turn it is. In team play the pieces may belong to someone else: when seat 0
    // has finished, its roll moves seat 2's pieces, which is why Rolled carries both numbers, as
    // in Rolled{0, 2, 4}.
    int seat;
    // Each player's positions count from that player's own start, and the starts lie 13 squares
    // apart on a loop of 52. Seat 1's 10 is therefore seat 0's 23, and seat 2's 49 is too: 49 + 26
    // - 52 = 23.
    std::array<Positions, 4> pins;
    // 0 means still playing, so {} leaves everyone in the game.
    std::array<int, 4> winPos; // players already finished, with their places
    // A value other than 0 gives the roller another turn even when the roll moves nothing. With 5
    // here, a 3 with all pieces in the yard ends in ExtraTurn{0} instead of NextTurn{1}.
    int bytePinId;             // left from an earlier capture
    int face;
    // Pin ids run through the seats, four each: 1-4 for seat 0, 5-8 for seat 1, up to 16.
    int pinId; // 0: the roll moves nothing
    std::vector<Event> afterRoll;
    // Events of the move alone, without those of the roll. GameOver lists the places by seat.
    // Players who have not finished share the last place, so {2, 1, 4, 4} is a user in second
    // place with two computers still on the board. In team play both partners get their team's
    // place, as in {1, 2, 1, 2}.
    std::vector<Event> afterMove;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Turn& turn, std::ostream* os) {
    *os << turn.name;
}

class GameTurn : public ::testing::TestWithParam<Turn> {};

// Runs one row: arrange, roll, move if the row names a pin, then compare positions. A row without
// a pin also has to leave the engine waiting for something other than a move.
TEST_P(GameTurn, ReportsWhatHappened) {
    const Turn& t = GetParam();
    GameState start = arranged(t.config, t.seat);
    for (int p = 0; p < kSeats; ++p)
        place(start, p, t.pins[p]);
    // Comes after the positions are placed, so that what is set for a finished player is not
    // overwritten by the row's pins, which stand in the yard for such players.
    for (int p = 0; p < kSeats; ++p)
        if (t.winPos[p] > 0) finished(start, p, t.winPos[p]);
    start.bytePinId = t.bytePinId;

    Game game(start);
    ASSERT_EQ(game.rollFace(t.face), StepResult::Done);
    EXPECT_EQ(list(game.events()), t.afterRoll);
    // Kept before the move, whose events replace these. Both lists together are needed for the
    // replay below.
    std::vector<Event> all = list(game.events());
    if (t.pinId != 0) {
        // A fatal check: without a pending move the call below would be refused, and the later
        // comparisons would only add noise.
        ASSERT_EQ(game.state().phase, Phase::AwaitingMove);
        ASSERT_EQ(game.move(t.pinId), StepResult::Done);
        EXPECT_EQ(list(game.events()), t.afterMove);
        all.insert(all.end(), game.events().begin(), game.events().end());
    } else {
        EXPECT_NE(game.state().phase, Phase::AwaitingMove);
    }

    // The records agree with the events: only moved and captured pieces changed place.
    GameState expected = start;
    // Replays the events in order on the starting position. For a capture at 23, pin 1 goes from
    // 20 to 23 and pin 5 to the yard. Comparing all sixteen pieces afterwards finds both a piece
    // that moved without an event and an event without a move.
    for (const Event& e : all) {
        if (const auto* m = std::get_if<Moved>(&e))
            expected.players[m->player].pins[slotOfPin(m->pinId)].currentPosition = m->to;
        if (const auto* c = std::get_if<Captured>(&e))
            expected.players[c->player].pins[slotOfPin(c->pinId)].currentPosition = kYard;
    }
    for (int p = 0; p < kSeats; ++p)
        for (int k = 0; k < kPinsPerPlayer; ++k)
            EXPECT_EQ(game.state().players[p].pins[k].currentPosition,
                      expected.players[p].pins[k].currentPosition)
                << "player " << p << " pin " << k;
}

// clang-format off
const Turn kTurns[] = {
    // Entering only on a six.
    {"EnterOnSix", kFour, 0, {kInYard, kInYard, kInYard, kInYard}, {}, 0, 6, 3,
     {Rolled{0, 0, 6}}, {Moved{0, 3, Y, 0}, ExtraTurn{0}}},
    {"NoEnterOnOne", kFour, 0, {kInYard, kInYard, kInYard, kInYard}, {}, 0, 1, 0,
     {Rolled{0, 0, 1}, NoMove{0}, NextTurn{1}}, {}},
    {"NoEnterOnTwo", kFour, 0, {kInYard, kInYard, kInYard, kInYard}, {}, 0, 2, 0,
     {Rolled{0, 0, 2}, NoMove{0}, NextTurn{1}}, {}},
    {"NoEnterOnThree", kFour, 0, {kInYard, kInYard, kInYard, kInYard}, {}, 0, 3, 0,
     {Rolled{0, 0, 3}, NoMove{0}, NextTurn{1}}, {}},
    {"NoEnterOnFour", kFour, 0, {kInYard, kInYard, kInYard, kInYard}, {}, 0, 4, 0,
     {Rolled{0, 0, 4}, NoMove{0}, NextTurn{1}}, {}},
    {"NoEnterOnFive", kFour, 0, {kInYard, kInYard, kInYard, kInYard}, {}, 0, 5, 0,
     {Rolled{0, 0, 5}, NoMove{0}, NextTurn{1}}, {}},
    // Exact landing.
    {"FiftyFourPlusThreeCannotMove", kFour, 0, {{{54, Y, Y, Y}, kInYard, kInYard, kInYard}}, {}, 0, 3, 0,
     {Rolled{0, 0, 3}, NoMove{0}, NextTurn{1}}, {}},
    {"FiftyFourPlusTwoReachesHome", kFour, 0, {{{54, Y, Y, Y}, kInYard, kInYard, kInYard}}, {}, 0, 2, 1,
     {Rolled{0, 0, 2}}, {Moved{0, 1, 54, H}, ReachedHome{0, 1}, ExtraTurn{0}}},
    {"FiftyFourPlusOne", kFour, 0, {{{54, Y, Y, Y}, kInYard, kInYard, kInYard}}, {}, 0, 1, 1,
     {Rolled{0, 0, 1}}, {Moved{0, 1, 54, 55}, NextTurn{1}}},
    {"OrdinaryMovePassesTheTurn", kFour, 0, {{{10, Y, Y, Y}, kInYard, kInYard, kInYard}}, {}, 0, 4, 1,
     {Rolled{0, 0, 4}}, {Moved{0, 1, 10, 14}, NextTurn{1}}},
    // Captures over relative frames, safe squares, entering.
    {"CaptureGreenAtItsTen", kFour, 0, {{{20, Y, Y, Y}, {10, Y, Y, Y}, kInYard, kInYard}}, {}, 0, 3, 1,
     {Rolled{0, 0, 3}}, {Moved{0, 1, 20, 23}, Captured{1, 5, 10, 1}, ExtraTurn{0}}},
    {"SecondPieceShields", kFour, 0, {{{20, Y, Y, Y}, {10, 10, Y, Y}, kInYard, kInYard}}, {}, 0, 3, 1,
     {Rolled{0, 0, 3}}, {Moved{0, 1, 20, 23}, NextTurn{1}}},
    {"PiecesOfTwoPlayersShield", kFour, 0, {{{20, Y, Y, Y}, {10, Y, Y, Y}, {49, Y, Y, Y}, kInYard}}, {}, 0, 3, 1,
     {Rolled{0, 0, 3}}, {Moved{0, 1, 20, 23}, NextTurn{1}}},
    {"SafeSquareEight", kFour, 0, {{{5, Y, Y, Y}, {47, Y, Y, Y}, kInYard, kInYard}}, {}, 0, 3, 1,
     {Rolled{0, 0, 3}}, {Moved{0, 1, 5, 8}, NextTurn{1}}},
    {"SafeSquareOnAStart", kFour, 0, {{{20, Y, Y, Y}, kInYard, {0, Y, Y, Y}, kInYard}}, {}, 0, 6, 1,
     {Rolled{0, 0, 6}}, {Moved{0, 1, 20, 26}, ExtraTurn{0}}},
    {"EnteringNeverCaptures", kFour, 0, {{kInYard, {39, Y, Y, Y}, kInYard, kInYard}}, {}, 0, 6, 1,
     {Rolled{0, 0, 6}}, {Moved{0, 1, Y, 0}, ExtraTurn{0}}},
    {"ComputerSeatCapturesUser", kVsComputer4, 3, {{{2, Y, Y, Y}, kInYard, kInYard, {9, Y, Y, Y}}}, {}, 0, 6, 13,
     {Rolled{3, 3, 6}}, {Moved{3, 13, 9, 15}, Captured{0, 1, 2, 13}, ExtraTurn{3}}},
    // Rolling again with no possible move.
    {"SixWithNoMoveRollsAgain", kFour, 0, {{{51, 52, 53, H}, kInYard, kInYard, kInYard}}, {}, 0, 6, 0,
     {Rolled{0, 0, 6}, NoMove{0}, ExtraTurn{0}}, {}},
    {"CaptureWithNoMoveRollsAgain", kFour, 0, {kInYard, kInYard, kInYard, kInYard}, {}, 5, 3, 0,
     {Rolled{0, 0, 3}, NoMove{0}, ExtraTurn{0}}, {}},
    // Turn order over hidden and finished seats.
    {"TwoSeatsSkipSeatOne", kTwo, 0, {kInYard, kInYard, kInYard, kInYard}, {}, 0, 1, 0,
     {Rolled{0, 0, 1}, NoMove{0}, NextTurn{2}}, {}},
    {"TwoSeatsSkipSeatThree", kTwo, 2, {kInYard, kInYard, kInYard, kInYard}, {}, 0, 1, 0,
     {Rolled{2, 2, 1}, NoMove{2}, NextTurn{0}}, {}},
    {"ThreeSeatsSkipSeatThree", kThree, 2, {kInYard, kInYard, kInYard, kInYard}, {}, 0, 4, 0,
     {Rolled{2, 2, 4}, NoMove{2}, NextTurn{0}}, {}},
    {"ThreeSeatsInOrder", kThree, 1, {kInYard, kInYard, kInYard, kInYard}, {}, 0, 4, 0,
     {Rolled{1, 1, 4}, NoMove{1}, NextTurn{2}}, {}},
    {"FinishedPlayerPassedOver", kFour, 0, {kInYard, kInYard, kInYard, kInYard}, {0, 1, 0, 0}, 0, 1, 0,
     {Rolled{0, 0, 1}, NoMove{0}, NextTurn{2}}, {}},
    {"TwoFinishedPassedOver", kVsComputer4, 0, {kInYard, kInYard, kInYard, kInYard}, {0, 1, 2, 0}, 0, 1, 0,
     {Rolled{0, 0, 1}, NoMove{0}, NextTurn{3}}, {}},
    {"TeamFinishedPlayerKeepsItsSeat", kTeam, 0, {kInYard, kInYard, kInYard, kInYard}, {0, 1, 0, 0}, 0, 1, 0,
     {Rolled{0, 0, 1}, NoMove{0}, NextTurn{1}}, {}},
    // Team play: a finished player rolls for the partner.
    {"TeamFinishedRollsForPartner", kTeam, 0, {{kInYard, kInYard, {10, Y, Y, Y}, kInYard}}, {1, 0, 0, 0}, 0, 4, 9,
     {Rolled{0, 2, 4}}, {Moved{2, 9, 10, 14}, NextTurn{1}}},
    {"TeamPartnerEntersOnSix", kTeam, 1, {kInYard, kInYard, kInYard, kInYard}, {0, 1, 0, 0}, 0, 6, 13,
     {Rolled{1, 3, 6}}, {Moved{3, 13, Y, 0}, ExtraTurn{1}}},
    {"TeamFinishedPartnerStuck", kTeam, 0, {kInYard, kInYard, kInYard, kInYard}, {1, 0, 0, 0}, 0, 2, 0,
     {Rolled{0, 2, 2}, NoMove{0}, NextTurn{1}}, {}},
    // The end of a game: two seats.
    {"TwoSeatsFirstFinisherWins", kTwo, 0, {kLastToGo, kInYard, kInYard, kInYard}, {}, 0, 1, 4,
     {Rolled{0, 0, 1}}, {Moved{0, 4, 55, H}, ReachedHome{0, 4}, PlayerFinished{0, 1}, GameOver{{1, 0, 2, 0}}}},
    {"TwoSeatsSeatTwoWins", kTwo, 2, {kInYard, kInYard, kLastToGo, kInYard}, {}, 0, 1, 12,
     {Rolled{2, 2, 1}}, {Moved{2, 12, 55, H}, ReachedHome{2, 12}, PlayerFinished{2, 1}, GameOver{{2, 0, 1, 0}}}},
    // Three seats: the second finisher ends it.
    {"ThreeSeatsFirstFinisherPlaysOn", kThree, 1, {kInYard, kLastToGo, kInYard, kInYard}, {}, 0, 1, 8,
     {Rolled{1, 1, 1}}, {Moved{1, 8, 55, H}, ReachedHome{1, 8}, PlayerFinished{1, 1}, NextTurn{2}}},
    {"ThreeSeatsSecondFinisherEnds", kThree, 2, {kInYard, kInYard, kLastToGo, kInYard}, {0, 1, 0, 0}, 0, 1, 12,
     {Rolled{2, 2, 1}}, {Moved{2, 12, 55, H}, ReachedHome{2, 12}, PlayerFinished{2, 2}, GameOver{{3, 1, 2, 0}}}},
    // Four single players: the third finisher ends it.
    {"FourSeatsFirstFinisher", kFour, 3, {kInYard, kInYard, kInYard, kLastToGo}, {}, 0, 1, 16,
     {Rolled{3, 3, 1}}, {Moved{3, 16, 55, H}, ReachedHome{3, 16}, PlayerFinished{3, 1}, NextTurn{0}}},
    {"FourSeatsSecondFinisher", kFour, 0, {kLastToGo, kInYard, kInYard, kInYard}, {0, 1, 0, 0}, 0, 1, 4,
     {Rolled{0, 0, 1}}, {Moved{0, 4, 55, H}, ReachedHome{0, 4}, PlayerFinished{0, 2}, NextTurn{2}}},
    {"FourSeatsThirdFinisherEnds", kFour, 2, {kInYard, kInYard, kLastToGo, kInYard}, {1, 2, 0, 0}, 0, 1, 12,
     {Rolled{2, 2, 1}}, {Moved{2, 12, 55, H}, ReachedHome{2, 12}, PlayerFinished{2, 3}, GameOver{{1, 2, 3, 4}}}},
    // Against the computer: over as soon as the user finishes.
    {"ComputerFinishesFirst", kVsComputer4, 1, {kInYard, kLastToGo, kInYard, kInYard}, {}, 0, 1, 8,
     {Rolled{1, 1, 1}}, {Moved{1, 8, 55, H}, ReachedHome{1, 8}, PlayerFinished{1, 1}, NextTurn{2}}},
    {"UserFinishesSecondAndItEnds", kVsComputer4, 0, {kLastToGo, kInYard, kInYard, kInYard}, {0, 1, 0, 0}, 0, 1, 4,
     {Rolled{0, 0, 1}}, {Moved{0, 4, 55, H}, ReachedHome{0, 4}, PlayerFinished{0, 2}, GameOver{{2, 1, 4, 4}}}},
    {"UserFinishesFirstOfThree", kVsComputer3, 0, {kLastToGo, kInYard, kInYard, kInYard}, {}, 0, 1, 4,
     {Rolled{0, 0, 1}}, {Moved{0, 4, 55, H}, ReachedHome{0, 4}, PlayerFinished{0, 1}, GameOver{{1, 3, 3, 0}}}},
    {"TwoComputersFinishedPlayOn", kVsComputer4, 2, {kInYard, kInYard, kLastToGo, kInYard}, {0, 1, 0, 0}, 0, 1, 12,
     {Rolled{2, 2, 1}}, {Moved{2, 12, 55, H}, ReachedHome{2, 12}, PlayerFinished{2, 2}, NextTurn{3}}},
    {"ThirdComputerFinisherEnds", kVsComputer4, 3, {kInYard, kInYard, kInYard, kLastToGo}, {0, 1, 2, 0}, 0, 1, 16,
     {Rolled{3, 3, 1}}, {Moved{3, 16, 55, H}, ReachedHome{3, 16}, PlayerFinished{3, 3}, GameOver{{4, 1, 2, 3}}}},
    {"ComputerWinsTwoSeats", kVsComputer2, 2, {kInYard, kInYard, kLastToGo, kInYard}, {}, 0, 1, 12,
     {Rolled{2, 2, 1}}, {Moved{2, 12, 55, H}, ReachedHome{2, 12}, PlayerFinished{2, 1}, GameOver{{2, 0, 1, 0}}}},
    // Team play: over when both players of one team have finished.
    {"TeamFirstFinisherRollsAgain", kTeam, 1, {kInYard, kLastToGo, kInYard, kInYard}, {}, 0, 1, 8,
     {Rolled{1, 1, 1}}, {Moved{1, 8, 55, H}, ReachedHome{1, 8}, PlayerFinished{1, 1}, ExtraTurn{1}}},
    {"TeamCompleted", kTeam, 2, {kInYard, kInYard, kLastToGo, kInYard}, {1, 0, 0, 0}, 0, 1, 12,
     {Rolled{2, 2, 1}}, {Moved{2, 12, 55, H}, ReachedHome{2, 12}, PlayerFinished{2, 2}, GameOver{{1, 2, 1, 2}}}},
    {"TeamsSplitPlayOn", kTeam, 1, {kInYard, kLastToGo, kInYard, kInYard}, {1, 0, 0, 0}, 0, 1, 8,
     {Rolled{1, 1, 1}}, {Moved{1, 8, 55, H}, ReachedHome{1, 8}, PlayerFinished{1, 2}, ExtraTurn{1}}},
    {"TeamThirdFinisherEnds", kTeam, 3, {kInYard, kInYard, kInYard, kLastToGo}, {1, 2, 0, 0}, 0, 1, 16,
     {Rolled{3, 3, 1}}, {Moved{3, 16, 55, H}, ReachedHome{3, 16}, PlayerFinished{3, 3}, GameOver{{2, 1, 2, 1}}}},
    {"TeamPartnerBroughtHomeBySeatZero", kTeam, 0, {kInYard, kInYard, kLastToGo, kInYard}, {1, 0, 0, 0}, 0, 1, 12,
     {Rolled{0, 2, 1}}, {Moved{2, 12, 55, H}, ReachedHome{2, 12}, PlayerFinished{2, 2}, GameOver{{1, 2, 1, 2}}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, GameTurn, ::testing::ValuesIn(kTurns),
                         [](const auto& info) { return info.param.name; });

// The constructor itself reports the first NextTurn, so a caller can handle the opening turn like
// any later one.
TEST(GameTest, NewGameGivesTheFirstTurnToSeatZero) {
    const Game game(kFour);
    EXPECT_EQ(list(game.events()), (std::vector<Event>{NextTurn{0}}));
    EXPECT_EQ(game.state().phase, Phase::AwaitingRoll);
    EXPECT_EQ(game.state().playerIndex, 0);
}

// A refused step has to leave the state as it was, and a refused move must also keep the events of
// the roll before it.
TEST(GameTest, RefusedStepsChangeNothing) {
    struct Case {
        const char* what;
        // Since 0 is taken for "no roll", -1 stands for trying to roll a 0. Both bad-face rows end
        // after the roll.
        int face;  // 0: no roll before the move
        // Rows that get past the roll do pass this value to move, even when it is 0: the "pin 0"
        // row tests exactly that.
        int pinId; // 0: no move
        StepResult expected;
    };
    const Case cases[] = {
        {"move before rolling", 0, 1, StepResult::WrongPhase},
        {"face 0", -1, 0, StepResult::BadFace},
        {"face 7", 7, 0, StepResult::BadFace},
        {"another player's pin", 4, 5, StepResult::NotMoversPin},
        {"no such pin", 4, 17, StepResult::NotMoversPin},
        {"pin 0", 4, 0, StepResult::NotMoversPin},
        {"pin in the yard on a 4", 4, 2, StepResult::CannotMove},
        {"pin overshooting home", 4, 3, StepResult::CannotMove},
    };
    for (const Case& c : cases) {
        GameState start = arranged(kFour, 0);
        // One position serves all the rows. On a 4, pin 1 can go from 10 to 14, which keeps the
        // game waiting for a move; pin 2 cannot leave the yard without a six, and pin 3 would land
        // on 58, past home at 56.
        place(start, 0, {10, Y, 54, Y});
        Game game(start);
        if (c.face == -1 || c.face == 7) {
            EXPECT_EQ(game.rollFace(c.face == -1 ? 0 : 7), c.expected) << c.what;
            EXPECT_EQ(game.state(), start) << c.what;
            continue;
        }
        if (c.face > 0) {
            ASSERT_EQ(game.rollFace(c.face), StepResult::Done) << c.what;
        }
        // Taken after the roll, because a successful roll changes the state and only the refused
        // move is under test.
        const GameState before = game.state();
        const std::vector<Event> eventsBefore = list(game.events());
        EXPECT_EQ(game.move(c.pinId), c.expected) << c.what;
        EXPECT_EQ(game.state(), before) << c.what;
        EXPECT_EQ(list(game.events()), eventsBefore) << c.what;
    }
}

// Seat 0 brings its last piece home in a game of two, which ends it. After that both ways to roll
// and the move are refused because of the phase, even with a valid face or pin.
TEST(GameTest, NothingAfterTheEnd) {
    GameState start = arranged(kTwo, 0);
    place(start, 0, kLastToGo);
    Game game(start);
    ASSERT_EQ(game.rollFace(1), StepResult::Done);
    ASSERT_EQ(game.move(4), StepResult::Done);
    ASSERT_EQ(game.state().phase, Phase::Over);
    SeededRandom random(1);
    EXPECT_EQ(game.roll(random), StepResult::WrongPhase);
    EXPECT_EQ(game.rollFace(6), StepResult::WrongPhase);
    EXPECT_EQ(game.move(1), StepResult::WrongPhase);
}

// Checks the flags a roll leaves on the pieces and the pin that can be moved without asking. That
// pin exists only when exactly one piece can move; four pieces waiting in the yard on a six still
// count as four choices.
TEST(GameTest, MovableFlagsAndAutomaticMove) {
    struct Case {
        Positions pins;
        int face;
        std::array<bool, 4> moveble;
        // A pin id counted from 1, while the flags above are indexed from 0: a lone flag at index
        // 2 means pin 3.
        std::optional<int> automatic;
    };
    // The last two rows show the edge of exact landing. From 51 a 6 would reach 57, so only the
    // yard piece can move; a 5 reaches 56, which is home, while the yard piece stays put.
    const Case cases[] = {
        {{Y, Y, Y, Y}, 6, {true, true, true, true}, std::nullopt},
        {{10, Y, Y, Y}, 3, {true, false, false, false}, 1},
        {{10, Y, 54, Y}, 2, {true, false, true, false}, std::nullopt},
        {{10, Y, 54, Y}, 3, {true, false, false, false}, 1},
        {{H, 51, Y, H}, 6, {false, false, true, false}, 3},
        {{H, 51, Y, H}, 5, {false, true, false, false}, 2},
    };
    for (const Case& c : cases) {
        GameState start = arranged(kFour, 0);
        place(start, 0, c.pins);
        Game game(start);
        ASSERT_EQ(game.rollFace(c.face), StepResult::Done);
        for (int k = 0; k < kPinsPerPlayer; ++k)
            EXPECT_EQ(game.state().players[0].pins[k].moveble, c.moveble[k])
                << "face " << c.face << " pin " << k;
        EXPECT_EQ(automaticPin(game.state()), c.automatic) << "face " << c.face;
    }
}

// Shows how long the effect of a capture lasts: it survives rolls that move nothing and ends with
// the next move that captures nothing.
TEST(GameTest, CaptureKeepsTheRollerRollingUntilAMove) {
    GameState start = arranged(kFour, 0);
    place(start, 0, {20, Y, Y, Y});
    // Seat 1's 10 is square 23 for seat 0, where pin 1 lands from 20 on a 3.
    place(start, 1, {10, Y, Y, Y});
    Game game(start);
    ASSERT_EQ(game.rollFace(3), StepResult::Done);
    ASSERT_EQ(game.move(1), StepResult::Done);
    // Holds the id of the captured piece, here seat 1's first, and not that of the piece that
    // captured it.
    EXPECT_EQ(game.state().bytePinId, 5);
    // The capturer is arranged to have nothing to move; the capture still gives roll after roll.
    GameState stuck = game.state();
    // Neither a 4 nor a 5 can be used now: from 53 they lead to 57 and 58, and the yard needs a
    // six. The captured pin is part of the copied state, so the second game goes on from the
    // capture.
    place(stuck, 0, {H, 53, Y, Y});
    Game again(stuck);
    ASSERT_EQ(again.rollFace(4), StepResult::Done);
    EXPECT_EQ(list(again.events()), (std::vector<Event>{Rolled{0, 0, 4}, NoMove{0}, ExtraTurn{0}}));
    ASSERT_EQ(again.rollFace(5), StepResult::Done);
    EXPECT_EQ(list(again.events()), (std::vector<Event>{Rolled{0, 0, 5}, NoMove{0}, ExtraTurn{0}}));
    // Two rolls without a move have not cleared it; otherwise the second one would have passed the
    // turn.
    EXPECT_EQ(again.state().bytePinId, 5);
    // The next move that captures nothing ends it.
    ASSERT_EQ(again.rollFace(2), StepResult::Done);
    // 53 + 2 = 55 is short of home and captures nothing, so no reason for another roll is left and
    // the turn goes to seat 1.
    ASSERT_EQ(again.move(2), StepResult::Done);
    EXPECT_EQ(list(again.events()), (std::vector<Event>{Moved{0, 2, 53, 55}, NextTurn{1}}));
    EXPECT_EQ(again.state().bytePinId, 0);
}

// One roll by seat 0 has to advance only its own bag. A shared bag would let one player's rolls
// change what the others can draw.
TEST(GameTest, EachSeatRollsItsOwnBag) {
    Game game(kFour);
    SeededRandom random(3);
    ASSERT_EQ(game.roll(random), StepResult::Done);
    EXPECT_EQ(game.state().bags[0].sequence(), 1);
    for (int seat = 1; seat < kSeats; ++seat)
        EXPECT_EQ(game.state().bags[seat].sequence(), 0) << seat;
}

// Asks the two questions a driver of the game needs: whether the computer rolls for this seat, and
// whether it has to pick a piece.
TEST(GameTest, WhoTheComputerPlaysFor) {
    struct Case {
        GameConfig config;
        int seat;
        Positions pins;
        int face;
        // They are read at different times: the first before the roll, the second after it, when
        // the movable pieces are known. With a single movable piece the computer rolls but has
        // nothing to choose.
        bool rolls, chooses;
    };
    const Case cases[] = {
        {kVsComputer4, 0, {10, 20, Y, Y}, 3, false, false}, // the user taps
        {kVsComputer4, 1, {10, 20, Y, Y}, 3, true, true},
        {kVsComputer4, 1, {10, Y, Y, Y}, 3, true, false}, // one choice: moved without asking
        {kVsComputer2, 2, {10, 20, Y, Y}, 3, true, true},
        {kFour, 1, {10, 20, Y, Y}, 3, false, false}, // pass-and-play
    };
    for (const Case& c : cases) {
        GameState start = arranged(c.config, c.seat);
        place(start, c.seat, c.pins);
        Game game(start);
        EXPECT_EQ(computerRolls(game.state()), c.rolls) << c.seat;
        ASSERT_EQ(game.rollFace(c.face), StepResult::Done);
        EXPECT_EQ(computerChooses(game.state()), c.chooses) << c.seat;
    }
}

// Plays a game to its end with the computer's choice on every seat.
struct PlayedGame {
    // Stays false when a check fails on the way or the step limit runs out first.
    bool ended = false;
    // Collected by brokenRule over the whole game and read afterwards by checkEnding.
    std::vector<Event> finishes; // PlayerFinished and GameOver events, in order
};

// The checks run after every step, so they stay plain code and report only what went wrong. Pieces
// change place only through Moved and Captured, so checking those events checks every position.
const char* brokenRule(const GameState& state, std::span<const Event> events, PlayedGame& played) {
    // A capture is judged by the move that caused it, so the last Moved is remembered while the
    // list is read. This needs Moved to come before Captured within the same step.
    int lastTo = 0;
    int lastMover = 0;
    for (const Event& e : events) {
        if (const auto* m = std::get_if<Moved>(&e)) {
            // Pieces only go forward. A target in the yard is refused too, since going back there
            // is reported as Captured.
            if (m->to < kStart || m->to > kHome || m->to <= m->from) return "moved outside -1..56";
            lastTo = m->to;
            lastMover = m->player;
        } else if (const auto* c = std::get_if<Captured>(&e)) {
            // Past the loop each player has squares of its own, where no other player's piece can
            // stand.
            if (!isOnLoop(lastTo)) return "capture off the loop";
            // The square is tested in both frames, the mover's and the captured player's, because
            // each position counts from its own start.
            if (isSafePosition(lastTo) || isSafePosition(c->position) || c->position == kStart)
                return "capture on a safe square";
            // Translates the captured piece's square into the mover's frame. Seat 1's 10 becomes
            // 23 for seat 0 and has to equal the square just reached.
            if (positionInFrame(c->player, c->position, lastMover) != lastTo)
                return "capture on another square";
            if (c->player == lastMover) return "captured its own piece";
            if (state.config.mode == PlayMode::TeamUp && c->player == partnerOf(lastMover))
                return "captured the partner's piece";
            // The state is the one after the step, so the captured piece must already be back in
            // its yard.
            if (state.players[c->player].pins[slotOfPin(c->pinId)].currentPosition != kYard)
                return "captured piece not in its yard";
        } else if (const auto* f = std::get_if<PlayerFinished>(&e)) {
            if (pinsAtHome(state.players[f->player]) != kPinsPerPlayer)
                return "a finished player has a piece away from home";
            played.finishes.push_back(e);
        } else if (std::holds_alternative<GameOver>(e)) {
            played.finishes.push_back(e);
        }
    }
    // A null pointer means that no rule was broken; otherwise the text says which one.
    return nullptr;
}

// At the end: every finished player has all four pieces at home, nothing of an empty seat moved, and
// every position is within -1..56.
const char* brokenFinalState(const GameState& state) {
    for (int p = 0; p < kSeats; ++p) {
        for (const Pin& pin : state.players[p].pins) {
            if (pin.currentPosition < kYard || pin.currentPosition > kHome) return "position outside -1..56";
            // In a game of two this covers seats 1 and 3, whose pieces have to stay where they
            // began.
            if (!seatInUse(state.config, p) && pin.currentPosition != kYard)
                return "a piece of an empty seat moved";
        }
        if (state.players[p].status == PlayerStatus::WINNER && pinsAtHome(state.players[p]) != kPinsPerPlayer)
            return "a finished player has a piece away from home";
    }
    return nullptr;
}

// Plays one game from a seed and returns at the first problem. The seed is in each failure
// message, so the same game can be played again.
PlayedGame playOut(GameConfig config, std::uint32_t seed) {
    Game game(config);
    SeededRandom random(seed);
    PlayedGame played;
    // Reports with ADD_FAILURE because the fatal ASSERT macros work only in functions returning
    // void. The result tells the caller whether to go on.
    const auto check = [&](const char* problem) {
        if (problem) ADD_FAILURE() << problem << ", seed " << seed;
        return problem == nullptr;
    };
    // The limit turns a game that would not end into a failed test instead of a hang.
    for (int step = 0; step < 20000 && game.state().phase != Phase::Over; ++step) {
        if (!check(game.roll(random) == StepResult::Done ? nullptr : "roll refused")) return played;
        // The roll's events are checked here and the move's further down, as the move replaces
        // them.
        if (!check(brokenRule(game.state(), game.events(), played))) return played;
        if (game.state().phase == Phase::AwaitingMove) {
            // A forced move is taken directly; the bot is asked only when there is a real choice.
            std::optional<int> pin = automaticPin(game.state());
            if (!pin) pin = Bot::choosePin(game.state(), game.state().numberGot);
            // The pin is tested before it is dereferenced, so an empty answer from the bot is
            // reported like a refused move.
            if (!check(pin && game.move(*pin) == StepResult::Done ? nullptr
                                                                  : "no move for a roll that allows one"))
                return played;
            if (!check(brokenRule(game.state(), game.events(), played))) return played;
        }
    }
    check(brokenFinalState(game.state()));
    played.ended = game.state().phase == Phase::Over;
    return played;
}

// How each kind of game must end, given the order in which players finished.
void checkEnding(GameConfig config, const PlayedGame& played, std::uint32_t seed) {
    // Checked first because back() on an empty vector is undefined.
    ASSERT_FALSE(played.finishes.empty()) << "seed " << seed;
    ASSERT_TRUE(std::holds_alternative<GameOver>(played.finishes.back())) << "seed " << seed;
    std::vector<int> order;
    for (const Event& e : played.finishes)
        if (const auto* f = std::get_if<PlayerFinished>(&e)) {
            // Runs before the player is added, so size() + 1 is the place just taken: the first
            // finisher finds an empty list and must have place 1.
            ASSERT_EQ(f->winPos, std::min<int>(order.size() + 1, 3)) << "seed " << seed;
            order.push_back(f->player);
        }
    const int seats = normalised(config).seats;
    if (config.mode == PlayMode::TeamUp) {
        const int last = order.back();
        // The last finisher has to complete a team, so the partner must stand earlier in the list.
        // With the order 0, 1, 2 the last is 2 and its partner 0 is found; 0, 1 alone would fail.
        const auto found = std::find(order.begin(), order.end() - 1, partnerOf(last));
        ASSERT_NE(found, order.end() - 1) << "team play ended without a whole team home, seed " << seed;
    } else if (config.opponents == Opponents::Computer) {
        // Two endings are valid: the user finishes, or all the computers do. With four seats, 1, 0
        // ends by the user and 1, 2, 3 by three finished computers.
        const bool userLast = order.back() == 0;
        ASSERT_TRUE(userLast || static_cast<int>(order.size()) == seats - 1) << "seed " << seed;
        // The user's finish ends the game at once, so seat 0 may not appear before the last entry.
        ASSERT_EQ(std::count(order.begin(), order.end() - 1, 0), 0) << "seed " << seed;
    } else {
        // Play goes on until one player is left: one finisher of two, two of three, three of four.
        ASSERT_EQ(static_cast<int>(order.size()), seats - 1) << "seed " << seed;
    }
}

TEST(GameTest, TenThousandComputerGamesEndWithinTheRules) {
    const GameConfig configs[] = {kTwo, kThree, kFour, kTeam, kVsComputer2, kVsComputer3, kVsComputer4};
    for (std::uint32_t seed = 1; seed <= 10000; ++seed) {
        // Takes the seven kinds of game in turn, which gives each more than 1400 of the 10000
        // seeds.
        const GameConfig config = configs[seed % std::size(configs)];
        const PlayedGame played = playOut(config, seed);
        // The failures added in playOut do not stop the test by themselves, so they are looked for
        // here, before the ending of a broken game is judged.
        ASSERT_FALSE(HasFailure()) << "seed " << seed;
        ASSERT_TRUE(played.ended) << "game did not end, seed " << seed;
        checkEnding(config, played, seed);
        // A fatal check inside checkEnding leaves only that function; this one stops the loop.
        ASSERT_FALSE(HasFailure()) << "seed " << seed;
    }
}

// Compares complete event lists, so a difference in a single roll or move shows, even if both
// games have the same winner.
TEST(GameTest, SameSeedSameGame) {
    auto play = [](std::uint32_t seed) {
        Game game(kFour);
        SeededRandom random(seed);
        std::vector<Event> all;
        while (game.state().phase != Phase::Over) {
            game.roll(random);
            // Appended before the move, which would replace them.
            all.insert(all.end(), game.events().begin(), game.events().end());
            if (game.state().phase == Phase::AwaitingMove) {
                // The bot is asked even when only one piece can move, unlike in playOut. Without
                // an answer value() throws, which fails the test.
                game.move(Bot::choosePin(game.state(), game.state().numberGot).value());
                all.insert(all.end(), game.events().begin(), game.events().end());
            }
        }
        return all;
    };
    EXPECT_EQ(play(11), play(11));
    EXPECT_NE(play(11), play(12));
}

} // namespace
} // namespace ludo::rules
