// MatchFixture: the real hub connected to a scripted game-server peer, then the online board scene
// loaded the way the table selection loads it; helpers build the server's messages.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "match/BoardView.hpp"
#include "match/PlayerView.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "scenes/BoardScene.hpp"
#include "session/HubFixture.hpp"

namespace ludo::testsupport {

/// One entry of a seat refresh.
struct Seated {
    std::string userName;
    int pos = 0;
    int status = 0;                          // ACTIVE
    // Left empty by default, which sends an empty pin list for the seat.
    std::vector<std::pair<int, int>> pins{}; // id, position
    int winPos = 0;
    double winAmount = 0;
    int noOfSkipTurn = 0;
    std::string image = "3";
};

// Starts a match against a scripted peer and gives tests the means to drive it. The usual order is
// a peer made from greetingPeer, then joinAs, then deliver with a message from the builders below,
// then checks on the board, its seats or the peer's requests. The peer belongs to the test, not to
// the fixture, and must outlive its use by the engine.
class MatchFixture : public HubFixture {
protected:
    // Messages written out by hand in tests must carry this same room name.
    static constexpr const char* kRoom = "room-7";

    static ScriptedPeer::Options greetingPeer() {
        ScriptedPeer::Options o;
        o.greet = true;
        o.autoPong = true; // a match runs longer than the keep-alive allows without answers
        return o;
    }

    // The base set-up comes first because the engine it provides is used here.
    void SetUp() override {
        HubFixture::SetUp();
        // Set once per test: the resources are a singleton outside the engine, so restartProgram
        // does not repeat this.
        engine::Resources::instance().setRoot(std::string(LUDO_SOURCE_DIR) + "/assets");
        engine_->scenes().registerScene(LudoGame::Constants::Scene::BOARD_SCENE, &scenes::buildBoardScene);
    }

    /// A fresh start of the program (the next case of a table).
    void restartProgram() {
        // The old engine is destroyed before the next is made, so the two do not exist side by
        // side. Pointers and references into its scenes are dead from here on.
        engine_.reset();
        makeEngine();
        // Scene registrations go with the engine they were made on, so the new one needs its own.
        engine_->scenes().registerScene(LudoGame::Constants::Scene::BOARD_SCENE, &scenes::buildBoardScene);
    }

    /// Signs `user` in, connects to `peer` and loads the board for kRoom as a join reply would.
    void joinAs(ScriptedPeer& peer, const std::string& user,
                const std::string& playerType = "4playerToggle") {
        // Only the user name is filled in, and it must match a seat's userName in later refreshes
        // for that seat to be the user's own.
        Ludo::model::User u;
        u.userName = user;
        LudoGame::Application::user = u;
        connectTo(peer);
        // These choices are written before the scene is loaded, as the table selection would have
        // left them.
        auto& prefs = engine::Prefs::instance();
        prefs.setInt(LudoGame::Constants::PKeys::MULTI_PLAYER, 1);
        prefs.setString(LudoGame::Constants::PKeys::ROOM_NAME, kRoom);
        prefs.setString("PlayerType", playerType);
        prefs.setString("pinColor", "RedPinToggle");
        engine_->scenes().loadSceneAsync(LudoGame::Constants::Scene::BOARD_SCENE);
        // The load is asynchronous and needs frames to finish. If the board is still absent, the
        // assertion ends joinAs only, not the test that called it.
        runFrames(3);
        ASSERT_NE(match::BoardView::instance, nullptr);
    }

    // Valid only once joinAs has loaded the board, since the instance is dereferenced unchecked.
    match::BoardView& board() { return *match::BoardView::instance; }
    // Goes by the index in the board's own list, from 0, without a range check. To find a seat by
    // its player, use the board's seatOf.
    match::PlayerView& seat(int i) { return *board().playerViews[static_cast<std::size_t>(i)].view; }

    /// The next request named `command`, skipping keep-alives and logins.
    std::optional<ScriptedPeer::Request> nextRequest(ScriptedPeer& peer, const std::string& command) {
        // Requests that do not match are taken off the queue and dropped, so ask for requests in
        // the order they are expected. The result is empty if none arrives within 5 seconds.
        std::optional<ScriptedPeer::Request> got;
        runUntil(
            [&] {
                // A zero wait keeps the loop from blocking: it empties the queue, then returns so
                // that runUntil can run the client further.
                while (auto r = peer.nextRequest(std::chrono::milliseconds(0))) {
                    if (r->command == command) {
                        got = std::move(r);
                        return true;
                    }
                }
                return false;
            },
            std::chrono::seconds(5));
        return got;
    }
    /// Requests named `command` received while `frames` more frames ran.
    int countRequests(ScriptedPeer& peer, const std::string& command, int frames = 30) {
        // Matching requests already queued before the call are counted too. Take expected ones out
        // with nextRequest first if only new ones matter.
        int n = 0;
        for (int i = 0; i < frames; ++i) {
            frame();
            while (auto r = peer.nextRequest(std::chrono::milliseconds(0)))
                if (r->command == command) ++n;
        }
        return n;
    }

