// Seats and turns of an online match: seating relative to the user's position, left marks, missed-turn
// marks and the turn ring, replayed over the real hub and a scripted game server.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Math.hpp"
#include "match/PinView.hpp"
#include "scenes/MatchFixture.hpp"

namespace {

using ludo::engine::Color;
using ludo::testsupport::kStep;
using ludo::testsupport::MatchFixture;
using ludo::testsupport::ScriptedPeer;
using ludo::testsupport::Seated;
namespace json = boost::json;

// Colours of a single missed-turn mark, before and after a turn is missed. The marks are compared
// with these values exactly, so a change of tint on the board has to be repeated here.
const Color kAvailable = Color::rgba8(48, 118, 12, 255);
const Color kMissed = Color::rgba8(118, 19, 12, 255);

class MatchTurnTest : public MatchFixture {
protected:
    // Builds the list in position order, so an index into the result is also the player's
    // position, which lets tests write players[2] for position 2. The user replaces the name at
    // alicePos: 2 gives p0, p1, alice, p3. Only name and position are set; the other Seated fields
    // keep their defaults.
    static std::vector<Seated> fourPlayers(int alicePos) {
        std::vector<Seated> out;
        const char* names[] = {"p0", "p1", "p2", "p3"};
        for (int pos = 0; pos < 4; ++pos)
            out.push_back({pos == alicePos ? "alice" : names[pos], pos});
        return out;
    }
};

// The user is always shown at seat 0 and the others follow in position order, wrapping after 3, so
// a player's seat is (position - alicePos + 4) % 4. With alice at 2, p3 lands on seat 1, p0 on
// seat 2 and p1 on seat 3.
TEST_F(MatchTurnTest, SeatsFollowTheUsersPosition) {
    struct Case {
        int alicePos;
        std::vector<std::string> seats; // user names at seats 0-3
    };
    const std::vector<Case> cases{
        {0, {"alice", "p1", "p2", "p3"}}, {2, {"alice", "p3", "p0", "p1"}}, {3, {"alice", "p0", "p1", "p2"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alicePos);
        ScriptedPeer peer(greetingPeer());
        joinAs(peer, "alice");
        deliver(peer, "UPDATE_PLAYER_EVENT", refresh(fourPlayers(c.alicePos), true));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(seat(i).userName, c.seats[static_cast<std::size_t>(i)]) << "seat " << i;
            EXPECT_EQ(seat(i).playerName->text, "Name " + c.seats[static_cast<std::size_t>(i)]);
            EXPECT_TRUE(seat(i).gameObject().activeSelf());
        }
        restartProgram();
    }
}

TEST_F(MatchTurnTest, ARefreshWithoutTheUserOrWithAnUnknownPositionKeepsTheBoardWhole) {
    ScriptedPeer peer(greetingPeer());
    joinAs(peer, "alice");
    // Nobody is the user (seated as if the user had position 0), one entry has no seat at all.
    deliver(peer, "UPDATE_PLAYER_EVENT",
            refresh({{"p0", 0}, {"p1", 1}, {"ghost", 7}, {"p2", 2}, {"p3", 3}}, true));
    EXPECT_EQ(seat(0).userName, "p0");
    EXPECT_EQ(seat(1).userName, "p1");
    EXPECT_EQ(seat(3).userName, "p3");
    // The entry without a seat still stays in the player data, so the list can be longer than the
    // four seats and must not be used to index them.
    EXPECT_EQ(board().gamePlayer.PLAYER.size(), 5u);
    // A turn for the unseated entry runs no ring and leaves the dice off.
    deliver(peer, "DICE_TURN_EVENT", diceTurnFor("ghost", 20, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(seat(i).timeFinishImage->fillAmount(), 0.0f);
    EXPECT_FALSE(board().diseSpriteHolder->interactable());
    deliver(peer, "PIN_TURN_EVENT", pinTurnFor("ghost", 4, {{1, -1, true}}));
    // Movable pieces are marked about 0.6 s after the number arrives, so a full second is needed
    // before the absence of marks means anything. Piece 1 was sent as movable and would be marked
    // by then if the turn had a seat.
    runUntilTime(now() - startTime_ + 1.0);
    for (auto* p : board().pinList)
        EXPECT_FALSE(active(p->rotatePinBottomImage));
}

TEST_F(MatchTurnTest, APlayerWhoLeftAStartedMatchLeavesAMarkInTheirYard) {
    struct Case {
        int status;
        bool roomStatus;
        bool marked;
    };
    // LEAVE and DISCONNECT mark only once the match has started (room locked).
    const std::vector<Case> cases{{2, false, true}, {1, false, true}, {0, false, false}, {2, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << " roomStatus " << c.roomStatus);
        ScriptedPeer peer(greetingPeer());
        joinAs(peer, "alice");
        auto players = fourPlayers(0);
        players[2].status = c.status; // p2 sits at seat 2, yellow
        deliver(peer, "UPDATE_PLAYER_EVENT", refresh(players, c.roomStatus));
        auto& mark = seat(2).RunImageHolder->gameObject();
        // The mark hangs in the colour's yard rather than under the seat, which is itself switched
        // off below. The check therefore looks at the whole parent chain and not just the mark's
        // own flag.
        EXPECT_EQ(mark.activeInHierarchy(), c.marked);
        if (c.marked) {
            EXPECT_EQ(mark.parent(), board().yellow.hangerBox);
            EXPECT_EQ(mark.child(0)->getComponent<ludo::engine::Image>()->color,
                      Color::rgba8(246, 154, 0, 255));
            EXPECT_FALSE(seat(2).gameObject().activeSelf());
            for (auto* p : seat(2).pinViewList)
                EXPECT_FALSE(p->gameObject().activeSelf());
        }
        restartProgram();
    }
}

TEST_F(MatchTurnTest, ATurnWithoutARollAddsAMissedTurnMark) {
    ScriptedPeer peer(greetingPeer());
    joinAs(peer, "alice");
    deliver(peer, "UPDATE_PLAYER_EVENT", refresh(fourPlayers(0), false));
    struct Step {
        const char* event;
        const char* player;
        std::vector<Color> p2Marks; // seat 2 after the step
    };
    // The steps run in one match and build on each other. A mark is added when the turn passes on
    // and the previous player had no PIN_TURN_EVENT, as in step two. Step three takes it away
    // again because the new turn carries a skip count of 0, and step four counts as p2's roll, so
    // step five adds nothing.
    const std::vector<Step> steps{
        {"DICE_TURN_EVENT", "p2", {kAvailable, kAvailable, kAvailable}},
        {"DICE_TURN_EVENT", "p3", {kMissed, kAvailable, kAvailable}},    // p2 never rolled
        {"DICE_TURN_EVENT", "p2", {kAvailable, kAvailable, kAvailable}}, // the server's count (0) wins
        {"PIN_TURN_EVENT", "p2", {kAvailable, kAvailable, kAvailable}},
        {"DICE_TURN_EVENT", "p3", {kAvailable, kAvailable, kAvailable}}, // p2 rolled: no mark
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.event) + " " + s.player);
        // The two events need different payloads. The names are C strings, so one side is wrapped
        // in std::string to compare the text instead of the pointers.
        if (std::string(s.event) == "DICE_TURN_EVENT")
            deliver(peer, s.event, diceTurnFor(s.player));
        else
            deliver(peer, s.event, pinTurnFor(s.player, 5, {}));
        std::vector<Color> marks;
        for (auto* m : seat(2).skipTrunImage)
            marks.push_back(m->color);
        EXPECT_EQ(marks, s.p2Marks);
    }
    EXPECT_EQ(seat(2).noOfSkip, 0);
}

TEST_F(MatchTurnTest, TheTurnRingStartsFromTheTimeAlreadyGone) {
    struct Case {
        int maxTime;
        int currentTime;
        float atStart;
        double fullAfter;
    };
    // The ring starts at currentTime / maxTime and fills over the seconds that remain: 5 of 20
    // starts at 0.25 and is full after 15 s, and 8 of 10 starts at 0.8 and is full after 2 s.
    const std::vector<Case> cases{{20, 5, 0.25f, 15.0}, {30, 0, 0.0f, 30.0}, {10, 8, 0.8f, 2.0}};
    // One match serves all the cases, so each new turn for p1 also has to restart a ring that has
    // already run out once.
    ScriptedPeer peer(greetingPeer());
    joinAs(peer, "alice");
    deliver(peer, "UPDATE_PLAYER_EVENT", refresh(fourPlayers(0), false));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxTime << "/" << c.currentTime);
        deliver(peer, "DICE_TURN_EVENT", diceTurnFor("p1", c.maxTime, c.currentTime));
        auto* ring = seat(1).timeFinishImage;
        const double t0 = now();
        EXPECT_NEAR(ring->fillAmount(), c.atStart, 0.01f);
        EXPECT_FLOAT_EQ(seat(0).timeFinishImage->fillAmount(), 0.0f);
        runUntilTime(t0 - startTime_ + c.fullAfter / 2);
        // Halfway through the remaining time the fill must still be linear: for 5 of 20 that is (5
        // + 7.5) / 20 = 0.625.
        EXPECT_NEAR(ring->fillAmount(), (c.currentTime + c.fullAfter / 2) / c.maxTime, 0.01f);
        // The full ring can only be seen just before the time is up, since it is emptied
        // afterwards. One step early reads close to 1, and three steps late leaves room for the
        // reset to have run.
        runUntilTime(t0 - startTime_ + c.fullAfter - kStep);
        EXPECT_NEAR(ring->fillAmount(), 1.0f, 0.01f);
        runUntilTime(t0 - startTime_ + c.fullAfter + 3 * kStep);
        EXPECT_FLOAT_EQ(ring->fillAmount(), 0.0f);
    }
}

