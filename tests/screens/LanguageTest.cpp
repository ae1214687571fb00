// The language controller, the localised texts and the language screen, on a headless engine with
// a language file written for each test, and the language file the client ships.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "app/TempDir.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "lobby/ScreenHooks.hpp"
#include "screens/ScreenFixture.hpp"
#include "ui/BetterToggleGroup.hpp"
#include "ui/LanguageController.hpp"
#include "ui/LanguageView.hpp"
#include "ui/SoundManager.hpp"
#include "ui/TextLocalization.hpp"

namespace {

using ludo::engine::GameObject;
using ludo::engine::Prefs;
using ludo::engine::Text;
using ludo::testsupport::ScreenFixture;
using ludo::ui::LanguageController;
using ludo::ui::LanguageView;
using ludo::ui::TextLocalization;
using Key = TextLocalization::Key;
using Load = LanguageController::LoadResult;

// Uneven on purpose, and the tests rely on each gap: yes appears twice in English, Okay is absent
// from Hindi and Gujarati, and there is no Punjabi at all.
constexpr const char* kFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<Languages>
  <English>
    <string name="ok">Ok</string>
    <string name="Okay">Okay</string>
    <string name="play">Play</string>
    <string name="yes">Yes</string>
    <string name="yes">Second yes</string>
  </English>
  <Hindi>
    <string name="ok">ठीक है</string>
    <string name="play">खेलें</string>
  </Hindi>
  <Gujarati>
    <string name="ok">બરાબર</string>
    <string name="play">રમો</string>
  </Gujarati>
</Languages>
)";

// Gives each test its own resource directory with kFile in it, so the controller loads that file
// under its default name and never the shipped one.
class LanguageTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        dir_.write(LanguageController::defaultFileName, kFile);
        // The root has to point at the directory before a controller starts, because the
        // controller loads its language in its first frame.
        ludo::engine::Resources::instance().setRoot(dir_.path());
    }
    void TearDown() override {
        ScreenFixture::TearDown();
        // Resources is a single instance shared by the whole process, so a root left in place
        // would carry over into later tests.
        ludo::engine::Resources::instance().setRoot({});
    }
    // Returns after one frame, when the controller has loaded the stored language or English.
    // Listeners added afterwards do not hear that first load.
    LanguageController& makeController() {
        auto& c = engine_->createObject("LanguageController").addComponent<LanguageController>();
        engine_->runFrames(1);
        return c;
    }
    // The initial text is what shows until a language is applied, so a test can tell an untouched
    // label from a localised one.
    Text& localised(GameObject& parent, const char* name, Key key, const char* initial = "built") {
        GameObject& o = parent.createChild(name);
        Text& t = o.addComponent<Text>(initial);
        TextLocalization::attach(t, key);
        return t;
    }
    // The fallback is not a language name, so a missing entry cannot pass for a stored choice.
    static std::string stored() {
        return Prefs::instance().getString(LanguageController::storedKey, "<none>");
    }

    ludo::app::test::TempDir dir_{"ludo-language"};
};

// Every case imitates a fresh start of the client with a different stored choice, one of them a
// language the file does not have.
TEST_F(LanguageTest, StartsInTheStoredLanguageOrEnglish) {
    struct Case {
        const char* stored;
        const char* language;
        const char* ok;
    };
    for (const Case& c : {Case{nullptr, "English", "Ok"}, Case{"Hindi", "Hindi", "ठीक है"},
                          Case{"Gujarati", "Gujarati", "બરાબર"}, Case{"Klingon", "English", "Ok"}}) {
        SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
        // The old engine goes first. Assignment alone would construct the new one while the old
        // one was still alive.
        engine_.reset();
        // The preferences outlive the engine, so without this the case with nothing stored could
        // find a language left from earlier.
        Prefs::instance().deleteKey(LanguageController::storedKey);
        if (c.stored) Prefs::instance().setString(LanguageController::storedKey, c.stored);
        engine_ = std::make_unique<ludo::engine::Engine>();
        auto& controller = makeController();
        EXPECT_EQ(controller.getLanguageName(), c.language);
        EXPECT_EQ(controller.getString("ok"), c.ok);
    }
    // An unknown stored language is not a reason to start without texts: English is loaded instead.
    EXPECT_TRUE(logMentions("The specified language does not exist: Klingon"));
}

