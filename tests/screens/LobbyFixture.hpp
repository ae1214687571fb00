// LobbyFixture: the real start-up scene and hub (HubFixture) handing over to a small lobby scene
// built here: the lobby with its texts, the four selection panels, the private-table view, the
// message dialog and the loader, wired as the scene content wires them. Board scenes are empty.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/ui/ToggleGroup.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/PrivateTablePlayerShareView.hpp"
#include "lobby/PrivateTableShareView.hpp"
#include "lobby/ScreenHooks.hpp"
#include "lobby/SelectionColor.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "session/HubFixture.hpp"
#include "ui/LoaderView.hpp"
#include "ui/MessageView.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::testsupport {

namespace lobbytest {

using engine::GameObject;

inline engine::Text& textAt(GameObject& parent, const char* name) {
    return parent.createChild(name).addComponent<engine::Text>();
}

inline engine::Toggle& toggleIn(GameObject& parent, engine::ToggleGroup& group, const char* name) {
    auto& t = parent.createChild(name).addComponent<engine::Toggle>();
    t.setGroup(&group);
    return t;
}

// Builds one selection panel and wires its fields by hand. The background image sits on the root
// itself, while the other widgets hang under `popUp`. The root is switched off last, so the panel
// starts closed.
inline lobby::SelectionColor& panel(GameObject& canvas, const char* name) {
    GameObject& root = canvas.createChild(name);
    auto& p = root.addComponent<lobby::SelectionColor>();
    p.background = &root.addComponent<engine::Image>();
    p.popUp = &root.createChild("popUp");
    p.popUp->transform().setLocalScale(0.0f);
    p.check = &textAt(*p.popUp, "check");
    GameObject& colours = p.popUp->createChild("Colours");
    p.selectPinColorToggleGroup = &colours.addComponent<engine::ToggleGroup>();
    // The colour toggles are also kept in a list, so an index into `pinToggleButtons` follows this
    // order: 0 is blue and 2 is green. The player and team toggles below are reachable through
    // their group or by child name.
    for (const char* c : {"BluePinToggle", "RedPinToggle", "GreenPinToggle", "YellowPinToggle"})
        p.pinToggleButtons.push_back(&toggleIn(colours, *p.selectPinColorToggleGroup, c));
    GameObject& players = p.popUp->createChild("Players");
    p.selectPinPlayerToggleGroup = &players.addComponent<engine::ToggleGroup>();
    for (const char* c : {"2playerToggle", "3playerToggle", "4playerToggle"})
        toggleIn(players, *p.selectPinPlayerToggleGroup, c);
    GameObject& teams = p.popUp->createChild("Teams");
    p.selectSingleOrTeamupToggleGroup = &teams.addComponent<engine::ToggleGroup>();
    for (const char* c : {"singlePlayerToggle", "TeamUpplayerToggle"})
        toggleIn(teams, *p.selectSingleOrTeamupToggleGroup, c);
    p.EntryAmountText = &textAt(*p.popUp, "EntryAmountText");
    p.WinAmountText = &textAt(*p.popUp, "WinAmountText");
    p.createPrivateTablePanel = &p.popUp->createChild("create");
    p.joinPrivateTablePanel = &p.popUp->createChild("join");
    // The panel starts on its create side: `join` is off, and `create` is left as it was built.
    p.joinPrivateTablePanel->setActive(false);
    GameObject& code = p.joinPrivateTablePanel->createChild("code");
    p.privateJoinRoomCode = &code.addComponent<engine::InputField>();
    root.setActive(false);
    return p;
}

// Builds the dialog and the loader as siblings under the canvas, both inactive, so a test that
// finds a message through `messageShown` knows the dialog was opened after the scene was built.
inline void messageDialog(GameObject& canvas) {
    GameObject& root = canvas.createChild("MessageView");
    auto& view = root.addComponent<ui::MessageView>();
    view.popUp = &root.createChild("popUp");
    view.message = &textAt(*view.popUp, "message");
    view.closeButton = &view.popUp->createChild("close").addComponent<engine::Button>();
    root.setActive(false);
    GameObject& loader = canvas.createChild("LoaderView");
    loader.addComponent<ui::LoaderView>().message = &textAt(loader, "message");
    loader.setActive(false);
}

inline void privateView(GameObject& canvas) {
    GameObject& root = canvas.createChild("PrivateTableShareView");
    auto& view = root.addComponent<lobby::PrivateTableShareView>();
    view.userImage = &root.createChild("userImage").addComponent<engine::Image>();
    view.fullName = &textAt(root, "fullName");
    view.entryAmount = &textAt(root, "entryAmount");
    view.createRoomCode = &textAt(root, "createRoomCode");
    view.startPrivateGame = &root.createChild("startPrivateGame").addComponent<engine::Button>();
    view.privatRoomExitPanel = &root.createChild("privatRoomExitPanel");
    view.privatRoomExitPanel->setActive(false);
    // The slots are pushed in index order, so entry 0 of the view's list is Slot0 and entry 2 is
    // Slot2.
    for (int i = 0; i < 3; ++i) {
        GameObject& slot = root.createChild("Slot" + std::to_string(i));
        auto& s = slot.addComponent<lobby::PrivateTablePlayerShareView>();
        s.fullName = &textAt(slot, "fullName");
        s.playerImage = &slot.createChild("playerImage").addComponent<engine::Image>();
        // Only the image's object is switched off, not the slot, so an empty slot still has its
        // name and share button active.
        s.playerImage->gameObject().setActive(false);
        s.shareButton = &slot.createChild("share").addComponent<engine::Button>();
        view.privateTablePlayerShareView.push_back(&s);
    }
    root.setActive(false);
}

// The scene manager gets this as the builder of the lobby scene. Coming back from a board builds a
// new set of objects, so pointers to panels or texts taken before a match must be fetched again
// through `lobbyView()`.
inline void buildLobby(engine::Scene& scene) {
    // The instance is global and may still be there from an earlier scene, so a second sound
    // manager is not added when the lobby is built again.
    if (!ui::SoundManager::instance) scene.createRoot("SoundManager").addComponent<ui::SoundManager>();
    GameObject& canvas = scene.createRoot("Canvas");
    GameObject& root = canvas.createChild("Lobby");
    auto& lobby = root.addComponent<lobby::LobbyView>();
    lobby.fullName = &textAt(root, "fullName");
    lobby.chips = &textAt(root, "chips");
    lobby.chipsImage = &root.createChild("chipsImage").addComponent<engine::Image>();
    lobby.chipsImage->transform().localPosition = {-300, 800, 0};
    lobby.onlineindigator = &root.createChild("onlineindigator").addComponent<engine::Image>();
    lobby.profilImage = &root.createChild("profilImage").addComponent<engine::Image>();
    lobby.logOutButton = &root.createChild("logOutButton").addComponent<engine::Button>();
    lobby.exitPanel = &canvas.createChild("exitPanel");
    lobby.exitPanel->setActive(false);
    // Takes the place of a prefab: each call makes a new object under the parent it is given. The
    // name matters, because the coin animation test counts children called "Coin".
    lobby.coinPrefeb = [](GameObject& parent) -> GameObject& {
        GameObject& coin = parent.createChild("Coin");
        coin.addComponent<engine::Image>();
        return coin;
    };
    // The four panels come from the same builder and are siblings of the lobby root, not children
    // of it. They differ in object name and in the lobby field that points to them.
    lobby.selectColorAndPlayerPanel = &panel(canvas, "online");
    lobby.PrivateTablePlayerSeclectPanel = &panel(canvas, "friends");
    lobby.withComputerPlayerSeclectPanel = &panel(canvas, "computer");
    lobby.localPlayerSeclectPanel = &panel(canvas, "local");
    privateView(canvas);
    messageDialog(canvas);
}

} // namespace lobbytest

