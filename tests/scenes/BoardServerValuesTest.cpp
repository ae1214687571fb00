// The online board against times, counts and positions a server can send as any 32-bit value: the
// waiting countdowns, the turn ring, the missed-turn count and the user's own seat position. Every case
// must show something sensible; the sanitizer build shows that none overflows on the way.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "engine/storage/Prefs.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "match/BoardView.hpp"
#include "match/PlayerView.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "net/PvObject.hpp"
#include "scenes/BoardFixture.hpp"

namespace {

using ludo::match::BoardView;
using ludo::match::PlayerView;
using ludo::net::PvObject;
using ludo::testsupport::BoardFixture;
namespace json = boost::json;

// The two ends of the 32-bit range. Negating kMax is still representable (it is kMin + 1), so the
// tables below can write -kMax, while kMax - (-kMax) no longer fits in 32 bits.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Goes through JSON text rather than filling the object directly, so extreme numbers pass the
// parser as a server's would. A failed parse is recorded as a test failure and yields an empty
// object, so no empty optional is dereferenced.
PvObject param(const json::object& o) {
    auto p = PvObject::tryParse(json::serialize(o));
    EXPECT_TRUE(p.has_value());
    return p.value_or(PvObject());
}

PvObject countdown(std::int32_t maxTime, std::int32_t currentTime) {
    return param({{"MAX_TIME", maxTime}, {"CURRENT_TIME", currentTime}});
}

// The skip count comes last with a default, so cases that don't care about it can write just
// {"bob", 2}.
struct Entry {
    std::string userName;
    std::int32_t pos;
    std::int32_t noOfSkipTurn = 0;
};

// Positions and skip counts go in unchecked, since out-of-range ones are what the tests feed the
// board. The pin lists stay empty because no case here looks at pieces.
PvObject refresh(const std::vector<Entry>& entries) {
    json::array list;
    for (const auto& e : entries)
        list.push_back(json::object{{"userName", e.userName},
                                    {"name", "Name " + e.userName},
                                    {"image", "3"},
                                    {"pos", e.pos},
                                    {"status", 0},
                                    {"noOfSkipTurn", e.noOfSkipTurn},
                                    {"pins", json::array{}}});
    return param({{"status", true}, {"roomStatus", true}, {"roomCategory", 0}, {"PLAYER", list}});
}

// CURRENT_TIME is the part of the turn already used, not the part left: 20 and 5 describe a turn
// with 15 seconds to go.
PvObject diceTurn(const std::string& user, std::int32_t maxTime, std::int32_t currentTime,
                  std::int32_t skips = 0) {
    return param({{"PLAYER", json::object{{"userName", user}, {"noOfSkipTurn", skips}}},
                  {"MAX_TIME", maxTime},
                  {"CURRENT_TIME", currentTime}});
}

class BoardServerValuesTest : public BoardFixture {
protected:
    // The signed-in user is static and outlives the fixture; without this reset the next test in
    // the process would start signed in.
    void TearDown() override {
        LudoGame::Application::user.reset();
        BoardFixture::TearDown();
    }

    /// The online board with `user` signed in and the server's seat refresh applied.
    BoardView& seated(const std::string& user, const std::vector<Entry>& entries) {
        // Loading destroys the previous engine and its board, so a reference from an earlier call
        // is dead after this line. Loops therefore take a new one in each round.
        BoardView& b = loadBoard();
        Ludo::model::User u;
        u.userName = user;
        LudoGame::Application::user = u;
        ludo::engine::Prefs::instance().setInt(LudoGame::Constants::PKeys::ONLINE_PLAYER, 1);
        b.updatePlayers(refresh(entries));
        return b;
    }

