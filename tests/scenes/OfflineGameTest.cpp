// Whole offline games on the real board scene, headless on the virtual clock: the test plays every seat
// that a person plays (taps on the dice and on pieces), the engine and the computer the rest.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "frontend/headless/HeadlessAnalyticsService.hpp"
#include "frontend/headless/HeadlessServices.hpp"
#include "match/BoardView.hpp"
#include "match/CongratulationView.hpp"
#include "match/DiceProofView.hpp"
#include "match/PinView.hpp"
#include "match/PlayerView.hpp"
#include "model/Constants.hpp"
#include "offline/LocalBoardView.hpp"
#include "offline/rules/CommittedDice.hpp"
#include "offline/rules/Rules.hpp"
#include "scenes/BoardScene.hpp"

namespace ludo {
namespace {

using LudoGame::Constants;
using Status = Ludo::model::Player::PlayerStatus;

// Plays one parameterised game per table entry and then checks that the rules' records, the
// board's pieces, the dice ledger and the win screen agree. load() writes the case's choices to
// the prefs, builds the scene and seeds the dice; play() steps the engine and taps for every
// person's seat until the win screen is up. load() has to come first, since the accessors
// dereference scene instances without a null check. The test body then reads the finished state
// and leaves through the back key.
struct GameCase {
    const char* name;
    const char* scene;
    const char* playerType;
    const char* singleOrTeam;
    const char* pinColor;
    std::uint32_t seed;
    // Seat indices, not a count: the two-player cases use 0 and 2, so a seat can't be worked out
    // from the list's size.
    std::vector<int> seats; // seats in use
};

class OfflineGameTest : public ::testing::TestWithParam<GameCase> {
protected:
    void SetUp() override {
        // Prefs and services are put in place before load() creates the engine. The in-memory
        // store keeps one game's choices from reaching the next.
        engine::Prefs::install(engine::Prefs::openInMemory());
        engine::Services::install(frontend::headless::services());
        engine::Log::setEnabled(false);
    }
    void TearDown() override {
        // The engine goes first, while the services and prefs it was built with are still
        // installed.
        engine_.reset();
        engine::Log::setEnabled(true);
        engine::Services::install(nullptr);
        engine::Prefs::install(nullptr);
    }

    // The ASSERT in here returns from load() only, so the caller has to ask HasFatalFailure()
    // before it goes on.
    void load(const GameCase& c) {
        auto& prefs = engine::Prefs::instance();
        prefs.setString("pinColor", c.pinColor);
        prefs.setString("PlayerType", c.playerType);
        prefs.setString(Constants::PKeys::SINGLE_ORTEAM_UP, c.singleOrTeam);
        const bool computer = std::string(c.scene) == Constants::Scene::WITH_COMPUTER_BOARD_SCENE;
        // Reads the opposite way round from the name: 0 marks a game against the computer, 1 a
        // game between people.
        prefs.setInt(Constants::PKeys::COMPUTER_PLAYER, computer ? 0 : 1);
        // A coarser frame keeps whole games quick; every pause is a whole number of frames.
        engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{0.05});
        engine_->scenes().registerScene(c.scene, &scenes::buildBoardScene);
        engine_->scenes().loadSceneAsync(c.scene);
        // The load is asynchronous, so frames must run before the board's instance exists; the
        // next line checks that it does.
        engine_->runFrames(2);
        ASSERT_NE(offline::LocalBoardView::instance, nullptr);
        // A fixed seed per case gives the same dice on every run, so a failing game can be played
        // again.
        local().seedDice(c.seed);
    }

    offline::LocalBoardView& local() { return *offline::LocalBoardView::instance; }
    match::BoardView& board() { return *match::BoardView::instance; }
    match::PlayerView& seat(int i) { return *board().seatView(i); }
    // The view can exist while hidden, so existence alone isn't enough: it must be active along
    // with all its parents.
    bool winScreenShown() const {
        auto* win = match::CongratulationView::instance;
        return win && win->gameObject().activeInHierarchy();
    }

    /// Plays until the win screen shows; a person never moves a piece of the computer.
    void play(bool computer) {
        const double limit = 20000; // virtual seconds: far beyond any game
        auto& es = engine_->eventSystem();
        // At 0.05 s a step the limit allows 20000 / 0.05 = 400000 passes. Reaching it is no
        // failure here; the test body finds the win screen absent and reports that.
        while (!winScreenShown() && engine_->time().time < limit) {
            engine_->advance(0.05);
            const int turn = board().playerIndex;
            // Against the computer only seat 0 belongs to a person; otherwise every seat does.
            const bool person = !computer || turn == 0;
            // The test for a negative turn must stand before seat(turn), which would otherwise
            // look up a seat that doesn't exist.
            if (person && turn >= 0 && seat(turn).canDiceRoll) {
                ASSERT_TRUE(es.click(&seat(turn).diseSpriteHolderr->gameObject()).ok);
                // Counts the taps on the dice only, not the computer's rolls; the test later uses
                // it as a lower bound for the ledger.
                ++rolls_;
            }
            // A separate check, not an else: a roll and the choice of a piece may both fall into
            // one pass.
            if (local().waitingForTap()) {
                ASSERT_TRUE(!computer || local().numberOfPlayer == 0);
                // Not the computer's order: the last movable piece.
                const auto& mover = local().state().players[static_cast<std::size_t>(local().numberOfPlayer)];
                // The loop has no break, so the last match wins: with the second and fourth pieces
                // movable, the fourth is tapped.
                int id = 0;
                for (const auto& p : mover.pins)
                    if (p.moveble) id = p.id;
                match::PinView* pin = board().GetPinById(id);
                ASSERT_NE(pin, nullptr);
                ASSERT_TRUE(es.click(&pin->gameObject()).ok);
                ++taps_;
            }
        }
    }

