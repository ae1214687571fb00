// The start-up scene as the program registers it: the hub with its log viewer, the start-up screen
// wired to its progress bar and logo, and the hand-over to the lobby scene.
#include "scenes/SplashScene.hpp"

#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/storage/ProtectedStore.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "model/Application.hpp"
#include "scenes/SceneRegistry.hpp"
#include "session/ServerManager.hpp"
#include "session/SplashView.hpp"

namespace {

using ludo::engine::Engine;
using ludo::session::ServerManager;
using ludo::session::SplashView;

// Each test begins with a new engine that has already run one frame of the first scene. The stores
// and the server configuration are process-wide, so they are put in place before the engine and
// taken away after it.
class SplashSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ludo::engine::Prefs::install(ludo::engine::Prefs::openInMemory());
        ludo::engine::ProtectedStore::install(ludo::engine::ProtectedStore::openInMemory());
        ludo::session::DeploymentSettings s;
        // Nothing listens on port 1: the API requests fail at once, the scene carries on.
        s.api_base_url = "https://127.0.0.1:1/";
        s.api_base_url_quill = "https://127.0.0.1:1/";
        s.version = "1.0";
        ServerManager::configure(s);
        engine_.emplace();
        ludo::scenes::registerAll(engine_->scenes());
        engine_->scenes().loadSceneAsync(ludo::scenes::firstScene);
        // loadSceneAsync only asks for the scene. This frame carries the load out, and the first
        // test reads the active scene without running another.
        engine_->frame(1.0 / 60.0);
    }
    void TearDown() override {
        // The engine goes first, so the scene's objects are destroyed while the stores and the
        // configuration are still installed.
        engine_.reset();
        ServerManager::resetConfiguration();
        ludo::engine::Log::setEnabled(true);
        ludo::engine::ProtectedStore::install(nullptr);
        ludo::engine::Prefs::install(nullptr);
        LudoGame::Application::clear();
    }
    std::optional<Engine> engine_;
};

// Pointers are checked with ASSERT because the lines after them dereference them, while plain
// values use EXPECT so one failure does not hide the next.
TEST_F(SplashSceneTest, HubAndScreenAreWired) {
    ASSERT_EQ(engine_->scenes().activeSceneName(), "SplashScreen");
    ASSERT_NE(ServerManager::Instance, nullptr);
    auto* reporter = ServerManager::Instance->reporter.get();
    ASSERT_NE(reporter, nullptr);
    EXPECT_TRUE(reporter->activeInHierarchy()) << "the log viewer is on in this build";

    ASSERT_NE(SplashView::instance, nullptr);
    auto* bar = SplashView::instance->gameTarnelAnimSlider.get();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->fillImage(), nullptr);
    EXPECT_FLOAT_EQ(bar->value(), 0.0f);
    EXPECT_FLOAT_EQ(bar->fillImage()->fillAmount(), 0.0f);
    ASSERT_NE(SplashView::instance->LogoBgEffect.get(), nullptr);
}

TEST_F(SplashSceneTest, LobbyFollowsAndTheHubStays) {
    // The address is taken before the scene change, so the later comparison shows that the same
    // hub lived on and not that a second one was built.
    ServerManager* hub = ServerManager::Instance;
    engine_->advance(1.75);
    EXPECT_EQ(engine_->scenes().activeSceneName(), "LobbyScene");
    EXPECT_EQ(ServerManager::Instance, hub);
    // The screen goes with its scene, and its static pointer must be cleared then or it would
    // point at a destroyed object.
    EXPECT_EQ(SplashView::instance, nullptr);
    EXPECT_NE(ServerManager::Instance->reporter.get(), nullptr);
}

} // namespace
