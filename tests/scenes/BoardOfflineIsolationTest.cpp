// An offline board while the session hub is connected to a game server: whatever the server pushes
// (a resume notice, seat refreshes, turns, waiting phases) and a lost connection, the local game
// sends nothing to the server and goes on untouched.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "match/DisconnectView.hpp"
#include "offline/LocalBoardView.hpp"
#include "scenes/MatchFixture.hpp"
#include "session/ServerManager.hpp"

namespace {

using ludo::match::DisconnectView;
using ludo::offline::LocalBoardView;
using ludo::session::ServerManager;
using ludo::testsupport::MatchFixture;
using ludo::testsupport::ScriptedPeer;
using Constants = LudoGame::Constants;
namespace json = boost::json;

class BoardOfflineIsolationTest : public MatchFixture {
protected:
    /// Signs in, connects to `peer`, then opens the offline `scene` for two seats and runs until its
    /// game has begun with seat 0's turn. A table flag left over from an earlier run is stored too.
    void startOffline(ScriptedPeer& peer, const std::string& scene) {
        Ludo::model::User u;
        u.userName = "alice";
        LudoGame::Application::user = u;
        connectTo(peer);
        auto& prefs = ludo::engine::Prefs::instance();
        prefs.setString("pinColor", "RedPinToggle");
        prefs.setString("PlayerType", "2playerToggle");
        prefs.setInt(Constants::PKeys::COMPUTER_PLAYER,
                     scene == Constants::Scene::WITH_COMPUTER_BOARD_SCENE ? 0 : 1);
        prefs.setString(Constants::PKeys::ROOM_NAME, kRoom);
        prefs.setInt(Constants::PKeys::RECONNECT, 1);
        engine_->scenes().registerScene(scene, &ludo::scenes::buildBoardScene);
        engine_->scenes().loadSceneAsync(scene);
        ASSERT_TRUE(runUntil([] {
            return LocalBoardView::instance && ludo::match::BoardView::instance &&
                   ludo::match::BoardView::instance->playerIndex == 0;
        }));
        ASSERT_TRUE(seat(0).canDiceRoll);
    }

    /// The local game as it stands before anything arrives, checked after every arrival.
    void expectUntouched(const std::string& secondName) {
        EXPECT_FALSE(board().onlinePlayer);
        EXPECT_EQ(DisconnectView::instance, nullptr) << "an offline board has no disconnect overlay";
        EXPECT_EQ(seat(0).userName, "A");
        EXPECT_EQ(seat(2).userName, "C");
        EXPECT_EQ(seat(2).playerName->text, secondName);
        EXPECT_EQ(board().playerIndex, 0);
        EXPECT_TRUE(seat(0).canDiceRoll);
        EXPECT_FALSE(seat(2).canDiceRoll) << "a server's dice turn gave the other seat the dice";
        EXPECT_FALSE(active(board().waitForPlayerAndInitialiseMessage));
        EXPECT_FALSE(active(board().gameWatingtimerImage));
        for (auto* pin : board().pinList) {
            EXPECT_GE(pin->id, 1) << "a seat refresh renumbered the pieces";
            EXPECT_EQ(pin->currentPositon, -1);
        }
    }
};

TEST_F(BoardOfflineIsolationTest, ServerPushesAndALostConnectionLeaveTheLocalGameAlone) {
    struct Scene {
        const char* name;
        const char* secondName;
    };
    const Scene scenes[] = {{Constants::Scene::LOCAL_BOARD_SCENE, "Player 2"},
                            {Constants::Scene::WITH_COMPUTER_BOARD_SCENE, "Computer"}};
    for (const auto& s : scenes) {
        SCOPED_TRACE(s.name);
        ScriptedPeer peer(greetingPeer());
        startOffline(peer, s.name);
        EXPECT_EQ(countRequests(peer, Constants::Request::PlayerUpdateRequest), 0)
            << "a left-over table flag made the offline board ask for a table";
        expectUntouched(s.secondName);

        struct Push {
            const char* command;
            json::object param;
        };
        const std::vector<Push> pushes{
            {"ReconnectGameEvent", json::object{{"rooms", json::array{kRoom}}}},
            {"UPDATE_PLAYER_EVENT", refresh({{"alice", 0, 0, {{31, 5}}}, {"bob", 2, 0, {{35, 9}}}}, true)},
            {"DICE_TURN_EVENT", diceTurnFor("bob")},
            {"PLAYER_WAITING_STATE", countdown(30, 25)},
            {"GAME_WAITING_STATE", countdown(10, 0)},
        };
        for (const auto& p : pushes) {
            SCOPED_TRACE(p.command);
            deliver(peer, p.command, p.param);
            EXPECT_EQ(countRequests(peer, Constants::Request::PlayerUpdateRequest), 0);
            expectUntouched(s.secondName);
        }
        EXPECT_TRUE(ServerManager::unheardReconnectGame.has_value())
            << "the resume notice is left for the lobby";

        // The connection drops and comes back; the server then offers the table again.
        bool lost = false;
        auto sub = ServerManager::OnConnectionLostEventer.add([&](const auto&) { lost = true; });
        peer.closeClient();
        ASSERT_TRUE(runUntil([&] { return lost; }));
        expectUntouched(s.secondName);
        ASSERT_TRUE(runUntil([&] { return peer.connectionsAccepted() >= 2; }));
        runFrames(5);
        deliver(peer, "ReconnectGameEvent", json::object{{"rooms", json::array{kRoom}}});
        EXPECT_EQ(countRequests(peer, Constants::Request::PlayerUpdateRequest), 0);
        expectUntouched(s.secondName);

        // The local game goes on: seat 0 rolls.
        ASSERT_TRUE(click(&seat(0).diseSpriteHolderr->gameObject()));
        EXPECT_FALSE(seat(0).canDiceRoll);
        EXPECT_GE(LocalBoardView::instance->numberGot, 1);
        EXPECT_LE(LocalBoardView::instance->numberGot, 6);

        ServerManager::unheardReconnectGame.reset();
        restartProgram();
    }
}

} // namespace