    std::unique_ptr<engine::Engine> engine_;
    int rolls_ = 0;
    int taps_ = 0;
};

TEST_P(OfflineGameTest, EndsInTheWinScreenWithRecordsMatchingThePieces) {
    const GameCase& c = GetParam();
    load(c);
    // A failed ASSERT inside load() or play() does not end this function, hence the check after
    // each call.
    if (HasFatalFailure()) return;
    const bool computer = std::string(c.scene) == Constants::Scene::WITH_COMPUTER_BOARD_SCENE;
    play(computer);
    if (HasFatalFailure()) return;

    ASSERT_TRUE(winScreenShown()) << "no end after " << engine_->time().time << " s";
    EXPECT_TRUE(local().gameOver());
    EXPECT_GT(rolls_, 0);

    // The game's own seed is shown with the result, and every face of every seat replays from it.
    const auto* proof = match::DiceProofView::instance;
    ASSERT_NE(proof, nullptr);
    EXPECT_EQ(proof->ledger().outcome(), match::DiceLedger::Outcome::verified) << proof->ledger().reason();
    // Compares the seed the ledger checked with the one the dice really used, so a proof of some
    // other game would not pass.
    EXPECT_EQ(proof->ledger().seed(), rules::CommittedDice::toHex(local().dice().seed()));
    std::size_t faces = 0;
    for (const auto& [pos, rolled] : proof->ledger().seats()) {
        EXPECT_NE(std::find(c.seats.begin(), c.seats.end(), pos), c.seats.end()) << "seat " << pos;
        faces += rolled.rolls.size();
    }
    // At least, not equal: the ledger also holds the computer seats' rolls, which nobody tapped.
    EXPECT_GE(faces, static_cast<std::size_t>(rolls_));
    const auto* mark = engine_->find("BoardCanvas/CongratulationView/popUp/DiceProofMark/Label");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->activeInHierarchy());
    EXPECT_EQ(mark->getComponent<engine::Text>()->text, "Dice verified");

    // Records and pieces agree, piece by piece, and no piece of an unused seat ever moved.
    const auto& players = local().gamePlayer.PLAYER;
    ASSERT_EQ(players.size(), 4u);
    // Goes over all four seats, not just c.seats, because the unused ones must be hidden and
    // untouched.
    for (int i = 0; i < 4; ++i) {
        const auto& record = players[static_cast<std::size_t>(i)];
        const bool inUse = std::find(c.seats.begin(), c.seats.end(), i) != c.seats.end();
        EXPECT_EQ(seat(i).gameObject().activeSelf(), inUse) << "seat " << i;
        for (std::size_t k = 0; k < 4; ++k) {
            match::PinView* pin = seat(i).pinViewList[k];
            ASSERT_NE(pin, nullptr);
            EXPECT_EQ(pin->id, record.pins[k].id);
            // The view's position must equal the record's, so a move that was animated but not
            // recorded, or the reverse, shows up here.
            EXPECT_EQ(pin->currentPositon, record.pins[k].currentPosition) << "pin " << pin->id;
            if (!inUse) {
                EXPECT_EQ(record.pins[k].currentPosition, -1);
            }
            if (record.status == Status::WINNER) {
                // 56 is the end of the path: a seat counts as a winner only with all four pieces
                // there.
                EXPECT_EQ(record.pins[k].currentPosition, 56) << "finished player " << i;
            }
        }
    }