TEST_F(LanguageTest, ALoadStoresTheLanguageAndAnnouncesItOnlyWhenTheFileHasIt) {
    auto& controller = makeController();
    int changes = 0;
    // Added after makeController(), so the load at start is not counted and the first change heard
    // is Hindi.
    auto sub = LanguageController::OnLanguageChanger.add([&](LanguageController& c) {
        ++changes;
        EXPECT_EQ(&c, &controller);
    });
    EXPECT_EQ(controller.setLanguage("Hindi"), Load::Loaded);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(stored(), "Hindi");
    EXPECT_EQ(controller.getString("play"), "खेलें");

    // A language the file lacks leaves the previous one, its table and the stored choice in force.
    EXPECT_EQ(controller.setLanguage("Punjabi"), Load::LanguageMissing);
    EXPECT_TRUE(logMentions("The specified language does not exist: Punjabi"));
    // Still 1: a failed load must not be announced, or listeners would refresh for a language that
    // was never put in force.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(controller.getLanguageName(), "Hindi");
    EXPECT_EQ(stored(), "Hindi");
    EXPECT_EQ(controller.getString("play"), "खेलें");

    // A key the language lacks shows the key; one that repeats keeps its first text.
    EXPECT_EQ(controller.getString("Okay"), "Okay");
    EXPECT_TRUE(logMentions("The specified string does not exist: Okay"));
    EXPECT_EQ(controller.setLanguage("English"), Load::Loaded);
    EXPECT_EQ(controller.getString("yes"), "Yes");
    // English does have this key, but its text equals the key, so the result looks like the Hindi
    // miss above. Only the log tells the two apart.
    EXPECT_EQ(controller.getString("Okay"), "Okay");
    EXPECT_EQ(controller.getString("okay"), "okay") << "keys match case included";
    EXPECT_EQ(stored(), "English");
}

// Starts from Gujarati because it is neither the default nor the language asked for below. A
// fallback to English or a half-finished load of Hindi would therefore both be noticed.
TEST_F(LanguageTest, ABrokenOrMissingFileKeepsTheTableItHas) {
    auto& controller = makeController();
    ASSERT_EQ(controller.setLanguage("Gujarati"), Load::Loaded);
    struct Case {
        const char* name;
        std::string xml;
        Load result;
    };
    // Half of this text still opens the root element but never closes it, which makes the first
    // case below.
    const std::string good = kFile;
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() / 2), Load::Malformed},
        {"mismatched tags", "<Languages><Hindi><string name=\"ok\">x</Hindi></string></Languages>",
         Load::Malformed},
        {"no root", "", Load::Malformed},
        {"not XML", "\x01\x02 binary \xff", Load::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir_.write("broken.xml", c.xml);
        // The same bad text goes in twice, once through a file and once as a string. Both ways
        // must give the same result and leave the name, the table and the stored choice alone.
        EXPECT_EQ(controller.setLanguage(&file, "Hindi"), c.result);
        EXPECT_EQ(controller.setLanguageWeb(c.xml, "Hindi"), c.result);
        EXPECT_EQ(controller.getLanguageName(), "Gujarati");
        EXPECT_EQ(controller.getString("ok"), "બરાબર");
        EXPECT_EQ(stored(), "Gujarati");
    }
    EXPECT_TRUE(logMentions("The language file is malformed"));
    const std::filesystem::path missing = dir_.path() / "nothing-here.xml";
    EXPECT_EQ(controller.setLanguage(&missing, "Hindi"), Load::NoFile);
    // A null path and a name that leads out of the resource root count as no file, the same as a
    // path where nothing exists, and not as malformed.
    EXPECT_EQ(controller.setLanguage(nullptr, "Hindi"), Load::NoFile);
    EXPECT_EQ(controller.setLanguage("../outside.xml", "Hindi"), Load::NoFile);
    EXPECT_EQ(controller.getString("ok"), "બરાબર");
    // Loading from XML text works the same as from the file.
    EXPECT_EQ(controller.setLanguageWeb(kFile, "Hindi"), Load::Loaded);
    EXPECT_EQ(controller.getString("ok"), "ठीक है");
}

