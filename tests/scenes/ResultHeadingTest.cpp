// The offline result from the player's side: against the computer a win or a loss heading with the
// matching music (a loss never celebrated), on one device the winner's name; each row names its seat;
// online, every way of not winning reads in red.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "match/BoardView.hpp"
#include "match/CongratulationView.hpp"
#include "match/LoseView.hpp"
#include "match/ResultRows.hpp"
#include "model/Application.hpp"
#include "offline/LocalBoardView.hpp"
#include "scenes/BoardFixture.hpp"

namespace {

using ludo::match::CongratulationView;
using ludo::testsupport::BoardFixture;
using Player = Ludo::model::Player;
using Status = Player::PlayerStatus;

// Names the player by the letter of the seat: pos 0 gives "A", pos 3 gives "D". The expected
// headings use other names, such as "Player 2", so a heading built from userName instead of the
// seat names would fail the test.
Player seat(int pos, Status status, int winPos) {
    Player p;
    p.userName = std::string(1, static_cast<char>('A' + pos));
    p.pos = pos;
    p.status = status;
    p.winPos = winPos;
    return p;
}

// Loads a real board, fills in the seat details the result screen reads, and opens the result
// directly with a made-up player list, so no game has to be played to its end.
class ResultHeadingTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        ludo::engine::Resources::instance().setRoot(std::string(LUDO_SOURCE_DIR) + "/assets");
    }
    /// Shows the offline result as the local engine does at the end of its game.
    CongratulationView& finish(const std::string& scene, const std::string& playerType, bool teams, int seats,
                               const std::vector<Player>& players) {
        // Both settings are written before the board is loaded, so that it is built with them in
        // place. Note the direction of COMPUTER_PLAYER: 0 is a game against the computer and 1 is
        // pass-and-play.
        auto& prefs = ludo::engine::Prefs::instance();
        prefs.setInt("COMPUTER_PLAYER", scene == "withComputerPlayerBoard" ? 0 : 1);
        prefs.setString("SINGLE_ORTEAM_UP", teams ? "TeamUpplayerToggle" : "singlePlayerToggle");
        loadBoard("RedPinToggle", playerType, scene);
        // Gives the board a second of engine time before the view instances and the seat names are
        // read.
        engine_->advance(1.0);
        auto* local = ludo::offline::LocalBoardView::instance;
        auto& win = *CongratulationView::instance;
        // All four names are copied even when two play, because the entries go by board position:
        // in a two-seat game the opponent sits at index 2, not 1.
        for (int i = 0; i < 4; ++i)
            win.localSeats.names[static_cast<std::size_t>(i)] = local->seatName(i);
        win.localSeats.againstComputer = scene == "withComputerPlayerBoard";
        win.localSeats.teamUp = teams;
        // Cleared after the board has started and right before the result opens, so that sounds
        // from loading can't pass for the result's music.
        audio_->calls.clear();
        win.showForLocalPlayer(seats, players);
        engine_->advance(0.5);
        return win;
    }
};

