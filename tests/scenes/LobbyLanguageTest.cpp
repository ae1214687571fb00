// The lobby scene in the shipped language file's languages: the language screen that the settings
// open, and the lobby's texts changing the moment a language is chosen.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/resources/Resources.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Text.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/ScreenHooks.hpp"
#include "lobby/SelectionColor.hpp"
#include "scenes/LobbyScene.hpp"
#include "session/HubFixture.hpp"
#include "ui/LanguageController.hpp"
#include "ui/LanguageView.hpp"

namespace {

using ludo::lobby::LobbyView;
using ludo::testsupport::ScriptedPeer;
using ludo::ui::LanguageController;

// Brings up the lobby over a scripted connection with the real asset folder, because the
// translations under test are read from the shipped files.
class LobbyLanguageTest : public ludo::testsupport::HubFixture {
protected:
    void SetUp() override {
        // Set before the base fixture and the scene start, so that both find the shipped files
        // from the beginning. TearDown takes the folder away again, as Resources is shared between
        // tests.
        ludo::engine::Resources::instance().setRoot(std::filesystem::path(LUDO_SOURCE_DIR) / "assets");
        HubFixture::SetUp();
        // A static value that would otherwise carry a game list over from an earlier test.
        ludo::lobby::SelectionColor::gameListResponse.reset();
        auto& scenes = engine_->scenes();
        scenes.registerScene("LobbyScene", &ludo::scenes::buildLobbyScene);
        ScriptedPeer::Options o;
        o.greet = true;
        o.autoPong = true;
        peer_.emplace(o);
        connectTo(*peer_);
        // The scene's name alone is not enough, since the tests use LobbyView::instance as well.
        ASSERT_TRUE(runUntil([&] { return scene() == "LobbyScene" && LobbyView::instance; }));
        runFrames(3);
    }
    void TearDown() override {
        HubFixture::TearDown();
        // The peer goes after the base teardown, so the other end of the connection still exists
        // while the client side shuts down.
        peer_.reset();
        ludo::engine::Resources::instance().setRoot({});
    }
    std::string scene() { return engine_->scenes().activeSceneName(); }
    // The path may name the text's own object or a parent such as a button. Passing true includes
    // inactive objects, which lets the test read panels while they are hidden. A missing text
    // yields a marker with its path, so the comparison fails readably instead of dereferencing
    // null.
    std::string textAt(const std::string& path) {
        auto* o = engine_->find("LobbyCanvas/" + path);
        auto* t = o ? o->getComponentInChildren<ludo::engine::Text>(true) : nullptr;
        return t ? t->text : "<missing " + path + ">";
    }
    void tap(const std::string& path) {
        auto result = engine_->eventSystem().click(engine_->find("LobbyCanvas/" + path));
        ASSERT_TRUE(result.ok) << path << ": " << result.error;
        runFrames(1);
    }

    static ludo::engine::Prefs& prefs() { return ludo::engine::Prefs::instance(); }

    std::optional<ScriptedPeer> peer_;
};

// Walks from English to Hindi to Punjabi, so the second change starts from a language that is
// already translated.
TEST_F(LobbyLanguageTest, ChoosingALanguageChangesTheLobbysTextsAtOnce) {
    ASSERT_NE(LanguageController::instance, nullptr);
    EXPECT_EQ(LanguageController::instance->getLanguageName(), "English");
    struct Expect {
        const char* path;
        const char* english;
        const char* hindi;
        const char* punjabi;
    };
    const Expect texts[] = {
        {"LobbyView/PlayOnline/Title", "Play Online", "ऑनलाइन खेलें", "ਔਨਲਾਈਨ ਖੇਡੋ"},
        {"LobbyView/PlayWithComputer/Title", "Vs Computer", "कंप्यूटर से खेलें", "ਕੰਪਿਊਟਰ ਨਾਲ ਖੇਡੋ"},
        {"LobbyView/BottomBar/Store", "Store", "स्टोर", "ਸਟੋਰ"},
        {"LobbyView/BottomBar/Exit", "Exit", "बाहर निकलें", "ਬਾਹਰ ਨਿਕਲੋ"},
        {"exitPanel/popUp/Yes", "Yes", "हाँ", "ਹਾਂ"},
        {"withComputerPlayerSeclectPanel/popUp/ColourLabel", "Choose your colour", "अपना रंग चुनें",
         "ਆਪਣਾ ਰੰਗ ਚੁਣੋ"},
        {"withComputerPlayerSeclectPanel/popUp/PlayerToggles/4playerToggle", "4 Players", "4 खिलाड़ी",
         "4 ਖਿਡਾਰੀ"},
        {"LanguageView/popUp/Header/Title", "Select language", "भाषा चुनें", "ਭਾਸ਼ਾ ਚੁਣੋ"},
    };
    // Panels never shown yet take their texts when they first appear.
    auto showPanels = [&] {
        for (const char* panel : {"exitPanel", "withComputerPlayerSeclectPanel"}) {
            // One frame of being active is enough for a panel to take its texts. It is hidden
            // again so that the later changes have to reach inactive panels.
            engine_->find(std::string("LobbyCanvas/") + panel)->setActive(true);
            runFrames(1);
            engine_->find(std::string("LobbyCanvas/") + panel)->setActive(false);
        }
    };
    showPanels();
    for (const Expect& e : texts)
        EXPECT_EQ(textAt(e.path), e.english) << e.path;

    // The hook returns true only if some screen provides it, so this also checks that the scene
    // registered the language screen.
    ASSERT_TRUE(ludo::lobby::ScreenHooks::run(ludo::lobby::ScreenHook::LanguageViewShow));
    engine_->advance(0.5);
    tap("LanguageView/popUp/selectLanguageToggleGroup/HindiToggle");
    // The choice is stored by the toggle itself, before ContinueButton is tapped.
    EXPECT_EQ(prefs().getString(LanguageController::storedKey), "Hindi");
    // Hidden panels shown before follow the change too.
    for (const Expect& e : texts)
        EXPECT_EQ(textAt(e.path), e.hindi) << e.path;
    // The font has to change along with the text, as a translated string needs a font that has
    // glyphs for its script.
    auto* title = engine_->find("LobbyCanvas/LobbyView/PlayOnline/Title")->getComponent<ludo::engine::Text>();
    EXPECT_EQ(title->font, "Lohit Devanagari");

    tap("LanguageView/popUp/selectLanguageToggleGroup/PunjabiToggle");
    for (const Expect& e : texts)
        EXPECT_EQ(textAt(e.path), e.punjabi) << e.path;
    // Continue just closes the screen here; the language chosen by the toggle stays stored.
    tap("LanguageView/popUp/ContinueButton");
    EXPECT_FALSE(engine_->find("LobbyCanvas/LanguageView")->activeSelf());
    EXPECT_EQ(prefs().getString(LanguageController::storedKey), "Punjabi");
}

} // namespace