// Follows three labels through the changes: one visible, one inside a panel that gets hidden, and
// one whose key exists only in English.
TEST_F(LanguageTest, ALocalisedTextFollowsEveryChangeAtOnceAndWhenShownAgain) {
    auto& controller = makeController();
    GameObject& canvas = engine_->createObject("Canvas");
    Text& visible = localised(canvas, "Visible", Key::play);
    GameObject& panel = canvas.createChild("Panel");
    Text& hidden = localised(panel, "Hidden", Key::ok);
    Text& missing = localised(canvas, "Missing", Key::Okay);
    engine_->runFrames(1);
    EXPECT_EQ(visible.text, "Play");
    EXPECT_EQ(missing.text, "Okay");
    EXPECT_EQ(visible.font, controller.EnglishFont);

    // Hidden before the change, so this label has to catch up with Hindi when the panel is shown
    // again.
    panel.setActive(false);
    controller.setLanguage("Hindi");
    EXPECT_EQ(visible.text, "खेलें") << "a visible text changes at once";
    EXPECT_EQ(visible.font, controller.HindiFont);
    EXPECT_EQ(missing.text, "Okay") << "a key Hindi lacks shows the key";
    panel.setActive(true);
    EXPECT_EQ(hidden.text, "ठीक है");

    // Gujarati names no font: the texts keep the one they have.
    controller.setLanguage("Gujarati");
    EXPECT_EQ(visible.text, "રમો");
    EXPECT_EQ(visible.font, controller.HindiFont);

    // A text's own font comes before the controller's.
    visible.gameObject().getComponent<TextLocalization>()->EnglishFont = "Own Face";
    controller.setLanguage("English");
    EXPECT_EQ(visible.font, "Own Face");
    // This label has no font of its own, so it goes back to the controller's while its neighbour
    // uses its own.
    EXPECT_EQ(hidden.font, controller.EnglishFont);
    EXPECT_EQ(visible.text, "Play");
}

// Texts may start before any controller exists. They must then keep what they were built with, and
// not show a key or go blank.
TEST_F(LanguageTest, WithoutAControllerTextsStayAsBuilt) {
    GameObject& canvas = engine_->createObject("Canvas");
    Text& t = localised(canvas, "Label", Key::play, "As built");
    engine_->runFrames(2);
    EXPECT_EQ(t.text, "As built");
    // A controller that arrives later still reaches the text on the next change.
    auto& controller = makeController();
    controller.setLanguage("Hindi");
    EXPECT_EQ(t.text, "खेलें");
}

// The names have to match the name attributes of the language file letter for letter, since
// lookups respect case.
TEST_F(LanguageTest, KeysAreNamedExactlyAndAttachingTwiceReplacesTheKey) {
    EXPECT_EQ(TextLocalization::keyNames().size(), 117u);
    const std::set<std::string_view> unique(TextLocalization::keyNames().begin(),
                                            TextLocalization::keyNames().end());
    // The set drops duplicates, so an equal count proves that no name appears twice.
    EXPECT_EQ(unique.size(), 117u);
    // The enumerator carries an underscore because continue is a reserved word in C++. The name
    // used for lookups must not have it.
    EXPECT_EQ(TextLocalization::nameOf(Key::continue_), "continue");
    EXPECT_EQ(TextLocalization::nameOf(Key::Online_Multiplayer), "Online_Multiplayer");
    EXPECT_EQ(TextLocalization::nameOf(Key::you_can_not_beat_me), "you_can_not_beat_me");
    EXPECT_EQ(TextLocalization::keyNamed("okay"), std::nullopt);
    EXPECT_EQ(TextLocalization::keyNamed("Okay"), Key::Okay);
    // The names stand in the order of the enumerators, so index i and Key i have to meet. A key
    // added in one place needs its name at the same position in the other.
    for (std::size_t i = 0; i < TextLocalization::keyCount; ++i)
        EXPECT_EQ(TextLocalization::keyNamed(TextLocalization::keyNames()[i]), static_cast<Key>(i));

    GameObject& button = engine_->createObject("Button");
    Text& label = button.createChild("Icon").createChild("Text").addComponent<Text>("x");
    // Given an object instead of a text, attach() searches below it, here two levels down, and
    // returns the text it found.
    EXPECT_EQ(TextLocalization::attach(button, Key::play), &label);
    // Attaching again must leave one component with the new key. Two of them would both write to
    // the same label.
    EXPECT_EQ(TextLocalization::attach(label, Key::yes)
                  .gameObject()
                  .getComponentsInChildren<TextLocalization>()
                  .size(),
              1u);
    EXPECT_EQ(label.gameObject().getComponent<TextLocalization>()->key, Key::yes);
    GameObject& bare = engine_->createObject("Bare");
    // With no text anywhere below the object there is nothing to localise, and the result is null.
    EXPECT_EQ(TextLocalization::attach(bare, Key::play), nullptr);
}

// --- the shipped file ------------------------------------------------------------------------------