TEST_F(ResultHeadingTest, TheHeadingSaysWhoWonFromThePlayersSide) {
    // One finished game with the heading it must give and whether it counts as a celebration,
    // which decides the music, the particles and the picture together.
    struct Case {
        const char* what;
        const char* scene;
        const char* playerType;
        bool teams;
        int seats;
        std::vector<Player> players;
        const char* heading;
        bool celebrated;
    };
    // A winPos of 0 goes with seats that have not come home. In the first case seats is 2 but the
    // list has four entries, and the winner is at pos 2, so the user at pos 0 reads "You lost".
    // Coming second of four is no celebration either, although that seat's status is WINNER.
    const std::vector<Case> cases{
        {"the computer won",
         "withComputerPlayerBoard",
         "2playerToggle",
         false,
         2,
         {seat(0, Status::ACTIVE, 0), seat(1, Status::ACTIVE, 0), seat(2, Status::WINNER, 1),
          seat(3, Status::ACTIVE, 0)},
         "You lost",
         false},
        {"the user won",
         "withComputerPlayerBoard",
         "2playerToggle",
         false,
         2,
         {seat(0, Status::WINNER, 1), seat(1, Status::ACTIVE, 0), seat(2, Status::ACTIVE, 0),
          seat(3, Status::ACTIVE, 0)},
         "You won!",
         true},
        {"the user came second of four",
         "withComputerPlayerBoard",
         "4playerToggle",
         false,
         4,
         {seat(0, Status::WINNER, 2), seat(1, Status::WINNER, 1), seat(2, Status::WINNER, 3),
          seat(3, Status::ACTIVE, 0)},
         "You finished 2nd",
         false},
        {"pass-and-play of three",
         "LocalPlayerBoard",
         "3playerToggle",
         false,
         3,
         {seat(0, Status::WINNER, 2), seat(1, Status::WINNER, 1), seat(2, Status::ACTIVE, 0),
          seat(3, Status::ACTIVE, 0)},
         "Player 2 wins!",
         true},
        {"teams",
         "LocalPlayerBoard",
         "4playerToggle",
         true,
         4,
         {seat(0, Status::ACTIVE, 0), seat(1, Status::WINNER, 1), seat(2, Status::ACTIVE, 0),
          seat(3, Status::WINNER, 2)},
         "Player 2 & Player 4 win!",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& win = finish(c.scene, c.playerType, c.teams, c.seats, c.players);
        EXPECT_EQ(win.titleText->text, c.heading);
        // Taken with the next check, this asks for exactly one of the two pieces: playing both, or
        // neither, fails.
        EXPECT_EQ(played("winnerScreen"), c.celebrated);
        EXPECT_EQ(played("lossScreen"), !c.celebrated);
        EXPECT_EQ(win.particle1->activeSelf(), c.celebrated);
        EXPECT_EQ(win.art->sprite,
                  ludo::engine::Resources::instance().sprite(c.celebrated ? "Ui/trophy" : "Ui/coins"));
        EXPECT_TRUE(win.playAgainButton->gameObject().activeSelf());
        // Each shown row names its seat next to the place number, in the row's result colour.
        for (std::size_t r = 0; r < win.noOfPlayersWinPanel.size(); ++r) {
            // The panel has rows for more players than some games have, and the unused ones stay
            // inactive.
            if (!win.noOfPlayersWinPanel[r]->activeSelf()) continue;
            EXPECT_FALSE(win.playersSeatName[r]->text.empty()) << "row " << r;
            // The expected colour follows from the row's own text: "Winner" takes the winner's
            // colour, and a row with other text must have the loser's.
            const bool won = win.playersChips[r]->text == "Winner";
            EXPECT_EQ(win.playersChips[r]->color,
                      ludo::match::results::resultColor(won ? "Winner" : "Loser"));
        }
    }
}

TEST_F(ResultHeadingTest, OnlineTheLossReadsInRedAndTheWinInGreen) {
    loadBoard("RedPinToggle", "2playerToggle", "Board");
    Ludo::model::User alice;
    alice.userName = "alice";
    // The signed-in user has the same name as the second player below, which makes this the
    // loser's view of the game.
    LudoGame::Application::user = alice;
    Player bob = seat(0, Status::WINNER, 1);
    bob.userName = "bob";
    bob.winAmount = 90;
    Player me = seat(1, Status::LOSS, 2);
    me.userName = "alice";
    // Bob is first in the list and so fills row 0, where his winAmount of 90 must read "+90";
    // alice fills row 1.
    board().gamePlayer.PLAYER = {bob, me};
    auto& lose = *ludo::match::LoseView::instance;
    lose.show(2);
    // The user is static and outlives this test, so it is cleared here to keep later tests from
    // starting signed in.
    LudoGame::Application::user.reset();
    EXPECT_EQ(lose.playersChips[0]->text, "+90");
    EXPECT_EQ(lose.playersChips[1]->text, "Lose");
    // The shades are written out instead of taken from resultColor, so a change to that function's
    // colours shows up here.
    EXPECT_EQ(lose.playersChips[0]->color, ludo::engine::Color::rgba8(45, 176, 79));
    EXPECT_EQ(lose.playersChips[1]->color, ludo::engine::Color::rgba8(214, 48, 49));
    // Online there is no "Play again" (the table is gone) on the win screen either.
    CongratulationView::instance->show(2);
    EXPECT_FALSE(CongratulationView::instance->playAgainButton->gameObject().activeSelf());
}

} // namespace
