// A whole online match over the real hub and a scripted game server: joining, the waiting phases,
// turns with a roll, movable pieces, a move with a capture, the place marks and the result screen.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match/CongratulationView.hpp"
#include "match/LoseView.hpp"
#include "match/PinView.hpp"
#include "scenes/MatchFixture.hpp"

namespace {

using ludo::match::CongratulationView;
using ludo::match::LoseView;
using ludo::match::PinView;
using ludo::testsupport::MatchFixture;
using ludo::testsupport::ScriptedPeer;
using ludo::testsupport::Seated;
using Constants = LudoGame::Constants;
namespace json = boost::json;

class MatchFlowTest : public MatchFixture {
protected:
    // alice (the user) sits at position 2; the others are placed relative to her.
    std::vector<Seated> table(int aliceStatus = 0, int aliceWinPos = 0,
                              std::vector<std::pair<int, int>> alicePins = {
                                  {1, 10}, {2, -1}, {3, -1}, {4, -1}}) {
        return {{"bob", 0, 0, {{9, 39}, {10, -1}, {11, -1}, {12, -1}}},
                {"carol", 1, 0, {{13, -1}, {14, -1}, {15, -1}, {16, -1}}},
                {"alice", 2, aliceStatus, alicePins, aliceWinPos, 45},
                {"dave", 3, 0, {{5, -1}, {6, -1}, {7, -1}, {8, -1}}}};
    }
};

TEST_F(MatchFlowTest, AWholeMatchFromJoiningToTheResultScreen) {
    struct Case {
        const char* name;
        int aliceStatus; // at the end
        int aliceWinPos;
        bool win;
        std::vector<std::string> results; // rows in list order: bob, carol, alice, dave
    };
    const std::vector<Case> cases{
        {"won", 3, 1, true, {"Left", "Playing", "+45", "Lose"}},
        {"lost", 4, 0, false, {"Left", "Playing", "Lose", "Lose"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer(greetingPeer());
        joinAs(peer, "alice");
        auto& prefs = ludo::engine::Prefs::instance();

        // Joining: one seat refresh asked for, and the flag is spent.
        auto join = nextRequest(peer, Constants::Request::PlayerUpdateRequest);
        ASSERT_TRUE(join);
        EXPECT_EQ(json::value_to<std::string>(join->param.at("ROOM_NAME")), kRoom);
        EXPECT_EQ(prefs.getInt(Constants::PKeys::MULTI_PLAYER), 0);
        EXPECT_EQ(countRequests(peer, Constants::Request::PlayerUpdateRequest), 0);

        // Waiting for players: 5 down to 0 once a second, hidden a second after 0.
        deliver(peer, "PLAYER_WAITING_STATE", countdown(30, 25));
        std::vector<std::string> shown;
        double zeroAt = -1, hiddenAt = -1;
        const double start = now();
        while (now() < start + 7.5) {
            const auto& panel = board().waitForPlayerAndInitialiseMessage;
            if (!panel->activeSelf()) {
                if (hiddenAt < 0) hiddenAt = now();
            } else {
                const std::string& t = board().waitForPlayerAndInitialiseText->text;
                if (shown.empty() || shown.back() != t) {
                    shown.push_back(t);
                    if (t == "Please Wait For Players 0 Sec.") zeroAt = now();
                }
            }
            frame();
        }
        const std::vector<std::string> expected{
            "Please Wait For Players 5 Sec.", "Please Wait For Players 4 Sec.",
            "Please Wait For Players 3 Sec.", "Please Wait For Players 2 Sec.",
            "Please Wait For Players 1 Sec.", "Please Wait For Players 0 Sec."};
        EXPECT_EQ(shown, expected);
        EXPECT_NEAR(hiddenAt - zeroAt, 1.0, 2 * ludo::testsupport::kStep);

        // A refresh while waiting: every seat searching, then the listed players named.
        deliver(peer, "UPDATE_PLAYER_EVENT", refresh(table(), true));
        EXPECT_TRUE(board().onlinePlayer);
        EXPECT_EQ(seat(0).playerName->text, "Name alice");
        EXPECT_EQ(seat(2).userName, "bob");
        EXPECT_FALSE(active(seat(2).searchingImages));

        // Waiting for the start: 3, 2, 1, then the number is gone.
        deliver(peer, "GAME_WAITING_STATE", countdown(3, 0));
        EXPECT_TRUE(active(board().gameWatingtimerImage));
        EXPECT_EQ(board().gameWatingTimer->text, "3");
        runUntilTime(now() - startTime_ + 1.0 + ludo::testsupport::kStep);
        EXPECT_EQ(board().gameWatingTimer->text, "2");
        runUntilTime(now() - startTime_ + 2.5);
        EXPECT_FALSE(active(board().gameWatingtimerImage));

        // Initialising: three seconds of the message.
        deliver(peer, "INIT_GAME_STATE", {});
        EXPECT_TRUE(board().waitForPlayerAndInitialiseMessage->activeSelf());
        EXPECT_EQ(board().waitForPlayerAndInitialiseText->text, "Now Initialising Your Game");
        runUntilTime(now() - startTime_ + 2.9);
        EXPECT_TRUE(board().waitForPlayerAndInitialiseMessage->activeSelf());
        runUntilTime(now() - startTime_ + 0.2);
        EXPECT_FALSE(board().waitForPlayerAndInitialiseMessage->activeSelf());
        EXPECT_EQ(board().waitForPlayerAndInitialiseText->text, "");

        // The match starts: pieces where the server has them.
        deliver(peer, "UPDATE_PLAYER_EVENT", refresh(table(), false));
        PinView& mine = *board().GetPinById(1);
        PinView& theirs = *board().GetPinById(9);
        EXPECT_EQ(mine.currentPositon, 10);
        EXPECT_EQ(theirs.currentPositon, 39);
        EXPECT_EQ(mine.pinColor, PinView::PinColor::RED);
        EXPECT_EQ(theirs.pinColor, PinView::PinColor::YELLOW);

        // Another player's turn first: the user's dice stays unpressable.
        deliver(peer, "DICE_TURN_EVENT", diceTurnFor("bob"));
        EXPECT_FALSE(board().diseSpriteHolder->interactable());
        EXPECT_TRUE(active(seat(2).numbreDiceHolder));
        deliver(peer, "PIN_TURN_EVENT", pinTurnFor("bob", 2, {{9, 39, true}}));
        EXPECT_TRUE(active(seat(2).rollingDiceAnim));

        // The user's turn: one request for two presses.
        deliver(peer, "DICE_TURN_EVENT", diceTurnFor("alice"));
        ASSERT_TRUE(board().diseSpriteHolder->interactable());
        EXPECT_TRUE(click(&board().diseSpriteHolder->gameObject()));
        EXPECT_TRUE(active(seat(0).rollingDiceAnim));
        EXPECT_FALSE(active(seat(0).numbreDiceHolder));
        click(&board().diseSpriteHolder->gameObject());
        auto roll = nextRequest(peer, Constants::Request::DiceClickRequest);
        ASSERT_TRUE(roll);
        EXPECT_EQ(json::value_to<std::string>(roll->param.at("ROOM_NAME")), kRoom);
        EXPECT_EQ(countRequests(peer, Constants::Request::DiceClickRequest), 0);

        // The number: face 3 half a second later, piece 1 marked after 0.6 s, piece 2 never.
        deliver(peer, "PIN_TURN_EVENT",
                pinTurnFor("alice", 3, {{1, 10, true}, {2, -1, false}, {3, -1, false}, {4, -1, false}}));
        const double rolledAt = now();
        EXPECT_FALSE(active(mine.rotatePinBottomImage));
        runUntilTime(rolledAt - startTime_ + 0.55);
        EXPECT_TRUE(active(seat(0).numbreDiceHolder));
        EXPECT_EQ(seat(0).numbreDiceHolder->sprite->name, "Dice/3");
        EXPECT_FALSE(active(seat(0).rollingDiceAnim));
        EXPECT_FALSE(active(mine.rotatePinBottomImage));
        runUntilTime(rolledAt - startTime_ + 0.6 + 2 * ludo::testsupport::kStep);
        EXPECT_TRUE(active(mine.rotatePinBottomImage));
        EXPECT_FLOAT_EQ(mine.transform().localScale.x, 1.2f);
        EXPECT_FALSE(active(board().GetPinById(2)->rotatePinBottomImage));
        EXPECT_FALSE(board().diseSpriteHolder->interactable());

        // The piece tap and the accepted move with a capture.
        EXPECT_TRUE(click(&mine.gameObject()));
        auto tap = nextRequest(peer, Constants::Request::PinClickRequest);
        ASSERT_TRUE(tap);
        EXPECT_EQ(json::value_to<std::string>(tap->param.at("ROOM_NAME")), kRoom);
        EXPECT_EQ(json::value_to<int>(tap->param.at("PIN_ID")), 1);
        deliver(peer, "PinClickRequest",
                json::object{{"status", true}, {"PIN_ID", 1}, {"DICE", 3}, {"BYTE_PIN", 9}});
        EXPECT_FALSE(active(mine.rotatePinBottomImage));
        const double movedAt = now();
        runUntilTime(movedAt - startTime_ + 3 * 0.18 + 0.01 + 39 * 0.04 + 0.2 + 0.1);
        EXPECT_EQ(mine.currentPositon, 13);
        EXPECT_EQ(theirs.currentPositon, -1);

        // Places: bob has left, alice finishes (first, or not at all).
        auto end = table(c.aliceStatus, c.aliceWinPos, {{1, 13}, {2, -1}, {3, -1}, {4, -1}});
        end[0].status = 2; // bob: LEAVE
        end[3].status = 4; // dave: LOSS
        deliver(peer, "UPDATE_PLAYER_EVENT", refresh(end, false));
        deliver(peer, "WINNER_EVENT", {});
        EXPECT_TRUE(board().isWinnerEventArrive);
        EXPECT_EQ(active(board().winner1Image), c.win);
        if (c.win) {
            EXPECT_EQ(board().winner1Image->gameObject().parent(), &seat(0).winnerImageHolder->gameObject());
            EXPECT_EQ(seat(0).winnerImageHolder->gameObject().parent(), board().red.hangerBox);
        }

        // The end: the result screen a second later, one row per player in list order.
        deliver(peer, "GAME_EXIT", json::object{{"status", true}, {"message", "Game over"}});
        EXPECT_EQ(prefs.getInt(Constants::PKeys::ONLINE_PLAYER), 0);
        EXPECT_FALSE(active(CongratulationView::instance));
        EXPECT_FALSE(active(LoseView::instance));
        runUntilTime(now() - startTime_ + 1.1);
        auto rows = [&](auto* view) {
            std::vector<std::string> out;
            for (std::size_t i = 0; i < view->noOfPlayersWinPanel.size(); ++i)
                if (view->noOfPlayersWinPanel[i]->activeSelf()) out.push_back(view->playersChips[i]->text);
            return out;
        };
        if (c.win) {
            ASSERT_TRUE(active(CongratulationView::instance));
            EXPECT_FALSE(active(LoseView::instance));
            EXPECT_EQ(rows(CongratulationView::instance), c.results);
            EXPECT_EQ(CongratulationView::instance->playersName[2]->text, "Name alice");
            EXPECT_TRUE(CongratulationView::instance->particle1->activeSelf());
        } else {
            ASSERT_TRUE(active(LoseView::instance));
            EXPECT_FALSE(active(CongratulationView::instance));
            EXPECT_EQ(rows(LoseView::instance), c.results);
        }
        restartProgram();
    }
}

} // namespace