/// Whether UTF-8 `s` holds a code point in [from, to].
bool hasScript(const std::string& s, char32_t from, char32_t to) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence: below 0x80 one byte, from 0xF0 four,
        // from 0xE0 three, otherwise two. This relies on i standing at the start of a character.
        const int n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        // The mask keeps the payload bits of the lead byte, for three bytes 0x3F >> 2 = 0x0F. Each
        // later byte adds six bits: E0 A4 96 gives 0, then 0x24, then 0x916, which lies in the
        // Hindi range.
        char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        // The second condition stops at the end of the string if the last character is cut short.
        for (int k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        // One matching character is enough, so a text may also hold digits, punctuation or Latin
        // letters.
        if (cp >= from && cp <= to) return true;
        i += n;
    }
    return false;
}

// Needs no engine, because it reads the file from the source tree with pugixml directly. It guards
// against a key added in code but forgotten in one of the languages.
TEST(LanguageFileTest, TheShippedFileHoldsEveryKeyInFourLanguagesEachInItsScript) {
    pugi::xml_document doc;
    const auto file = std::filesystem::path(LUDO_SOURCE_DIR) / "assets" / LanguageController::defaultFileName;
    ASSERT_TRUE(doc.load_file(file.c_str())) << file;
    struct Language {
        const char* name;
        char32_t from, to;
    };
    // English has to come first: its texts are collected in the first pass and the other languages
    // are compared with them.
    const Language languages[] = {{"English", 0x20, 0x7E},
                                  {"Hindi", 0x0900, 0x097F},
                                  {"Gujarati", 0x0A80, 0x0AFF},
                                  {"Punjabi", 0x0A00, 0x0A7F}};
    // Empty during the first pass, which is how the loop knows that there is nothing to compare
    // with yet.
    std::map<std::string, std::string> english;
    for (const Language& l : languages) {
        SCOPED_TRACE(l.name);
        const auto node = doc.document_element().child(l.name);
        ASSERT_TRUE(node);
        std::map<std::string, std::string> texts;
        for (const auto& e : node.children()) {
            // By default pugixml drops comments and blank text, so a node of another type here is
            // stray content between the entries.
            ASSERT_EQ(e.type(), pugi::node_element);
            // emplace does not overwrite, and its second value is false when the key is already
            // there, which exposes a repeated entry.
            EXPECT_TRUE(texts.emplace(e.attribute("name").as_string(), e.text().get()).second)
                << "key twice: " << e.attribute("name").as_string();
        }
        // Together with the lookup of each key below, the equal count also rules out entries that
        // no key uses.
        EXPECT_EQ(texts.size(), TextLocalization::keyCount);
        for (std::string_view key : TextLocalization::keyNames()) {
            const auto it = texts.find(std::string(key));
            ASSERT_NE(it, texts.end()) << key;
            EXPECT_FALSE(it->second.empty()) << key;
            EXPECT_TRUE(hasScript(it->second, l.from, l.to)) << key << ": " << it->second;
            // Skipped while English itself is checked. For the others, a text identical to the
            // English one means it was left untranslated.
            if (english.empty()) continue;
            EXPECT_NE(it->second, english[std::string(key)]) << key << " is a copy of the English";
        }
        if (english.empty()) english = texts;
    }
}

// --- the language screen ---------------------------------------------------------------------------

class LanguageViewTest : public LanguageTest {
protected:
    // Builds the screen by hand on top of the language fixture. A label outside the screen shares
    // the canvas, so the tests can see whether a choice reaches texts elsewhere.
    void SetUp() override {
        LanguageTest::SetUp();
        engine_->createObject("SoundManager").addComponent<ludo::ui::SoundManager>();
        controller = &makeController();
        GameObject& canvas = engine_->createObject("Canvas");
        title = &localised(canvas, "Title", Key::play);
        GameObject& root = canvas.createChild("LanguageView");
        root.transform().sizeDelta = {1080, 1920};
        view = &root.addComponent<LanguageView>();
        GameObject& popUp = root.createChild("popUp");
        view->popUp = &popUp;
        GameObject& group = popUp.createChild("selectLanguageToggleGroup");
        view->selectLanguageToggleGroup = &group.addComponent<ludo::ui::BetterToggleGroup>();
        // The toggles are handed to no field of the view, only their group is. Their names matter
        // because tap() and isOn() find them by path.
        for (const char* name : {"EnglishToggle", "HindiToggle", "GujaratiToggle", "PunjabiToggle"}) {
            GameObject& t = group.createChild(name);
            t.transform().sizeDelta = {300, 100};
            t.addComponent<ludo::engine::Toggle>();
        }
        GameObject& back = popUp.createChild("Back");
        back.transform().sizeDelta = {100, 100};
        view->backButton = &back.addComponent<ludo::engine::Button>();
        GameObject& go = popUp.createChild("Continue");
        go.transform().sizeDelta = {100, 100};
        view->continueButton = &go.addComponent<ludo::engine::Button>();
        // Hidden before the first frame runs, so each test starts from a closed screen and opens
        // it itself.
        root.setActive(false);
        engine_->runFrames(1);
    }
    // The path is relative to the popup. A failed assertion leaves only this helper, so the test
    // goes on with the failure recorded. The frame afterwards lets the effects of the tap take
    // place.
    void tap(const std::string& path) {
        auto r = engine_->eventSystem().click(engine_->find("Canvas/LanguageView/popUp/" + path));
        ASSERT_TRUE(r.ok) << path << ": " << r.error;
        engine_->runFrames(1);
    }
    // The name must be one of the four toggles built in SetUp, since the result of find() is used
    // without a check.
    bool isOn(const char* toggle) {
        return engine_->find(std::string("Canvas/LanguageView/popUp/selectLanguageToggleGroup/") + toggle)
            ->getComponent<ludo::engine::Toggle>()
            ->isOn();
    }