    // Who finished is what ended the game.
    std::vector<int> winners;
    // Collected in seat order, not in the order of finishing; winPos tells that.
    for (int i : c.seats)
        if (players[static_cast<std::size_t>(i)].status == Status::WINNER) winners.push_back(i);
    const std::string team = c.singleOrTeam;
    if (computer) {
        const bool userDone = players[0].status == Status::WINNER;
        const std::size_t allButLast = c.seats.size() - 1;
        // A computer game may end as soon as the user is done. Otherwise all seats but one must
        // have finished: 1 of 2, or 3 of 4.
        EXPECT_TRUE(userDone || winners.size() == (c.seats.size() == 4 ? 3u : allButLast));
        // The computer seats played by themselves: somebody other than the user moved a piece.
        bool moved = false;
        for (int i : c.seats)
            for (const auto& p : players[static_cast<std::size_t>(i)].pins)
                moved = moved || (i != 0 && p.currentPosition != -1);
        EXPECT_TRUE(moved);
    } else if (team == "TeamUpplayerToggle") {
        // Partners are seats 0 and 2 against 1 and 3. The inequality below demands that exactly
        // one pair has finished.
        const bool redTeam = players[0].status == Status::WINNER && players[2].status == Status::WINNER;
        const bool otherTeam = players[1].status == Status::WINNER && players[3].status == Status::WINNER;
        EXPECT_TRUE(redTeam != otherTeam);
    } else {
        EXPECT_EQ(winners.size(), c.seats.size() == 4 ? 3u : c.seats.size() - 1);
    }
    for (int w : winners) {
        const int pos = players[static_cast<std::size_t>(w)].winPos;
        EXPECT_GE(pos, 1);
        EXPECT_LE(pos, 3);
    }

    // The win screen's rows say the same.
    auto& win = *match::CongratulationView::instance;
    auto rowText = [&](std::size_t row) {
        return win.playersName[row]->text + "/" + win.playersChips[row]->text;
    };
    if (team == "TeamUpplayerToggle") {
        const bool redTeam = players[0].status == Status::WINNER;
        EXPECT_EQ(rowText(0), redTeam ? "Player 1/Winner" : "Player 2/Winner");
        EXPECT_EQ(rowText(2), redTeam ? "Player 2/Loser" : "Player 1/Loser");
    } else if (c.seats.size() == 2) {
        // With two seats the winner is listed first, whichever seat it is; the other player in use
        // is seat 2, not 1.
        const int winner = players[0].status == Status::WINNER ? 0 : 2;
        EXPECT_EQ(rowText(0), std::to_string(players[static_cast<std::size_t>(winner)].winPos) + "/Winner");
        EXPECT_EQ(rowText(1), "2/Loser");
    } else {
        // Here rows follow the seats, not the finishing order, and the seats run from 0 without a
        // gap, so i serves for both. An unfinished player shows the seat count as place: "4/Loser"
        // in a game of four.
        for (std::size_t i = 0; i < c.seats.size(); ++i) {
            const auto& p = players[i];
            const std::string want = p.status == Status::WINNER ? std::to_string(p.winPos) + "/Winner"
                                                                : std::to_string(c.seats.size()) + "/Loser";
            EXPECT_EQ(rowText(i), want) << "row " << i;
        }
    }

    // The first finisher wears the first-place mark in its seat's holder.
    for (int w : winners)
        if (players[static_cast<std::size_t>(w)].winPos == 1) {
            EXPECT_TRUE(board().winner1Image->gameObject().activeInHierarchy());
            // There is one first-place mark for the whole board, so the test checks which seat's
            // holder it now hangs under.
            EXPECT_EQ(board().winner1Image->gameObject().parent(), &seat(w).winnerImageHolder->gameObject());
        }

    // The back key leads from the win screen to the lobby.
    engine_->scenes().registerScene(Constants::Scene::LOBBY_SCENE,
                                    [](engine::Scene& s) { s.createRoot("Lobby"); });
    // The bare lobby registered above is enough, as only the active scene's name is checked. The
    // frames after the press let the scene change happen.
    engine_->pressBack();
    engine_->runFrames(3);
    EXPECT_EQ(engine_->scenes().activeSceneName(), Constants::Scene::LOBBY_SCENE);
}

// The player toggle and the seat list must be kept in step by hand: "2playerToggle" goes with {0,
// 2}, "3playerToggle" with {0, 1, 2}.
const GameCase kGames[] = {
    {"TwoPlayers", "LocalPlayerBoard", "2playerToggle", "singlePlayerToggle", "RedPinToggle", 11, {0, 2}},
    {"ThreePlayers",
     "LocalPlayerBoard",
     "3playerToggle",
     "singlePlayerToggle",
     "GreenPinToggle",
     12,
     {0, 1, 2}},
    {"FourPlayers",
     "LocalPlayerBoard",
     "4playerToggle",
     "singlePlayerToggle",
     "BluePinToggle",
     13,
     {0, 1, 2, 3}},
    {"TeamUp",
     "LocalPlayerBoard",
     "4playerToggle",
     "TeamUpplayerToggle",
     "YellowPinToggle",
     14,
     {0, 1, 2, 3}},
    {"ComputerTwo",
     "withComputerPlayerBoard",
     "2playerToggle",
     "singlePlayerToggle",
     "RedPinToggle",
     15,
     {0, 2}},
    {"ComputerFour",
     "withComputerPlayerBoard",
     "4playerToggle",
     "singlePlayerToggle",
     "GreenPinToggle",
     16,
     {0, 1, 2, 3}},
};

// The case's name becomes part of the test's name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Games, OfflineGameTest, ::testing::ValuesIn(kGames),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ludo