    std::string waitingText() { return board().waitForPlayerAndInitialiseText->text; }
    bool waitingShown() { return board().waitForPlayerAndInitialiseMessage->activeSelf(); }
    bool timerShown() { return board().gameWatingtimerImage->gameObject().activeSelf(); }
};

struct Countdown {
    const char* name;
    std::int32_t maxTime;
    std::int32_t currentTime;
    int secondsLeft; // what both countdowns start from
};

// The expected value is the limit minus the time used, with negative used time taken as 0 and the
// result held between 0 and maxServerSeconds. So 30 and 25 give 5, while 20 and kMin give 20:
// capping the raw difference alone would give the maximum instead.
const Countdown kCountdowns[] = {
    {"ordinary", 30, 25, 5},
    {"over", 30, 30, 0},
    {"largest span", kMax, -kMax, BoardView::maxServerSeconds},
    {"smallest against largest", kMin, kMax, 0},
    {"largest against smallest", kMax, kMin, BoardView::maxServerSeconds},
    {"both smallest", kMin, kMin, 0},
    {"time gone below zero", 20, kMin, 20},
    {"limit below zero", -5, 0, 0},
};

TEST_F(BoardServerValuesTest, PlayerWaitCountsDownFromTheBoundedSecondsLeft) {
    for (const auto& c : kCountdowns) {
        SCOPED_TRACE(c.name);
        BoardView& b = loadBoard();
        // The text is checked before any frame runs, so the call itself must fill the panel. The
        // ordinary row reads 5 here and 4 after one second; a row with 0 still shows its 0 for
        // that second.
        b.playerWatingState(countdown(c.maxTime, c.currentTime));
        EXPECT_TRUE(waitingShown());
        EXPECT_EQ(waitingText(), "Please Wait For Players " + std::to_string(c.secondsLeft) + " Sec.");
        engine_->advance(1.0);
        if (c.secondsLeft == 0) {
            EXPECT_FALSE(waitingShown()) << "one second after 0 the panel goes";
        } else {
            EXPECT_EQ(waitingText(),
                      "Please Wait For Players " + std::to_string(c.secondsLeft - 1) + " Sec.");
        }
    }
}

TEST_F(BoardServerValuesTest, GameWaitCountsDownFromTheBoundedSecondsLeft) {
    for (const auto& c : kCountdowns) {
        SCOPED_TRACE(c.name);
        BoardView& b = loadBoard();
        b.GameWaiting(countdown(c.maxTime, c.currentTime));
        // Unlike the player wait, this countdown is read only after a short advance, by which time
        // one starting from 0 must already be hidden. The later advance brings the clock to 1.1 s,
        // clear of the one-second tick.
        engine_->advance(0.1);
        if (c.secondsLeft == 0) {
            EXPECT_FALSE(timerShown()) << "nothing left to wait: the countdown goes at once";
            continue;
        }
        EXPECT_TRUE(timerShown());
        EXPECT_EQ(b.gameWatingTimer->text, std::to_string(c.secondsLeft));
        engine_->advance(1.0);
        if (c.secondsLeft == 1)
            EXPECT_FALSE(timerShown());
        else
            EXPECT_EQ(b.gameWatingTimer->text, std::to_string(c.secondsLeft - 1));
    }
}

// The ring fills with elapsed time: (used + 10) / limit after ten seconds. The late joiner gives
// (5 + 10) / 20 = 0.75; with a used time below zero it is 10 / 20 = 0.5.
TEST_F(BoardServerValuesTest, TheTurnRingRunsOverTheBoundedTurnTime) {
    struct Case {
        const char* name;
        std::int32_t maxTime;
        std::int32_t currentTime;
        float after10s; // the ring's fill ten seconds into the turn
    };
    const Case cases[] = {
        {"ordinary", 20, 0, 0.5f},
        {"late joiner", 20, 5, 0.75f},
        {"used below zero counts as none used", 20, kMin, 0.5f},
        {"largest span", kMax, -kMax, 10.0f / BoardView::maxServerSeconds},
        {"limit below zero: nothing to run", kMin, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoardView& b = seated("alice", {{"alice", 0}, {"bob", 2}});
        b.diceTurn(diceTurn("alice", c.maxTime, c.currentTime));
        engine_->advance(10.0);
        EXPECT_NEAR(b.seatView(0)->timeFinishImage->fillAmount(), c.after10s, 0.01f);
    }
}

TEST_F(BoardServerValuesTest, AMissedTurnCountedByTheServerStaysACountOfMissedTurns) {
    // Adding one to kMax would overflow, while kMax - 1 has room for exactly one more. At the
    // other end, -1 plus one would give 0, so the expected 1 shows that negative counts are raised
    // to 0 first.
    for (std::int32_t skips : {kMax, kMax - 1, kMin, -1}) {
        SCOPED_TRACE(skips);
        BoardView& b = seated("alice", {{"alice", 0, skips}, {"bob", 2}});
        PlayerView& alice = *b.seatView(0);
        // Copied by value, because alice refers to the live seat, whose count changes with the
        // turns below.
        const std::int32_t fromRefresh = alice.noOfSkip;
        EXPECT_GE(fromRefresh, 0);
        // Alice gets the dice with the server's count, never rolls, and the turn passes to Bob.
        b.diceTurn(diceTurn("alice", 20, 0, skips));
        // Handing the dice to Bob is what makes Alice's turn a missed one. No time is advanced
        // between the two calls, so the ring running out plays no part.
        b.diceTurn(diceTurn("bob", 20, 0));
        EXPECT_GE(alice.noOfSkip, fromRefresh) << "a missed turn never lowers the count";
        if (skips > 0) {
            EXPECT_GE(alice.noOfSkip, static_cast<std::int32_t>(alice.skipTrunImage.size()));
            for (const auto* mark : alice.skipTrunImage)
                EXPECT_EQ(mark->color, ludo::engine::Color::rgba8(118, 19, 12, 255))
                    << "every mark shows missed";
        } else {
            EXPECT_EQ(alice.noOfSkip, 1) << "a count below zero is none; the missed turn makes one";
        }
    }
}

TEST_F(BoardServerValuesTest, AUserPositionWithoutASeatCountsAsPositionZero) {
    // Seats run from 0 to 3, so 4 is the first position past the end and -1 the last before the
    // start. Bob and Carol must keep seats 1 and 3, as they would with the user at 0.
    for (std::int32_t userPos : {kMin, kMax, -1, 4}) {
        SCOPED_TRACE(userPos);
        BoardView& b = seated("alice", {{"alice", userPos}, {"bob", 1}, {"carol", 3}});
        EXPECT_EQ(b.seatView(1)->userName, "bob");
        EXPECT_EQ(b.seatView(3)->userName, "carol");
        EXPECT_EQ(b.findPlayerViewByUsername("alice"), nullptr) << "no seat for a position off the board";
    }
}

} // namespace