// Base of the lobby tests. `SetUp` registers the scenes and default API answers; a test then calls
// `enterLobby` with a peer, usually `signIn`, and works with `push` and `drain`. Another settings
// answer or version must be set before the lobby start that is to read it.
class LobbyFixture : public HubFixture {
protected:
    using Request = ScriptedPeer::Request;
    static constexpr const char* kSettingsPath = "/api/v1/ludoquillappsetting";
    static constexpr const char* kFcmPath = "/api/v1/fcm";

    void SetUp() override {
        HubFixture::SetUp();
        // `gameListResponse` is static and outlives a test, so it is cleared here, in `TearDown`
        // and in `restart`; otherwise a list from an earlier run would still be present.
        lobby::SelectionColor::gameListResponse.reset();
        // Both versions are 0, below the default version 1.2, and maintenance is off, so the
        // default answer gives no reason for a notice.
        answerGameSettings(gameSettings(0, 0));
        https().route("POST", kFcmPath,
                      [](const RecordedRequest&) { return Reply(200, R"({"status":true})"); });
        registerScenes();
    }
    void TearDown() override {
        lobby::SelectionColor::gameListResponse.reset();
        HubFixture::TearDown();
    }

    session::DeploymentSettings deploymentSettings() override {
        auto s = HubFixture::deploymentSettings();
        s.version = version_;
        return s;
    }
    // Changing `version_` alone would not reach settings that were already handed out, so the
    // server manager is configured again with a fresh copy.
    void setVersion(std::string v) {
        version_ = std::move(v);
        session::ServerManager::configure(deploymentSettings());
    }

