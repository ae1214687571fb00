// Pictures of the account screens as the window draws them (login, sign-up, forgotten and changed
// password), written to $LUDO_SCREENSHOT_DIR (scripts/screenshots.sh points it at docs/screens), else
// into the build tree. Runs only where there is a display.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#ifdef LUDO_HAVE_SDL
#include "account/ChangePasswordView.hpp"
#include "account/ForgatePasswordView.hpp"
#include "account/LogInView.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/InputField.hpp"
#include "frontend/headless/HeadlessServices.hpp"
#include "frontend/sdl/SdlBackend.hpp"
#include "lobby/LobbyView.hpp"
#include "model/Application.hpp"
#include "scenes/LobbyScene.hpp"

namespace {

using ludo::lobby::LobbyView;
namespace fs = std::filesystem;

// Brings up the lobby scene in a real window on headless services, then walks the account panels
// one after another and saves a picture of each. SetUp must finish before the test body touches a
// view, because the views are reached through static instances that are expected only once the
// scene has loaded. The panels share one scene, so the body hides what it has finished with before
// it takes the next picture.
class AccountScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
#ifdef LUDO_SANITIZED
        GTEST_SKIP() << "pictures are taken by the regular build";
#endif
        // Preferences live in memory, so a run neither reads nor changes stored ones. Preferences,
        // services and the asset root are all in place before the engine and scene exist.
        ludo::engine::Prefs::install(ludo::engine::Prefs::openInMemory());
        ludo::engine::Services::install(ludo::frontend::headless::services());
        ludo::engine::Resources::instance().setRoot(fs::path(LUDO_SOURCE_DIR) / "assets");
        engine_.emplace();
        std::string error;
        ludo::frontend::SdlOptions options;
        options.windowWidth = 1080;
        options.windowHeight = 1920;
        backend_ = ludo::frontend::SdlBackend::open(*engine_, options, error);
        ASSERT_TRUE(backend_) << error;
        engine_->scenes().registerScene("LobbyScene", &ludo::scenes::buildLobbyScene);
        engine_->scenes().loadSceneAsync("LobbyScene");
        // The load is asynchronous, so engine time has to pass before the lobby view can be
        // expected.
        engine_->advance(0.5);
        ASSERT_NE(LobbyView::instance, nullptr);
    }
    // This also runs after a skipped SetUp, when both members are still empty; resetting them is
    // then harmless. The backend was opened on the engine, so it goes first.
    void TearDown() override {
        backend_.reset();
        engine_.reset();
        LudoGame::Application::clear();
        ludo::engine::Services::install(nullptr);
        ludo::engine::Prefs::install(nullptr);
    }
    void shoot(const std::string& name) {
        engine_->advance(0.6);
        const char* wanted = std::getenv("LUDO_SCREENSHOT_DIR");
        const fs::path dir = wanted && *wanted ? fs::path(wanted) : fs::path(LUDO_BINARY_DIR) / "screens";
        fs::create_directories(dir);
        const fs::path file = dir / (name + ".png");
        // An empty string means success, otherwise it is the error text. A failed ASSERT here
        // leaves only this helper, and the test carries on with the next screen.
        ASSERT_EQ(backend_->screenshot(file), "");
        // Reading the file back shows that it holds a decodable picture, not merely that something
        // was written.
        auto picture = ludo::engine::ImageDecoder::decodeFile(file);
        ASSERT_TRUE(picture) << file;
        EXPECT_GT(picture->width, 0);
    }

    std::optional<ludo::engine::Engine> engine_;
    std::unique_ptr<ludo::frontend::SdlBackend> backend_;
};

TEST_F(AccountScreenshotTest, LoginSignUpForgottenAndChangedPassword) {
    auto* logIn = ludo::account::LogInView::instance;
    ASSERT_NE(logIn, nullptr);
    LobbyView::instance->showLogInPanel();
    engine_->advance(0.1);
    logIn->userName->setText("asha@example.com");
    logIn->password->setText("secret");
    shoot("account-login");
    logIn->OnSignUpClick();
    shoot("account-sign-up");
    // Sign-up is closed and login shown again, since the forgotten-password step starts from the
    // login view.
    LobbyView::instance->signUpPanel->setActive(false);
    LobbyView::instance->showLogInPanel();
    logIn->forgatePassword();
    ludo::account::ForgatePasswordView::instance->email->setText("asha@example.com");
    shoot("account-forgot-password");
    ludo::account::ForgatePasswordView::instance->gameObject().setActive(false);
    logIn->gameObject().setActive(false);
    auto* change = ludo::account::ChangePasswordView::instance;
    change->show();
    change->oldPassword->setText("secret");
    change->newPassword->setText("new-secret");
    shoot("account-change-password");
}

} // namespace
#endif
