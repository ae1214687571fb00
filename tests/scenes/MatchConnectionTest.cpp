// A match's connection and sign-in troubles: the disconnect overlay, resuming by ReconnectGameEvent,
// a pushed logout, a refused token, leaving the table; over the real hub and a scripted game server.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/storage/ProtectedStore.hpp"
#include "match/DisconnectView.hpp"
#include "match/LoseView.hpp"
#include "match/RequirePlayerNotFoundView.hpp"
#include "scenes/MatchFixture.hpp"

namespace {

using ludo::match::DisconnectView;
using ludo::match::LoseView;
using ludo::match::RequirePlayerNotFoundView;
using ludo::testsupport::MatchFixture;
using ludo::testsupport::ScriptedPeer;
using ludo::testsupport::Seated;
using Constants = LudoGame::Constants;
namespace json = boost::json;

// Breaks, ends or leaves a match from the server's side or the user's and checks which screen,
// stored values and requests follow. Cases start with joinAs, and whether seatTwo comes next
// matters: it delivers the first seat refresh, and the same event has a different outcome before
// and after it. Waiting is done on hub events or on requests reaching the peer, so a check that
// nothing appeared is made after the cause has been handled. Table-driven tests restart the
// program between cases because the views are static instances.
class MatchConnectionTest : public MatchFixture {
protected:
    void seatTwo(ScriptedPeer& peer, bool roomStatus = false) {
        deliver(peer, "UPDATE_PLAYER_EVENT", refresh({{"alice", 0}, {"bob", 2}}, roomStatus));
    }
};

// Drops the client, waits for it to connect again on its own, and lets the room list decide
// whether the game goes on.
TEST_F(MatchConnectionTest, ALostConnectionIsShownAndAReconnectResumesOrEndsTheGame) {
    struct Case {
        const char* name;
        json::array rooms;
        bool resumed;
    };
    // The resumed case names two rooms, neither of them the joined room-7, to show that the first
    // in the list is taken. An empty list means that the game is gone.
    const std::vector<Case> cases{{"resumed", json::array{"room-9", "room-3"}, true},
                                  {"gone", json::array{}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer(greetingPeer());
        joinAs(peer, "alice", "2playerToggle");
        // Takes the request sent on joining out of the queue. Left there, it would be mistaken for
        // the one sent on resuming, or counted in the case that expects none.
        ASSERT_TRUE(nextRequest(peer, Constants::Request::PlayerUpdateRequest));
        seatTwo(peer);

        // Closes only the connection; the peer goes on listening, so the client can come back to
        // it.
        peer.closeClient();
        ASSERT_TRUE(runUntil([] { return DisconnectView::instance->gameObject().activeSelf(); }));
        EXPECT_EQ(DisconnectView::instance->message->text, "You are disconnected \n try to reconnect");

        // The hub comes back by itself; the server then says what became of the game.
        ASSERT_TRUE(runUntil([&] { return peer.connectionsAccepted() >= 2; }));
        runFrames(5);
        deliver(peer, "ReconnectGameEvent", json::object{{"rooms", c.rooms}});
        EXPECT_FALSE(DisconnectView::instance->gameObject().activeSelf());
        // Resuming means asking for the seats again, now for room-9.
        if (c.resumed) {
            auto again = nextRequest(peer, Constants::Request::PlayerUpdateRequest);
            ASSERT_TRUE(again);
            EXPECT_EQ(json::value_to<std::string>(again->param.at("ROOM_NAME")), "room-9");
            EXPECT_FALSE(active(RequirePlayerNotFoundView::instance));
        } else {
            ASSERT_TRUE(active(RequirePlayerNotFoundView::instance));
            EXPECT_EQ(RequirePlayerNotFoundView::instance->message->text,
                      "Game does not exist.\n OR Game has been finished.");
            // Runs 30 more frames while counting, so a request sent a little late would also be
            // noticed.
            EXPECT_EQ(countRequests(peer, Constants::Request::PlayerUpdateRequest), 0);
        }
        restartProgram();
    }
}

// Leaves out seatTwo, so the board has no seats yet when the connection drops.
TEST_F(MatchConnectionTest, ALostConnectionBeforeTheFirstRefreshShowsNothing) {
    ScriptedPeer peer(greetingPeer());
    joinAs(peer, "alice");
    bool lost = false;
    // No overlay is expected, so there is nothing on screen to wait for. The hub's own event tells
    // when the loss has been noticed.
    auto sub = ludo::session::ServerManager::OnConnectionLostEventer.add([&](const auto&) { lost = true; });
    peer.closeClient();
    ASSERT_TRUE(runUntil([&] { return lost; }));
    EXPECT_FALSE(DisconnectView::instance->gameObject().activeSelf());
}

TEST_F(MatchConnectionTest, APushedLogoutOrARefusedTokenSignsTheUserOut) {
    struct Case {
        const char* command;
        json::object param;
        std::string shown;
    };
    // A logout shows the server's message and reason on two lines. A refused token shows a fixed
    // text and not the server's "bad token".
    const std::vector<Case> cases{
        {"_logout", json::object{{"message", "Signed in on another device"}, {"reason", "DUPLICATE_LOGIN"}},
         "Signed in on another device\nDUPLICATE_LOGIN"},
        {"_login_error", json::object{{"message", "bad token"}},
         "Current session is expired. Please login again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Stored before connecting, so that the later check for a missing token proves it was
        // removed.
        storeToken("tok-5512");
        ScriptedPeer peer(greetingPeer());
        joinAs(peer, "alice");
        seatTwo(peer);
        deliver(peer, c.command, c.param);
        ASSERT_TRUE(DisconnectView::instance->gameObject().activeSelf());
        EXPECT_EQ(DisconnectView::instance->message->text, c.shown);
        EXPECT_FALSE(LudoGame::Application::user.has_value());
        EXPECT_FALSE(storedToken().has_value());
        // Its button takes the player to the lobby.
        EXPECT_TRUE(click(&DisconnectView::instance->button->gameObject()));
        runFrames(2);
        EXPECT_EQ(engine_->scenes().activeSceneName(), Constants::Scene::LOBBY_SCENE);
        restartProgram();
    }
}

// Follows a leave from the confirmation panel to the server's answer, the loss screen and the
// lobby.
TEST_F(MatchConnectionTest, LeavingTheTable) {
    ScriptedPeer peer(greetingPeer());
    joinAs(peer, "alice", "2playerToggle");
    seatTwo(peer);
    // The back button asks first; "No" keeps the player at the table.
    EXPECT_TRUE(click(&board().backButton->gameObject()));
    ASSERT_TRUE(board().exitPanel->activeSelf());
    EXPECT_TRUE(click(&board().noButton->gameObject()));
    EXPECT_FALSE(board().exitPanel->activeSelf());
    EXPECT_TRUE(click(&board().backButton->gameObject()));
    EXPECT_TRUE(click(&board().yesButton->gameObject()));
    EXPECT_FALSE(board().exitPanel->activeSelf());
    // Confirming sends a request; the loss screen is checked only after the server's own room
    // leave.
    auto leave = nextRequest(peer, "_leave_room");
    ASSERT_TRUE(leave);
    // The server's room leave ends the match for the user: the loss screen, two rows.
    ludo::engine::Prefs::instance().setString(Constants::PKeys::CODE, "PRIV42");
    deliver(peer, "_leave_room", {});
    ASSERT_TRUE(active(LoseView::instance));
    // The leaving user's row comes first and reads as lost, while bob in the second row is still
    // playing. The panel at index 2 stays hidden with two players.
    EXPECT_EQ(LoseView::instance->playersChips[0]->text, "Lose");
    EXPECT_EQ(LoseView::instance->playersChips[1]->text, "Playing");
    EXPECT_FALSE(LoseView::instance->noOfPlayersWinPanel[2]->activeSelf());
    EXPECT_EQ(ludo::engine::Prefs::instance().getInt(Constants::PKeys::ONLINE_PLAYER), 0);
    // The code was set just before the room leave, so its absence shows that ending the match
    // removed it.
    EXPECT_FALSE(ludo::engine::Prefs::instance().hasKey(Constants::PKeys::CODE));
    // Now the back key goes to the lobby.
    engine_->pressBack();
    runFrames(3);
    EXPECT_EQ(engine_->scenes().activeSceneName(), Constants::Scene::LOBBY_SCENE);
}

// Sends each ending to a board that has had no seat refresh.
TEST_F(MatchConnectionTest, EndingsBeforeTheFirstRefresh) {
    struct Case {
        const char* command;
        bool notFound;
        bool lobby;
    };
    // GAME_EXIT: the server's reason in the players-not-found dialog; WINNER_EVENT: nothing; a room
    // leave: straight back to the lobby, as there is no result to show.
    const std::vector<Case> cases{
        {"GAME_EXIT", true, false}, {"WINNER_EVENT", false, false}, {"_leave_room", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ScriptedPeer peer(greetingPeer());
        joinAs(peer, "alice");
        // All three commands carry the same body, so the different outcomes come from the command
        // alone.
        deliver(peer, c.command, json::object{{"status", false}, {"message", "Not enough players"}});
        // Leaves time for a screen that opens with a delay, which the negative checks below would
        // otherwise miss.
        runFrames(90);
        EXPECT_EQ(active(RequirePlayerNotFoundView::instance), c.notFound);
        if (c.notFound) {
            EXPECT_EQ(RequirePlayerNotFoundView::instance->message->text, "Not enough players");
        }
        // Compares both ways: the lobby must be reached in the room leave case and must not be in
        // the other two.
        EXPECT_EQ(engine_->scenes().activeSceneName() == Constants::Scene::LOBBY_SCENE, c.lobby);
        // The winner image is reached through the board, so it is looked at only while the board
        // scene is still the active one.
        if (!c.lobby) {
            EXPECT_FALSE(active(board().winner1Image));
            EXPECT_FALSE(active(LoseView::instance));
        }
        restartProgram();
    }
}

} // namespace