    /// Sends a message and runs frames until `handled` holds.
    void deliver(ScriptedPeer& peer, const std::string& command, const json::object& param,
                 const std::function<bool()>& handled) {
        // A failed assertion returns from this helper, and the calling test carries on.
        ASSERT_TRUE(peer.send(command, param));
        ASSERT_TRUE(runUntil(handled)) << command << " never reached the board";
    }
    /// Sends a message and runs until the hub has raised it (the handler has run).
    void deliver(ScriptedPeer& peer, const std::string& command, const json::object& param) {
        // Listens on the hub event that belongs to the command, not on a view, so it also suits
        // messages that should change nothing on screen.
        bool seen = false;
        auto mark = [&](const net::PvObject&) { seen = true; };
        using H = session::ServerManager;
        // Declared at this level so that the subscription lasts through the wait below, and filled
        // before sending so that the event cannot be missed. A new command needs a branch here;
        // without one the test is marked failed and the wait runs out.
        engine::Subscription sub;
        const std::string c = command;
        if (c == "UPDATE_PLAYER_EVENT")
            sub = H::UpdatePlayerEventer.add(mark);
        else if (c == "PLAYER_WAITING_STATE")
            sub = H::PlayerWaitingStateEventer.add(mark);
        else if (c == "GAME_WAITING_STATE")
            sub = H::GameWaitingEventer.add(mark);
        else if (c == "INIT_GAME_STATE")
            sub = H::InitGameEventer.add(mark);
        else if (c == "DICE_TURN_EVENT")
            sub = H::DiceTurnEventer.add(mark);
        else if (c == "PIN_TURN_EVENT")
            sub = H::PinTrunEventer.add(mark);
        else if (c == "PinClickRequest")
            sub = H::pinClickEventer.add(mark);
        else if (c == "WINNER_EVENT")
            sub = H::WinnerEventer.add(mark);
        else if (c == "GAME_EXIT")
            sub = H::GameExitEventer.add(mark);
        else if (c == "ReconnectGameEvent")
            sub = H::ReconnectGameEventer.add(mark);
        else if (c == "ChatRequest")
            sub = H::ChatRequestResponseEventer.add(mark);
        else if (c == "_logout")
            sub = H::OnLogoutEventer.add(mark);
        else if (c == "_login_error")
            sub = H::OnLogInErrorEventer.add(mark);
        else if (c == "_leave_room")
            sub = H::RoomLeaveEventer.add(mark);
        else
            ADD_FAILURE() << "no event for " << c;
        deliver(peer, command, param, [&] { return seen; });
    }

    // Builds the full seat list as the server sends it. For example, a pin given as {0, 5} becomes
    // {"id": 0, "currentPosition": 5}.
    static json::object refresh(const std::vector<Seated>& players, bool roomStatus, int roomCategory = 0) {
        json::array list;
        for (const auto& p : players) {
            json::array pins;
            for (auto [id, at] : p.pins)
                pins.push_back(json::object{{"id", id}, {"currentPosition", at}});
            // The display name is made different from the user name, "Name alice" for alice, so a
            // test can tell which of the two is shown.
            list.push_back(json::object{{"userName", p.userName},
                                        {"name", "Name " + p.userName},
                                        {"image", p.image},
                                        {"pos", p.pos},
                                        {"status", p.status},
                                        {"winPos", p.winPos},
                                        {"winAmount", p.winAmount},
                                        {"noOfSkipTurn", p.noOfSkipTurn},
                                        {"pins", pins}});
        }
        return json::object{
            {"status", true}, {"roomStatus", roomStatus}, {"roomCategory", roomCategory}, {"PLAYER", list}};
    }
    static json::object countdown(int maxTime, int currentTime) {
        return json::object{{"MAX_TIME", maxTime}, {"CURRENT_TIME", currentTime}};
    }
    // With the defaults, the player has the whole 20 of the turn ahead and no skipped turns.
    static json::object diceTurnFor(const std::string& user, int maxTime = 20, int currentTime = 0,
                                    int skips = 0) {
        return json::object{{"PLAYER", json::object{{"userName", user}, {"noOfSkipTurn", skips}}},
                            {"MAX_TIME", maxTime},
                            {"CURRENT_TIME", currentTime}};
    }
    /// A rolled number; `movable` lists (id, position, moveble) in slot order.
    static json::object pinTurnFor(const std::string& user, int dice,
                                   const std::vector<std::tuple<int, int, bool>>& pins) {
        // The key "moveble" is spelled as the message has it and must stay so.
        json::array list;
        for (auto [id, at, movable] : pins)
            list.push_back(json::object{{"id", id}, {"currentPosition", at}, {"moveble", movable}});
        // The number rolled travels as text, so a 6 is sent as "6", while the times are numbers.
        return json::object{{"status", true},
                            {"PLAYER", json::object{{"userName", user}, {"pins", list}}},
                            {"MAX_TIME", 20},
                            {"CURRENT_TIME", 0},
                            {"DICE", std::to_string(dice)}};
    }

    // Null counts as not active, and so does an object whose parent is switched off. That makes it
    // stricter than activeSelf, which looks at the object alone.
    bool active(const engine::GameObject* o) const { return o && o->activeInHierarchy(); }
    // Does the same for a view through its game object, so a view instance that does not exist
    // also reads as not active.
    template <class W> bool active(const W* w) const { return w && w->gameObject().activeInHierarchy(); }
    engine::GameObject* find(const std::string& path) { return engine_->find(path); }
    // Reduces the click result to whether it worked. No frame is run, so effects that need one
    // call for runFrames afterwards.
    bool click(engine::GameObject* o) { return static_cast<bool>(engine_->eventSystem().click(o)); }
};

} // namespace ludo::testsupport
