// HubFixture: the real start-up scene on a headless engine, with a real HTTPS API server and scripted
// game-server peers on loopback. Virtual time moves one fixed frame at a time while real I/O happens
// between frames.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/storage/ProtectedStore.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "frontend/headless/HeadlessDeviceInfo.hpp"
#include "frontend/headless/HeadlessScreenService.hpp"
#include "frontend/headless/HeadlessServices.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "session/ServerManager.hpp"
#include "session/SplashView.hpp"
#include "support/HttpsServer.hpp"
#include "support/ScriptedPeer.hpp"

namespace ludo::testsupport {

namespace json = boost::json;

inline constexpr const char* kGameKey = "TestKey-0123456789abcdefXYZ";
inline constexpr const char* kRequestHashKey = "5820417396";
inline constexpr const char* kAuthorizationToken = "7305918264";
inline constexpr const char* kApiKey = "4417092853";
inline constexpr double kStep = 1.0 / 60.0;

/// One server entry of the settings answer.
struct ServerEntry {
    std::string name;
    std::uint16_t tcp = 0;
    std::string host = "127.0.0.1";
};

/// The settings answer naming these servers, as the operator's API writes it.
inline std::string settingsAnswer(const std::vector<ServerEntry>& servers) {
    json::array list;
    int id = 1;
    for (const auto& s : servers)
        list.push_back(json::object{{"id", id++},
                                    {"name", s.name},
                                    {"code", "c" + std::to_string(id)},
                                    {"host", s.host},
                                    {"tcp", s.tcp},
                                    {"udp", 0},
                                    {"ws", s.tcp + 1},
                                    {"wss", s.tcp + 2},
                                    {"maintenance", false},
                                    {"status", true}});
    json::object data{{"id", 1}, {"servers", list}};
    return json::serialize(json::object{{"status", true}, {"message", "ok"}, {"data", data}});
}

/// The start-up scene's working parts as the scene content wires them: the hub with its log viewer,
/// the screen with its progress bar (a fill image) and the logo's background.
inline void buildStartupScene(engine::Scene& scene) {
    engine::GameObject& hubObject = scene.createRoot("ServerManager");
    auto& hub = hubObject.addComponent<session::ServerManager>();
    hub.reporter = &hubObject.createChild("Reporter");
    engine::GameObject& canvas = scene.createRoot("SplashCanvas");
    auto& view = canvas.addComponent<session::SplashView>();
    view.LogoBgEffect = &canvas.createChild("LogoBgEffect").addComponent<engine::Image>();
    engine::GameObject& bar = canvas.createChild("gameTarnelAnimSlider");
    auto& slider = bar.addComponent<engine::Slider>();
    auto& fill = bar.createChild("Fill").addComponent<engine::Image>();
    fill.setFillAmount(0);
    slider.setFillImage(&fill);
    view.gameTarnelAnimSlider = &slider;
}

/// Log lines with the virtual time they were written at.
struct LoggedLine {
    double time;
    std::string text;
};

class HubFixture : public ::testing::Test {
protected:
    /// One API server for the whole test program: the endpoint table is built once per run.
    static HttpsServer& https() {
        static HttpsServer server;
        return server;
    }

    void SetUp() override {
        ASSERT_TRUE(https().ok()) << https().error();
        engine::Prefs::install(engine::Prefs::openInMemory());
        engine::ProtectedStore::install(engine::ProtectedStore::openInMemory());
        LudoGame::Application::clear();
        session::ServerManager::configure(deploymentSettings());
        engine::Log::setEnabled(true);
        engine::Log::setHook([this](engine::LogLevel, std::string_view line) {
            std::lock_guard lock(logMutex_);
            log_.push_back({engine_ ? engine_->time().realtime : 0.0, std::string(line)});
        });
        answerSettings(settingsAnswer({}));
        answerInstallReport({200, R"({"status":true,"message":"ok"})"});
        markRequests();
        makeEngine();
    }

    void TearDown() override {
        engine_.reset();
        releaseSettings();
        engine::Log::setHook(nullptr);
        engine::Log::setEnabled(true);
        session::ServerManager::resetConfiguration();
        engine::Services::install(nullptr);
        engine::ProtectedStore::install(nullptr);
        engine::Prefs::install(nullptr);
        LudoGame::Application::clear();
    }

    virtual session::DeploymentSettings deploymentSettings() {
        session::DeploymentSettings s;
        s.game_key = kGameKey;
        s.api_base_url = https().baseUrl();
        s.api_base_url_quill = https().baseUrl();
        s.authorization_token = kAuthorizationToken;
        s.request_hash_key = kRequestHashKey;
        s.pinned_public_key = https().publicKeyHex();
        s.api_key = kApiKey;
        s.ca_file = https().certificatePath();
        s.version = "1.2";
        s.store_url = "https://store.test/ludo";
        s.support_email = "help@ludo.test";
        s.cash_game = cashGame_;
        return s;
    }

