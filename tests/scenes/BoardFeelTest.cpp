// What a new player sees on the board beyond the rules: the piece that leaves its yard travels there,
// more than two pieces on one square wear a count, the dice tumbles through faces and lands on the
// thrown one, and a roll that moves nothing says so.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "match/BoardView.hpp"
#include "match/PlayerView.hpp"
#include "scenes/BoardFixture.hpp"

namespace {

using ludo::match::PinView;
using ludo::match::PlayerView;
using ludo::testsupport::BoardFixture;
using PinColor = PinView::PinColor;

float distance(ludo::engine::Vec3 a, ludo::engine::Vec3 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

class BoardFeelTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // The real faces, so that a change of face is a change of picture.
        ludo::engine::Resources::instance().setRoot(std::string(LUDO_SOURCE_DIR) + "/assets");
    }
};

TEST_F(BoardFeelTest, APieceLeavingItsYardTravelsToItsStartSquare) {
    auto& b = loadBoard();
    numberPieces();
    PinView& p = pin(PinColor::RED, 1);
    const auto from = p.transform().position();
    const auto to = b.pathSquares[0]->transform().position();
    const float whole = distance(from, to);
    ASSERT_GT(whole, 50.0f);
    b.pinClickEvent(move(p.id, 1, 0));
    // Frame by frame, the piece is seen on its way: several frames strictly between yard and square.
    int between = 0;
    float last = whole;
    for (int f = 0; f < 30; ++f) {
        engine_->runFrames(1);
        const float left = distance(p.transform().position(), to);
        EXPECT_LE(left, last + 0.01f) << "never backwards";
        last = left;
        if (left > 0.05f * whole && left < 0.95f * whole) ++between;
    }
    EXPECT_GE(between, 5);
    EXPECT_LT(last, 0.01f);
}

TEST_F(BoardFeelTest, MoreThanTwoPiecesOnASquareShowHowManyOnTheTopOne) {
    auto& b = loadBoard();
    numberPieces();
    // Red 8, green 47 and yellow 34 are one loop square; two blue pieces share blue's 5.
    putAt(pin(PinColor::RED, 0), 8);
    putAt(pin(PinColor::GREEN, 0), 47);
    putAt(pin(PinColor::YELLOW, 0), 34);
    putAt(pin(PinColor::BLUE, 0), 5);
    putAt(pin(PinColor::BLUE, 1), 5);
    b.setCombinePinOnReconnect();
    int badges = 0;
    std::string shown;
    for (PinView* p : b.pinList)
        if (p->countBadge->activeSelf()) {
            ++badges;
            shown = p->countText->text;
        }
    EXPECT_EQ(badges, 1) << "one count for the three, none for the pair";
    EXPECT_EQ(shown, "3");
    // The mover leaves: two remain, and the count goes.
    b.pinClickEvent(move(pin(PinColor::RED, 0).id, 2, 0));
    engine_->advance(0.6);
    for (PinView* p : b.pinList)
        EXPECT_FALSE(p->countBadge->activeSelf()) << p->gameObject().name();
}

TEST_F(BoardFeelTest, TheDiceTumblesThroughFacesAndLandsOnTheThrownOne) {
    loadBoard("RedPinToggle", "4playerToggle", "LocalPlayerBoard");
    engine_->advance(1.0); // the local game has begun and given seat 0 the dice
    PlayerView& seat = *board().seatView(0);
    ASSERT_TRUE(seat.diseSpriteHolderr->interactable());
    EXPECT_EQ(seat.numbreDiceHolder->sprite, seat.readyDiceImage) << "no number before the roll";
    EXPECT_TRUE(seat.tapHint->activeSelf());
    seat.OnDiceClick();
    EXPECT_FALSE(seat.tapHint->activeSelf());
    auto* rolling = seat.rollingDiceAnim->getComponent<ludo::engine::Image>();
    std::set<const void*> faces;
    std::set<int> turns;
    while (seat.rollingDiceAnim->activeSelf() && now() < 10) {
        faces.insert(rolling->sprite.get());
        turns.insert(static_cast<int>(std::lround(seat.rollingDiceAnim->transform().localRotation)));
        engine_->runFrames(1);
    }
    EXPECT_GE(faces.size(), 4u) << "the faces change while it rolls";
    EXPECT_GE(turns.size(), 4u) << "and it turns";
    ASSERT_TRUE(seat.numbreDiceHolder->gameObject().activeSelf());
    ASSERT_GE(seat.numberGot, 1);
    EXPECT_EQ(seat.numbreDiceHolder->sprite,
              seat.numberDiceImages[static_cast<std::size_t>(seat.numberGot - 1)]);
}

