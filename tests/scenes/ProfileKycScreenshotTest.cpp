// Pictures of the profile and KYC screens as the window draws them (the PAN card, bank and
// verification tabs), written to $LUDO_SCREENSHOT_DIR (scripts/screenshots.sh points it at
// docs/screens), else into the build tree. Runs only where there is a display.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#ifdef LUDO_HAVE_SDL

#include "account/ProfileView.hpp"
#include "account/VerificationPanel.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "frontend/headless/HeadlessServices.hpp"
#include "frontend/sdl/SdlBackend.hpp"
#include "lobby/LobbyView.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "scenes/LobbyScene.hpp"
#include "session/GameUtil.hpp"
#include "support/ScreenshotDir.hpp"
#include "wallet/BankPanel.hpp"
#include "wallet/KycView.hpp"
#include "wallet/PancardPanel.hpp"

namespace {

namespace fs = std::filesystem;

// Photographs the screens through a real window, with a signed-in user held in memory and no game
// server involved. SetUp installs the process-wide stores, then builds the engine, the window on
// it and the lobby scene. The test drives the panels through their static instances, advances
// engine time after each change and calls shoot for each picture.
class ProfileKycScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body never runs, but TearDown still does, so
        // it has to cope with an empty engine_ and backend_.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
#ifdef LUDO_SANITIZED
        GTEST_SKIP() << "pictures are taken by the regular build";
#endif
        // Preferences live in memory, so a run neither reads nor alters stored settings. They, the
        // services and the asset root are in place before the engine is constructed.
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
        // The user is filled in before the lobby scene loads, so the screens built there already
        // find a signed-in player.
        auto& u = LudoGame::Application::user.emplace();
        u.userName = "asha";
        u.fullName = "Asha Rao";
        u.email = "asha@example.com";
        u.mobileNo = "9876543210";
        u.emailVerify = true;
        u.totalAmount = 1250;
        u.depositeAmount = 500;
        u.referralAmount = 50;
        u.cashAmount = 700;
        u.image = "3";
        engine_->scenes().registerScene("LobbyScene", &ludo::scenes::buildLobbyScene);
        engine_->scenes().loadSceneAsync("LobbyScene");
        // The load is asynchronous: the engine must run before LobbyView::instance can be expected
        // to exist.
        engine_->advance(0.5);
        ASSERT_NE(ludo::lobby::LobbyView::instance, nullptr);
    }
    void TearDown() override {
        // The window was opened on *engine_, so it goes first. The services and preferences are
        // removed only once the engine is gone.
        backend_.reset();
        engine_.reset();
        LudoGame::Application::clear();
        ludo::engine::Services::install(nullptr);
        ludo::engine::Prefs::install(nullptr);
    }
    // Reads the saved file back to prove that it decodes and is as wide as the 1080 window. A
    // failed ASSERT here leaves only this helper, so the test goes on to its next picture.
    void shoot(const std::string& name) {
        const fs::path dir = ludo::testsupport::screenshotDir();
        const fs::path file = dir / (name + ".png");
        ASSERT_EQ(backend_->screenshot(file), "");
        auto picture = ludo::engine::ImageDecoder::decodeFile(file);
        ASSERT_TRUE(picture) << file;
        EXPECT_EQ(picture->width, 1080);
    }

    std::optional<ludo::engine::Engine> engine_;
    std::unique_ptr<ludo::frontend::SdlBackend> backend_;
};

TEST_F(ProfileKycScreenshotTest, ProfileAndTheThreeKycTabs) {
    auto* profile = ludo::account::ProfileView::instance;
    ASSERT_NE(profile, nullptr);
    profile->show();
    engine_->advance(0.6);
    shoot("profile");
    profile->hide();
    // Gives the profile time to go away before the KYC screen opens.
    engine_->advance(0.6);

    // Stored before KYC opens, so whatever reads the key finds a code sent just now.
    ludo::engine::Prefs::instance().setString(LudoGame::Constants::PKeys::LastSMSOtpSendTime,
                                              std::to_string(ludo::session::GameUtil::milliSecond()));
    ludo::wallet::KycView::show("Pancard");
    engine_->advance(0.3);
    auto* pan = ludo::wallet::PancardPanel::instance;
    pan->nameOnPancardIF->setText("Asha Rao");
    pan->dobDDIF->setText("05");
    pan->dobMMIF->setText("11");
    pan->dobYYYYIF->setText("1990");
    pan->numberOnPancardIF->setText("ABCDE1234F");
    // Set straight on the label, since no server reply arrives here to supply a remark.
    pan->remarkText->text = "Pending review";
    engine_->advance(0.2);
    shoot("kyc-pancard");

    ludo::wallet::KycView::show("Bank");
    engine_->advance(0.3);
    auto* bank = ludo::wallet::BankPanel::instance;
    bank->bankNameDropDownIF->setValue(2);
    bank->acHolderNameIF->setText("Asha Rao");
    bank->acNumberIF->setText("50100234567890");
    bank->ifscCodeIF->setText("HDFC0001234");
    engine_->advance(0.2);
    shoot("kyc-bank");

    ludo::wallet::KycView::show("Verification");
    // This tab gets two seconds, against 0.3 + 0.2 = 0.5 for each of the other two, and nothing is
    // typed into it.
    engine_->advance(2.0);
    shoot("kyc-verification");
}

} // namespace

#endif