    // The registrations belong to the engine's scene manager, so they have to be repeated whenever
    // the engine is replaced, as `restart` does.
    void registerScenes() {
        auto& scenes = engine_->scenes();
        scenes.registerScene(LudoGame::Constants::Scene::LOBBY_SCENE, &lobbytest::buildLobby);
        for (const char* board : {"Board", "LocalPlayerBoard", "withComputerPlayerBoard"})
            scenes.registerScene(board, [](engine::Scene& s) { s.createRoot("BoardCanvas"); });
    }
    /// The next start of the program: a fresh engine and state of the run, the stored settings kept.
    void restart() {
        // The engine comes first because the scenes are registered with it. The list response and
        // the `Application` state are static, so a new engine does not clear them and it is done
        // by hand.
        makeEngine();
        registerScenes();
        lobby::SelectionColor::gameListResponse.reset();
        LudoGame::Application::clear();
    }

    // --- the API's game settings ---------------------------------------------------------------------
    static std::string gameSettings(float minVersion, float maxVersion, bool maintenance = false,
                                    const std::string& message = "") {
        // The versions are floats widened to double: 1.2f is written as about 1.20000005, so a
        // test should compare what comes back as a float.
        boost::json::object data{{"id", 1},
                                 {"minVersion", minVersion},
                                 {"maxVersion", maxVersion},
                                 {"maintenance", maintenance},
                                 {"message", message},
                                 {"apkUrl", "https://store.example/ludo"}};
        // There are two `message` fields: the outer one belongs to the envelope, and the
        // operator's text is the one inside `data`.
        return boost::json::serialize(
            boost::json::object{{"status", true}, {"message", "ok"}, {"data", data}});
    }
    // Calling this again replaces the earlier answer, which lets a test change it between two
    // lobby starts. The body and type are captured by value because the handler runs after this
    // call has returned.
    void answerGameSettings(std::string body, std::string contentType = "application/json") {
        https().route("GET", kSettingsPath,
                      [body, contentType](const RecordedRequest&) { return Reply(200, body, contentType); });
    }
    // The count goes on across `restart`, so a second run that fetches once brings it to 2.
    std::size_t settingsFetches() const { return requestsTo(kSettingsPath).size(); }