    /// A fresh engine and service set: one start of the program (stored settings stay).
    void makeEngine() {
        engine_.reset();
        auto services = frontend::headless::services();
        auto screen = std::make_unique<frontend::HeadlessScreenService>();
        auto device = std::make_unique<frontend::HeadlessDeviceInfo>(
            engine::DeviceFacts{"Pixel 7a", "Android OS 14 / API-34", "dev-6f1c2a", "1.2"});
        screen_ = screen.get();
        device_ = device.get();
        services->screen = std::move(screen);
        services->device = std::move(device);
        engine::Services::install(std::move(services));
        engine_.emplace();
        engine_->scenes().registerScene(LudoGame::Constants::Scene::SPLASH_SCENE, &buildStartupScene);
        engine_->scenes().registerScene(LudoGame::Constants::Scene::LOBBY_SCENE, [](engine::Scene&) {});
    }

    /// Loads the start-up scene; afterwards the scene is live and its first frame is next.
    void startProgram() {
        engine_->scenes().loadSceneAsync(LudoGame::Constants::Scene::SPLASH_SCENE);
        engine_->frame(kStep);
        startTime_ = engine_->time().realtime;
    }

    // --- time --------------------------------------------------------------------------------------
    void frame() {
        engine_->frame(kStep);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return ScriptedPeer::pumpUntil([this] { engine_->frame(kStep); }, done, limit);
    }
    /// Runs frames until `seconds` of virtual time have passed since the start-up scene went live.
    void runUntilTime(double seconds) {
        while (engine_->time().realtime < startTime_ + seconds - 1e-9)
            frame();
    }
    void runFrames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    double now() const { return engine_->time().realtime; }

    // --- the API server ----------------------------------------------------------------------------
    void answerSettings(std::string body, int status = 200, std::string contentType = "application/json") {
        // The hold is shared with the server thread, which may still be answering when a test ends.
        https().route("GET", "/api/v1/appsetting",
                      [hold = hold_, body, status, contentType](const RecordedRequest&) {
                          std::unique_lock lock(hold->mutex);
                          hold->changed.wait(lock, [&] { return !hold->held; });
                          return Reply(status, body, contentType);
                      });
    }
    /// Keeps the settings answer back until releaseSettings().
    void holdSettings() {
        std::lock_guard lock(hold_->mutex);
        hold_->held = true;
    }
    void releaseSettings() {
        {
            std::lock_guard lock(hold_->mutex);
            hold_->held = false;
        }
        hold_->changed.notify_all();
    }
    void answerInstallReport(Reply reply) {
        https().route("POST", "/api/v1/installreferrer", [reply](const RecordedRequest&) { return reply; });
    }
    /// Requests the API server received on `path` since the test began.
    std::vector<RecordedRequest> requestsTo(const std::string& path) const {
        std::vector<RecordedRequest> out;
        auto all = https().requests();
        for (std::size_t i = firstRequest_; i < all.size(); ++i)
            if (all[i].path == path) out.push_back(all[i]);
        return out;
    }
    /// Forgets what the API server received so far (as far as this test is concerned).
    void markRequests() { firstRequest_ = https().requests().size(); }

    // --- the hub -----------------------------------------------------------------------------------
    session::ServerManager& hub() { return *session::ServerManager::Instance; }
    bool hubIdle() const {
        auto* h = session::ServerManager::Instance;
        return h && h->api().inFlight() == 0;
    }
    void storeToken(const std::string& token) {
        ASSERT_TRUE(engine::ProtectedStore::instance().set(LudoGame::Constants::PKeys::ACCESS_TOKEN, token));
    }
    std::optional<std::string> storedToken() const {
        return engine::ProtectedStore::instance().get(LudoGame::Constants::PKeys::ACCESS_TOKEN);
    }

    /// Starts the program with `peer` as the settings' "Ludo" server and runs until the hub has heard
    /// the peer's greeting.
    void connectTo(ScriptedPeer& peer) {
        answerSettings(settingsAnswer({{"Ludo", peer.port(), peer.host()}}));
        bool greeted = false;
        auto sub =
            session::ServerManager::OnConnectionEventer.add([&](const net::PvObject&) { greeted = true; });
        startProgram();
        ASSERT_TRUE(runUntil([&] { return greeted; })) << "the hub never heard the peer's greeting";
    }

    std::vector<LoggedLine> logLines() const {
        std::lock_guard lock(logMutex_);
        return log_;
    }
    /// Virtual times of log lines that start with `prefix`.
    std::vector<double> logTimes(std::string_view prefix) const {
        std::vector<double> out;
        for (const auto& l : logLines())
            if (l.text.rfind(prefix, 0) == 0) out.push_back(l.time);
        return out;
    }
    bool logMentions(std::string_view text) const {
        for (const auto& l : logLines())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }

    std::optional<engine::Engine> engine_;
    frontend::HeadlessScreenService* screen_ = nullptr;
    frontend::HeadlessDeviceInfo* device_ = nullptr;
    double startTime_ = 0;
    bool cashGame_ = false;

private:
    mutable std::mutex logMutex_;
    std::vector<LoggedLine> log_;
    struct Hold {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
    };
    std::shared_ptr<Hold> hold_ = std::make_shared<Hold>();
    std::size_t firstRequest_ = [] { return https().requests().size(); }();
};

} // namespace ludo::testsupport