// The box fades from full alpha to 0.6 in half a second and back in the next half, then repeats.
// The samples at 0.5 s and 1.0 s catch the two ends, with a tolerance because frames do not land
// exactly on them.
TEST_F(MatchTurnTest, TheTurnSeatsColourBoxBlinksUntilTheNextTurn) {
    ScriptedPeer peer(greetingPeer());
    joinAs(peer, "alice");
    deliver(peer, "UPDATE_PLAYER_EVENT", refresh(fourPlayers(0), false));
    deliver(peer, "DICE_TURN_EVENT", diceTurnFor("p1"));
    auto* box = seat(1).colorBox;
    const double t0 = now();
    runUntilTime(t0 - startTime_ + 0.5);
    EXPECT_NEAR(box->color.a, 0.6f, 0.03f);
    runUntilTime(t0 - startTime_ + 1.0);
    EXPECT_NEAR(box->color.a, 1.0f, 0.03f);
    // This falls inside the second fade, which shows that the blink repeats. It also leaves the
    // box partly faded, so the exact 1.0 after the next turn comes from a reset and not from the
    // blink happening to be at its top.
    runUntilTime(t0 - startTime_ + 1.3);
    EXPECT_LT(box->color.a, 0.95f);
    deliver(peer, "DICE_TURN_EVENT", diceTurnFor("p2"));
    EXPECT_FLOAT_EQ(box->color.a, 1.0f);
}

} // namespace