// The halo round the seat whose turn it is breathes slowly: at the window's decorative rate it
// steps on decorative frames only, at its own pace, so it costs what a slow animation should.
TEST_F(BoardFeelTest, TheTurnHaloPulsesAtTheDecorativeRate) {
    loadBoard("RedPinToggle", "4playerToggle", "LocalPlayerBoard");
    engine_->time().decorativeStep = 1.0 / 12;
    engine_->advance(1.0);
    PlayerView& seat = *board().seatView(0);
    ASSERT_TRUE(seat.turnGlow->activeSelf());
    float scale = seat.turnGlow->transform().localScale.x;
    float smallest = scale, largest = scale;
    int steps = 0, decorative = 0;
    for (int f = 0; f < 240; ++f) {
        engine_->runFrames(1);
        const float s = seat.turnGlow->transform().localScale.x;
        const bool onStep = engine_->time().decorativeFrame;
        decorative += onStep ? 1 : 0;
        if (!onStep) {
            EXPECT_EQ(s, scale) << "the halo moved between decorative steps, frame " << f;
        }
        steps += s != scale ? 1 : 0;
        smallest = std::min(smallest, s);
        largest = std::max(largest, s);
        scale = s;
    }
    EXPECT_GE(steps, decorative - 2) << "it steps on the decorative frames";
    EXPECT_LT(decorative, 240 / 3);
    EXPECT_GT(largest - smallest, 0.05f) << "and still pulses through its whole swing";
}

TEST_F(BoardFeelTest, ARollThatMovesNothingSaysNoMoveForAMoment) {
    // A new game: every piece is in the yard, so the first roll moves nothing unless it is a six (then
    // the game starts again).
    for (int game = 0; game < 30; ++game) {
        loadBoard("RedPinToggle", "2playerToggle", "LocalPlayerBoard");
        engine_->advance(1.0);
        PlayerView& seat = *board().seatView(0);
        ASSERT_TRUE(seat.diseSpriteHolderr->interactable());
        EXPECT_FALSE(seat.noMovePanel->activeSelf());
        seat.OnDiceClick();
        engine_->advance(PlayerView::rollStopSeconds + 0.05);
        if (seat.numberGot == 6) continue;
        EXPECT_TRUE(seat.noMovePanel->activeSelf()) << "rolled " << seat.numberGot;
        engine_->advance(PlayerView::noMoveSeconds + 0.1);
        EXPECT_FALSE(seat.noMovePanel->activeSelf());
        return;
    }
    FAIL() << "thirty first rolls were all sixes";
}

TEST_F(BoardFeelTest, TeamPlayMarksThePairsAndSinglePlayDoesNot) {
    for (bool teams : {true, false}) {
        SCOPED_TRACE(teams ? "teams" : "each for themselves");
        ludo::engine::Prefs::instance().setString("SINGLE_ORTEAM_UP",
                                                  teams ? "TeamUpplayerToggle" : "singlePlayerToggle");
        loadBoard("RedPinToggle", "4playerToggle", "LocalPlayerBoard");
        engine_->advance(1.0);
        const char* expected[] = {"Team A", "Team B", "Team A", "Team B"};
        for (int i = 0; i < 4; ++i) {
            PlayerView& seat = *board().seatView(i);
            EXPECT_EQ(seat.teamMark->gameObject().activeSelf(), teams) << "seat " << i;
            if (teams) {
                EXPECT_EQ(seat.teamMark->text, expected[i]) << "seat " << i;
            }
            EXPECT_EQ(seat.playerName->text, "Player " + std::to_string(i + 1));
        }
    }
}

} // namespace
