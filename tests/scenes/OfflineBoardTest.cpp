// The offline board's own pieces of behaviour: a captured piece lands in its yard from every square
// (the offline records count on the board's copy of the positions), and the engine's timings.

#include <string>
#include <vector>

#include "BoardFixture.hpp"
#include "engine/core/Engine.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "match/PlayerView.hpp"
#include "model/Constants.hpp"
#include "offline/Bot.hpp"
#include "offline/LocalBoardView.hpp"

namespace ludo::testsupport {
namespace {

class OfflineBoardTest : public BoardFixture {};

TEST_F(OfflineBoardTest, ACapturedPieceEndsInItsYardFromEverySquare) {
    loadBoard("RedPinToggle", "4playerToggle");
    numberPieces();
    std::vector<int> shortOfTheYard;
    for (PinColor c : {PinColor::RED, PinColor::GREEN}) {
        for (int from = 1; from <= 50; ++from) {
            auto& p = pin(c, 0);
            putAt(p, from);
            board().ReverseMoveMent(p, board().pathOf(c));
            engine_->advance(from * match::BoardView::backStepSeconds + 0.5);
            if (p.currentPositon != -1) shortOfTheYard.push_back(from);
        }
    }
    EXPECT_EQ(shortOfTheYard, std::vector<int>{});
}

/// Loads an offline board for two seats with seeded dice, before its game begins.
offline::LocalBoardView& loadOffline(std::unique_ptr<engine::Engine>& engine, const char* scene) {
    auto& prefs = engine::Prefs::instance();
    prefs.setString("pinColor", "RedPinToggle");
    prefs.setString("PlayerType", "2playerToggle");
    prefs.setInt(LudoGame::Constants::PKeys::COMPUTER_PLAYER,
                 std::string(scene) == LudoGame::Constants::Scene::WITH_COMPUTER_BOARD_SCENE ? 0 : 1);
    engine = std::make_unique<engine::Engine>();
    engine->scenes().registerScene(scene, &scenes::buildBoardScene);
    engine->scenes().loadSceneAsync(scene);
    engine->runFrames(2);
    offline::LocalBoardView::instance->seedDice(3);
    return *offline::LocalBoardView::instance;
}

TEST_F(OfflineBoardTest, TheGameBeginsAfterTheFirstPauseWithSeatZero) {
    auto& local = loadOffline(engine_, "LocalPlayerBoard");
    match::PlayerView& first = *board().seatView(0);
    engine_->advance(0.3);
    EXPECT_FALSE(first.canDiceRoll);
    EXPECT_EQ(board().playerIndex, -1);
    engine_->advance(0.15);
    EXPECT_TRUE(first.canDiceRoll);
    EXPECT_EQ(board().playerIndex, 0);
    EXPECT_TRUE(first.diseSpriteHolderr->interactable());
    EXPECT_EQ(local.gamePlayer.PLAYER.size(), 4u);
    EXPECT_EQ(first.userName, "A");
}

TEST_F(OfflineBoardTest, ARollThatMovesNothingShowsItsFaceThenPassesTheTurn) {
    loadOffline(engine_, "LocalPlayerBoard");
    engine_->advance(0.45);
    match::PlayerView& first = *board().seatView(0);
    match::PlayerView& second = *board().seatView(2);
    ASSERT_TRUE(engine_->eventSystem().click(&first.diseSpriteHolderr->gameObject()).ok);
    // All pieces are in the yards, so only a six could move; this seed's first roll is no six.
    ASSERT_NE(offline::LocalBoardView::instance->numberGot, 6);
    struct Moment {
        double at; // seconds after the roll
        bool faceShown;
        int turn;
    };
    const Moment moments[] = {{0.45, false, 0}, {0.55, true, 0}, {1.0, true, 0}, {1.1, false, 2}};
    double now = 0;
    for (const Moment& m : moments) {
        engine_->advance(m.at - now);
        now = m.at;
        EXPECT_EQ(first.numbreDiceHolder->gameObject().activeSelf(), m.faceShown) << m.at;
        EXPECT_EQ(board().playerIndex, m.turn) << m.at;
    }
    EXPECT_TRUE(second.canDiceRoll);
    EXPECT_FALSE(first.diseSpriteHolderr->interactable());
}

TEST_F(OfflineBoardTest, TheComputerRollsOneSecondAfterItsTurnStarts) {
    auto& local = loadOffline(engine_, "withComputerPlayerBoard");
    engine_->advance(0.45);
    match::PlayerView& user = *board().seatView(0);
    ASSERT_TRUE(engine_->eventSystem().click(&user.diseSpriteHolderr->gameObject()).ok);
    ASSERT_NE(local.numberGot, 6);
    engine_->advance(1.1); // the pass: 0.5 s to the face, 0.55 s more
    ASSERT_EQ(board().playerIndex, 2);
    ASSERT_NE(local.bot, nullptr);
    EXPECT_EQ(local.bot->playerNum, -1);
    engine_->advance(0.9);
    EXPECT_EQ(local.bot->playerNum, -1);
    EXPECT_EQ(local.tmpPlayerIndex, 0);
    engine_->advance(0.2);
    EXPECT_EQ(local.bot->playerNum, 2);
    EXPECT_EQ(local.tmpPlayerIndex, 2);
    // The user cannot roll for the computer.
    EXPECT_FALSE(user.canDiceRoll);
}

} // namespace
} // namespace ludo::testsupport
