// The rows of the win and loss screens for every player status, opened by GAME_EXIT over the real hub
// and a scripted game server.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match/CongratulationView.hpp"
#include "match/LoseView.hpp"
#include "match/RequirePlayerNotFoundView.hpp"
#include "scenes/MatchFixture.hpp"

namespace {

using ludo::match::CongratulationView;
using ludo::match::LoseView;
using ludo::match::RequirePlayerNotFoundView;
using ludo::testsupport::MatchFixture;
using ludo::testsupport::ScriptedPeer;
using ludo::testsupport::Seated;
using Constants = LudoGame::Constants;
namespace json = boost::json;

class MatchResultTest : public MatchFixture {
protected:
    // Reads the chip text of the rows whose panel is active and skips hidden ones, so comparing
    // the returned vector checks the number of rows as well as their texts and order. It is a
    // template because the win and loss screens are separate types sharing these field names. The
    // view must not be null, so callers first assert that it is active.
    template <class View> std::vector<std::string> rows(View* view) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < view->noOfPlayersWinPanel.size(); ++i)
            if (view->noOfPlayersWinPanel[i]->activeSelf()) out.push_back(view->playersChips[i]->text);
        return out;
    }
};

TEST_F(MatchResultTest, RowsByStatus) {
    struct Case {
        const char* name;
        std::vector<Seated> players; // alice is the user
        bool win;
        std::vector<std::string> rows;
    };
    // After the status come the pieces, the winning place and the amount. Status 3 shows the
    // amount with a plus sign, so 12.5 reads "+12.5" without padding zeros. An unknown status such
    // as 9 keeps its row but leaves the text empty. On the loss screen the user's row reads "Lose"
    // even at status 0, while carol with status 0 on a win screen reads "Playing".
    const std::vector<Case> cases{
        {"two players, the opponent left",
         {{"alice", 0, 3, {}, 1, 45}, {"bob", 2, 2}},
         true,
         {"+45", "Left"}},
        {"amounts in their shortest form",
         {{"bob", 0, 3, {}, 1, 12.5}, {"alice", 1, 3, {}, 2, 7.25}, {"carol", 2, 1}, {"dave", 3, 9}},
         true,
         {"+12.5", "+7.25", "Disconnect", ""}},
        {"four players, the user third in the list",
         {{"bob", 0, 3, {}, 1, 30}, {"carol", 1, 0}, {"alice", 2, 3, {}, 2, 5}, {"dave", 3, 2}},
         true,
         {"+30", "Playing", "+5", "Left"}},
        {"a loss whatever the user's status",
         {{"bob", 0, 3, {}, 1, 30}, {"carol", 1, 4}, {"alice", 2, 0}, {"dave", 3, 1}},
         false,
         {"+30", "Lose", "Lose", "Disconnect"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer(greetingPeer());
        joinAs(peer, "alice");
        deliver(peer, "UPDATE_PLAYER_EVENT", refresh(c.players, false));
        // Stored just before the exit, so the missing key below shows that GAME_EXIT removed it.
        ludo::engine::Prefs::instance().setString(Constants::PKeys::CODE, "PRIV42");
        deliver(peer, "GAME_EXIT", json::object{{"status", true}, {"message", "Game over"}});
        EXPECT_FALSE(ludo::engine::Prefs::instance().hasKey(Constants::PKeys::CODE));
        // The result screen opens a second after GAME_EXIT. runUntilTime takes a time counted from
        // startTime_, so the wait is added to the time already elapsed.
        runUntilTime(now() - startTime_ + 1.1);
        if (c.win) {
            ASSERT_TRUE(active(CongratulationView::instance));
            EXPECT_EQ(rows(CongratulationView::instance), c.rows);
            // Row 0 belongs to the first player in the list, who need not be the user: in the
            // second case it is bob.
            EXPECT_EQ(CongratulationView::instance->playersImage[0]->sprite->name,
                      "Avtar/" + c.players[0].image);
            EXPECT_EQ(CongratulationView::instance->playersName[0]->text, "Name " + c.players[0].userName);
        } else {
            ASSERT_TRUE(active(LoseView::instance));
            EXPECT_EQ(rows(LoseView::instance), c.rows);
        }
        // The back key from a result screen goes to the lobby.
        engine_->pressBack();
        runFrames(3);
        EXPECT_EQ(engine_->scenes().activeSceneName(), Constants::Scene::LOBBY_SCENE);
        restartProgram();
    }
}

TEST_F(MatchResultTest, AGameThatEndsWithOnePlayerLeftIsNotAResult) {
    ScriptedPeer peer(greetingPeer());
    joinAs(peer, "alice");
    deliver(peer, "UPDATE_PLAYER_EVENT", refresh({{"alice", 0}}, false));
    deliver(peer, "GAME_EXIT", json::object{{"status", false}, {"message", "Opponent not found"}});
    ASSERT_TRUE(active(RequirePlayerNotFoundView::instance));
    EXPECT_EQ(RequirePlayerNotFoundView::instance->message->text, "Opponent not found");
    // Waits past the one-second delay of the result screens; checking earlier would pass even if
    // one were about to open.
    runUntilTime(now() - startTime_ + 1.5);
    EXPECT_FALSE(active(CongratulationView::instance));
    EXPECT_FALSE(active(LoseView::instance));
    EXPECT_TRUE(click(&RequirePlayerNotFoundView::instance->backButton->gameObject()));
    runFrames(2);
    EXPECT_EQ(engine_->scenes().activeSceneName(), Constants::Scene::LOBBY_SCENE);
}

} // namespace