    LanguageController* controller = nullptr;
    LanguageView* view = nullptr;
    Text* title = nullptr;
};

TEST_F(LanguageViewTest, TheHookShowsTheScreenWithTheCurrentLanguageOnAndTheTogglesLoadTheirLanguage) {
    EXPECT_EQ(LanguageView::instance, view);
    // Chosen before the screen opens and different from the default, so a screen that always
    // marked English would fail.
    controller->setLanguage("Hindi");
    // Forgets earlier sounds, so the popup sound has to be the only one that showing the screen
    // plays.
    audio_->calls.clear();
    ASSERT_TRUE(ludo::lobby::ScreenHooks::run(ludo::lobby::ScreenHook::LanguageViewShow));
    EXPECT_TRUE(view->gameObject().activeInHierarchy());
    EXPECT_EQ(playedSources(), std::vector<std::string>{ludo::ui::SoundManager::popUp});
    EXPECT_TRUE(isOn("HindiToggle"));
    EXPECT_FALSE(isOn("EnglishToggle"));
    // Scale 0, then 1.2, then 1, an eighth of a second each.
    engine_->advance(0.125);
    EXPECT_NEAR(view->popUp->transform().localScale.x, 0.0f, 0.02f);
    engine_->advance(0.125);
    EXPECT_NEAR(view->popUp->transform().localScale.x, 1.2f, 0.02f);
    // Slightly more than an eighth of a second, to land just past the end of the animation: 0.38
    // seconds in all against 0.375.
    engine_->advance(0.13);
    EXPECT_NEAR(view->popUp->transform().localScale.x, 1.0f, 0.02f);
    EXPECT_EQ(stored(), "Hindi") << "showing loads nothing";

    tap("selectLanguageToggleGroup/GujaratiToggle");
    EXPECT_EQ(controller->getLanguageName(), "Gujarati");
    EXPECT_EQ(title->text, "રમો") << "texts behind the screen change at once";
    EXPECT_EQ(stored(), "Gujarati");
    tap("selectLanguageToggleGroup/EnglishToggle");
    EXPECT_EQ(title->text, "Play");
    EXPECT_EQ(stored(), "English");
    // The test file has no Punjabi: the choice is logged and English stays in force.
    tap("selectLanguageToggleGroup/PunjabiToggle");
    EXPECT_EQ(controller->getLanguageName(), "English");
    EXPECT_EQ(title->text, "Play");
    EXPECT_EQ(stored(), "English");
    EXPECT_TRUE(logMentions("The specified language does not exist: Punjabi"));
}

TEST_F(LanguageViewTest, BackAnimatesOutAndContinueHidesAtOnce) {
    view->show();
    // Longer than the 0.375 seconds of the opening animation, so Back is tapped on a screen at
    // rest.
    engine_->advance(0.5);
    audio_->calls.clear();
    tap("Back");
    EXPECT_EQ(playedSources(), std::vector<std::string>{ludo::ui::SoundManager::buttonClick});
    EXPECT_TRUE(view->gameObject().activeSelf()) << "still animating out";
    engine_->advance(0.3);
    EXPECT_FALSE(view->gameObject().activeSelf());

    view->show();
    engine_->advance(0.5);
    tap("Continue");
    // The single frame inside tap() is all the time it gets, so no closing animation can have
    // played.
    EXPECT_FALSE(view->gameObject().activeSelf());
    // Hidden, the screen no longer listens to its toggles.
    view->selectLanguageToggleGroup->select("HindiToggle");
    EXPECT_EQ(controller->getLanguageName(), "English");
}

} // namespace