    // --- scenes ----------------------------------------------------------------------------------------
    std::string scene() { return engine_->scenes().activeSceneName(); }
    // Dereferences the static instance without a check, so call it only after `reachLobby` has
    // succeeded.
    lobby::LobbyView& lobbyView() { return *lobby::LobbyView::instance; }
    /// Runs until the lobby scene is live and its lobby has started.
    void reachLobby() {
        // Waiting for the instance as well as the scene name is what makes `lobbyView()` usable
        // afterwards. A failed assertion leaves only this function; the calling test goes on.
        ASSERT_TRUE(runUntil([&] { return scene() == "LobbyScene" && lobby::LobbyView::instance; }))
            << "the lobby never came";
        runFrames(2);
    }
    /// Starts the program against `peer` and runs until the lobby has started and its settings
    /// fetch has been answered.
    void enterLobby(ScriptedPeer& peer) {
        connectTo(peer);
        reachLobby();
        // Waits for the hub to fall idle so that the fetch sent at the lobby start is settled
        // before a test counts fetches or looks at notices.
        ASSERT_TRUE(runUntil([&] { return hubIdle(); }));
        runFrames(2);
    }
    /// A match and back: the board scene, then the lobby scene again in the same run.
    void playAMatchAndReturn() {
        engine_->scenes().loadSceneAsync("Board");
        // The load is asynchronous and needs frames to take effect. The board must be the active
        // scene before the lobby is asked for again, or `reachLobby` could be satisfied by the old
        // lobby.
        runFrames(2);
        ASSERT_EQ(scene(), "Board");
        engine_->scenes().loadSceneAsync("LobbyScene");
        reachLobby();
        ASSERT_TRUE(runUntil([&] { return hubIdle(); }));
        runFrames(2);
    }

    // --- the game server -------------------------------------------------------------------------------
    static ScriptedPeer::Options peerOptions() {
        // The peer greets and answers keep-alives by itself, so a test scripts only the messages
        // it is about.
        ScriptedPeer::Options o;
        o.greet = true;
        o.autoPong = true;
        return o;
    }
    /// Every request the peer has received so far that is not a keep-alive.
    std::vector<Request> drain(ScriptedPeer& peer) {
        // The frames give the client time to send what it has queued. Reading removes requests
        // from the peer, so a second call returns just what came since; tests also use it to
        // discard earlier traffic.
        runFrames(3);
        std::vector<Request> out;
        while (peer.pendingRequests() > 0)
            if (auto r = peer.nextRequest(std::chrono::milliseconds(100)); r && r->command != "_ping_pong")
                out.push_back(std::move(*r));
        return out;
    }
    // Returns copies in arrival order, so the result stays valid when `all` is the temporary
    // returned by `drain`.
    static std::vector<Request> only(const std::vector<Request>& all, const std::string& command) {
        std::vector<Request> out;
        for (const auto& r : all)
            if (r.command == command) out.push_back(r);
        return out;
    }
    /// Sends a message and runs until `done` holds.
    void push(ScriptedPeer& peer, const std::string& command, const boost::json::object& param,
              const std::function<bool()>& done) {
        // `done` should name an effect of this message. A condition that already holds says
        // nothing about whether the message was handled, so the caller then has to run more frames
        // before checking.
        ASSERT_TRUE(peer.send(command, param));
        ASSERT_TRUE(runUntil(done)) << command << " was never handled";
    }
    static boost::json::object userRecord(const std::string& userName = "asha", double total = 250) {
        return {{"userName", userName},      {"USERNAME", userName}, {"fullName", "Asha Rao"},
                {"token", "tok-lobby-7c1d"}, {"totalAmount", total}, {"image", "3"}};
    }
    /// Signs in through a profile push and runs until the lobby shows the player.
    void signIn(ScriptedPeer& peer, const std::string& userName = "asha") {
        push(peer, "PROFILE_EVENT", userRecord(userName),
             [&] { return LudoGame::Application::user.has_value(); });
        runFrames(2);
    }

    // An empty result covers a missing dialog, one hidden by itself or by a parent, and one
    // without a text, so it cannot be told apart from a shown dialog whose text is empty.
    std::string messageShown() const {
        auto* m = ui::MessageView::instance;
        if (!m || !m->gameObject().activeInHierarchy() || !m->message) return "";
        return m->message->text;
    }
    static engine::Prefs& prefs() { return engine::Prefs::instance(); }

    // Initialised here rather than in `SetUp`, so it has a value before the base `SetUp` can ask
    // for the deployment settings.
    std::string version_ = "1.2";
};

} // namespace ludo::testsupport
