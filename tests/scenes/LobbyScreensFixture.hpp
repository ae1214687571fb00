// The lobby scene as the program registers it, on the real hub, connected to a scripted game-server
// peer: for the tests of the lobby's pop-up screens (bonuses, leaderboard, support chat).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/SelectionColor.hpp"
#include "model/Application.hpp"
#include "scenes/LobbyScene.hpp"
#include "session/HubFixture.hpp"
#include "ui/MessageView.hpp"

namespace ludo::testsupport {

class LobbyScreensFixture : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        lobby::SelectionColor::gameListResponse.reset();
        auto& scenes = engine_->scenes();
        scenes.registerScene("LobbyScene", &scenes::buildLobbyScene);
        for (const char* board : {"Board", "LocalPlayerBoard", "withComputerPlayerBoard"})
            scenes.registerScene(board, [](engine::Scene& s) { s.createRoot("BoardCanvas"); });
        ScriptedPeer::Options o;
        o.greet = true;
        o.autoPong = true;
        peer_.emplace(o);
        connectTo(*peer_);
        ASSERT_TRUE(runUntil([&] { return scene() == "LobbyScene" && lobby::LobbyView::instance; }));
        runFrames(3);
    }
    void TearDown() override {
        lobby::SelectionColor::gameListResponse.reset();
        HubFixture::TearDown();
        peer_.reset();
    }
    std::string scene() { return engine_->scenes().activeSceneName(); }
    engine::GameObject* at(const std::string& path) { return engine_->find("LobbyCanvas/" + path); }
    bool shown(const std::string& path) {
        auto* o = at(path);
        return o && o->activeInHierarchy();
    }
    /// Taps the object at `path` under the lobby's canvas, as a finger would.
    ::testing::AssertionResult tap(const std::string& path) {
        auto result = engine_->eventSystem().click(at(path));
        runFrames(1);
        if (!result.ok) return ::testing::AssertionFailure() << path << ": " << result.error;
        return ::testing::AssertionSuccess();
    }
    std::string textAt(const std::string& path) {
        auto* o = at(path);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        return t ? t->text : std::string("<no text at " + path + ">");
    }
    std::string message() {
        auto* m = ui::MessageView::instance;
        return m && m->gameObject().activeInHierarchy() ? m->message->text : std::string();
    }
    /// The peer sends `command` with `param`; the client runs until `done` holds.
    ::testing::AssertionResult push(const std::string& command, const boost::json::object& param,
                                    const std::function<bool()>& done) {
        if (!peer_->send(command, param)) return ::testing::AssertionFailure() << "cannot send " << command;
        if (!runUntil(done))
            return ::testing::AssertionFailure() << command << ": the client never got there";
        runFrames(1);
        return ::testing::AssertionSuccess();
    }
    /// Signs a player in as the server's profile push does.
    void signIn(int id, const std::string& name, double balance = 100) {
        ASSERT_TRUE(
            push("PROFILE_EVENT",
                 {{"id", id},
                  {"userName", "player" + std::to_string(id) + "@example.com"},
                  {"fullName", name},
                  {"token", "t-" + std::to_string(id)},
                  {"totalAmount", balance}},
                 [&] { return LudoGame::Application::user && LudoGame::Application::user->id == id; }));
    }
    /// Every request (keep-alives left out) the peer has had since the last call.
    std::vector<ScriptedPeer::Request> sent() {
        runFrames(3);
        std::vector<ScriptedPeer::Request> out;
        while (peer_->pendingRequests() > 0)
            if (auto r = peer_->nextRequest(std::chrono::milliseconds(100)); r && r->command != "_ping_pong")
                out.push_back(std::move(*r));
        return out;
    }
    std::vector<ScriptedPeer::Request> sentOf(const std::string& command) {
        std::vector<ScriptedPeer::Request> out;
        for (auto& r : sent())
            if (r.command == command) out.push_back(std::move(r));
        return out;
    }

    std::optional<ScriptedPeer> peer_;
};

} // namespace ludo::testsupport
