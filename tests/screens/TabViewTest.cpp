/*
 * Checks two tab widgets by building them in code, acting on them and comparing the looks that
 * result. A TabView bar keeps one chosen tab, makes it non-pressable, restyles its tabs on each
 * choice and reports through a static event that all bars share. The fixture subscribes to that
 * event before it builds a bar, so the report made at start is recorded too, and most tests run
 * one frame and clear the record before acting. The simpler TabSelectorView only swaps button
 * pictures, and goes back to its first button whenever it becomes visible.
 */
#include "ui/TabView.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/resources/Sprite.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "screens/ScreenFixture.hpp"
#include "ui/Tab.hpp"
#include "ui/TabSelectorView.hpp"

namespace {

using ludo::engine::Button;
using ludo::engine::Color;
using ludo::engine::GameObject;
using ludo::engine::Image;
using ludo::engine::SpritePtr;
using ludo::engine::Text;
using ludo::testsupport::ScreenFixture;
using ludo::ui::Tab;
using ludo::ui::TabSelectorView;
using ludo::ui::TabView;

// Each call makes a separate object, and the tests compare the pointers. The name plays no part in
// the comparison.
SpritePtr sprite(const std::string& name) {
    auto s = std::make_shared<ludo::engine::Sprite>();
    s->name = name;
    return s;
}

// The five colours all differ, so a swapped font and picture colour, or a tab that was never
// restyled, can't pass by chance.
const Color kSelected = Color::rgba8(255, 200, 0);
const Color kUnselected = Color::rgba8(90, 90, 120, 200);
const Color kSelectedFont = Color::rgba8(20, 20, 20);
const Color kUnselectedFont = Color::rgba8(240, 240, 240, 180);
const Color kAuthored = Color::rgba8(10, 100, 10);

class TabViewTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        heard_ = TabView::OnTabClickEvent.add([this](Tab* t) { events.push_back(t ? t->name() : "<none>"); });
    }

    /// A tab bar "KYC" with three tabs; `chosen` names the layout's selected tab ("" for none).
    TabView& buildBar(const std::string& barName, const std::string& chosen,
                      bool withUnselectedSprite = true) {
        // The bar is filled in completely before any frame runs, because its start reads the
        // chosen tab and prepares the buttons. Callers must run a frame afterwards.
        GameObject& root = engine_->createObject(barName);
        TabView& bar = root.addComponent<TabView>();
        bar.tabParent = &root.createChild("Tabs");
        bar.selectedSprite = selectedSprite;
        if (withUnselectedSprite) bar.unselectedSprite = unselectedSprite;
        bar.selectedSpriteColor = kSelected;
        bar.unselectedSpriteColor = kUnselected;
        bar.selectedFontColor = kSelectedFont;
        bar.unselectedFontColor = kUnselectedFont;
        // Each tab carries a picture, a button and a Tab marker on one object, with its text on a
        // child named "Label". expectChosen and the label lookup depend on this shape.
        for (const char* name : {"Pancard", "Bank", "Verification"}) {
            GameObject& tab = bar.tabParent->createChild(name);
            auto& img = tab.addComponent<Image>(authoredSprite);
            img.color = kAuthored;
            tab.addComponent<Button>();
            Tab& marker = tab.addComponent<Tab>();
            tab.createChild("Label").addComponent<Text>(name);
            // Compares the text of the name, so "" matches no tab and selectedTab is left unset.
            if (chosen == name) bar.selectedTab = &marker;
        }
        return bar;
    }

    // The lookups below dereference what they find, so the name must be one of the three built by
    // buildBar.
    GameObject& tab(TabView& bar, const std::string& name) { return *bar.tabParent->find(name); }
    Image& image(TabView& bar, const std::string& name) { return *tab(bar, name).getComponent<Image>(); }
    Text& label(TabView& bar, const std::string& name) {
        return *tab(bar, name).find("Label")->getComponent<Text>();
    }
    Button& button(TabView& bar, const std::string& name) { return *tab(bar, name).getComponent<Button>(); }

    /// Checks the looks of every tab against `chosen` (the one with the selected look and no press).
    void expectChosen(TabView& bar, const std::string& chosen, bool spritesSwap = true) {
        for (const char* name : {"Pancard", "Bank", "Verification"}) {
            SCOPED_TRACE(name);
            const bool isChosen = chosen == name;
            // Chosen and non-pressable go together: exactly one of the three buttons must refuse
            // presses.
            EXPECT_EQ(button(bar, name).interactable(), !isChosen);
            EXPECT_EQ(image(bar, name).color, isChosen ? kSelected : kUnselected);
            EXPECT_EQ(label(bar, name).color, isChosen ? kSelectedFont : kUnselectedFont);
            // With no swapping, even the chosen tab must keep its authored picture; otherwise the
            // picture depends on whether the tab is chosen.
            const SpritePtr expected = !spritesSwap ? authoredSprite
                                       : isChosen   ? selectedSprite
                                                    : unselectedSprite;
            EXPECT_EQ(image(bar, name).sprite, expected);
        }
        // Stops before the pointer is used if the bar has no chosen tab.
        ASSERT_NE(bar.getSelectedTab(), nullptr);
        EXPECT_EQ(bar.getSelectedTab()->name(), chosen);
        EXPECT_EQ(bar.getSelectedTab(), tab(bar, chosen).getComponent<Tab>());
    }

    SpritePtr selectedSprite = sprite("tab-on");
    SpritePtr unselectedSprite = sprite("tab-off");
    SpritePtr authoredSprite = sprite("tab-authored");
    std::vector<std::string> events;
    ludo::engine::Subscription heard_;
};

TEST_F(TabViewTest, FirstStartRaisesOnceWithTheLayoutsTabAndMakesItNonPressable) {
    TabView& bar = buildBar("KYC", "Bank");
    engine_->runFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Bank"}));
    EXPECT_FALSE(button(bar, "Bank").interactable());
    EXPECT_TRUE(button(bar, "Pancard").interactable());
    EXPECT_TRUE(button(bar, "Verification").interactable());
    for (const char* name : {"Pancard", "Bank", "Verification"})
        EXPECT_EQ(button(bar, name).colors().disabledColor, Color::white()) << name;
    // Start does not restyle: the layout's own looks stay until a tab is chosen.
    EXPECT_EQ(image(bar, "Bank").color, kAuthored);
    // Hiding and showing the bar, then running 30 frames, gives a second start every chance to
    // raise the event again.
    bar.gameObject().setActive(false);
    bar.gameObject().setActive(true);
    engine_->runFrames(30);
    EXPECT_EQ(events.size(), 1u) << "start runs once per tab bar";
}

TEST_F(TabViewTest, ALayoutWithoutAChosenTabReportsNone) {
    TabView& bar = buildBar("KYC", "");
    engine_->runFrames(1);
    // The event is raised even with nothing chosen, so listeners have to accept a null tab.
    EXPECT_EQ(events, (std::vector<std::string>{"<none>"}));
    EXPECT_EQ(bar.getSelectedTab(), nullptr);
    for (const char* name : {"Pancard", "Bank", "Verification"})
        EXPECT_TRUE(button(bar, name).interactable()) << name;
}

TEST_F(TabViewTest, TappingATabChoosesItAndRaisesTheEvent) {
    struct Case {
        std::vector<std::string> taps;
        std::string chosen;
    };
    // Every bar starts on "Bank", which can't be tapped while it is chosen. That is why "Bank"
    // appears only in the third case, after two other tabs have been visited.
    const std::vector<Case> cases = {
        {{"Pancard"}, "Pancard"},
        {{"Verification"}, "Verification"},
        {{"Pancard", "Verification", "Bank"}, "Bank"},
        {{"Verification", "Pancard"}, "Pancard"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // A new bar for each case, under its own name, so no choice carries over. The older bars
        // stay in the engine, but they have already started and raise nothing more.
        TabView& bar = buildBar("KYC" + std::to_string(i), "Bank");
        engine_->runFrames(1);
        // Removes the "Bank" report made at start, leaving only the taps to compare.
        events.clear();
        for (const auto& name : cases[i].taps) {
            ASSERT_TRUE(engine_->eventSystem().click(&tab(bar, name))) << name;
            engine_->runFrames(1);
        }
        EXPECT_EQ(events, cases[i].taps);
        expectChosen(bar, cases[i].chosen);
        // The non-pressable tint is white, so the chosen tab draws its own selected colour.
        EXPECT_EQ(image(bar, cases[i].chosen).drawColor(), kSelected);
    }
}

TEST_F(TabViewTest, TheChosenTabCannotBeTappedAgain) {
    TabView& bar = buildBar("KYC", "Bank");
    engine_->runFrames(1);
    ASSERT_TRUE(engine_->eventSystem().click(&tab(bar, "Pancard")));
    events.clear();
    // The click itself is refused with a reason, so the bar never hears of it and no second event
    // is raised.
    const auto again = engine_->eventSystem().click(&tab(bar, "Pancard"));
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.error, "not interactable");
    EXPECT_TRUE(events.empty());
    expectChosen(bar, "Pancard");
}

TEST_F(TabViewTest, WithoutAnUnselectedSpriteThePicturesAreLeftAlone) {
    // Only the unselected picture is missing. The selected one is set but must not be used either,
    // since a tab given it could not be changed back; colours and pressability still change.
    TabView& bar = buildBar("KYC", "Bank", false);
    engine_->runFrames(1);
    ASSERT_TRUE(engine_->eventSystem().click(&tab(bar, "Verification")));
    expectChosen(bar, "Verification", false);
}

TEST_F(TabViewTest, OpenByNameChoosesTheMatchingTabAndIgnoresUnknownNames) {
    struct Case {
        std::string name;
        std::optional<std::string> chosen; ///< none: nothing changes and nothing is raised
    };
    // The match is case-sensitive, so "pancard" finds nothing. "Label" is a real object, but it
    // sits below a tab and is no tab itself, so a search through all descendants would wrongly
    // accept it.
    const std::vector<Case> cases = {
        {"Verification", "Verification"}, {"Pancard", "Pancard"},  {"Bank", "Bank"},
        {"pancard", std::nullopt},        {"Label", std::nullopt}, {"", std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        TabView& bar = buildBar("KYC" + std::to_string(i), "Bank");
        engine_->runFrames(1);
        events.clear();
        bar.tabOpenByName(cases[i].name);
        if (cases[i].chosen) {
            EXPECT_EQ(events, (std::vector<std::string>{*cases[i].chosen}));
            expectChosen(bar, *cases[i].chosen);
        } else {
            // The authored colour shows that the bar was not even restyled: a failed lookup must
            // leave before any tab is touched.
            EXPECT_TRUE(events.empty());
            EXPECT_EQ(bar.getSelectedTab(), tab(bar, "Bank").getComponent<Tab>());
            EXPECT_FALSE(button(bar, "Bank").interactable());
            EXPECT_EQ(image(bar, "Bank").color, kAuthored);
        }
    }
}

TEST_F(TabViewTest, DeselectAllGivesEveryTabTheUnchosenLookAndMakesItPressable) {
    TabView& bar = buildBar("KYC", "Bank");
    engine_->runFrames(1);
    // Gives one tab the selected look first, so that there is something for deselectAllTab to
    // undo.
    bar.tabOpenByName("Pancard");
    bar.deselectAllTab();
    for (const char* name : {"Pancard", "Bank", "Verification"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(button(bar, name).interactable());
        EXPECT_EQ(image(bar, name).sprite, unselectedSprite);
        EXPECT_EQ(image(bar, name).color, kUnselected);
        EXPECT_EQ(label(bar, name).color, kUnselectedFont);
    }
}

TEST_F(TabViewTest, SelectingAnObjectThatIsNoTabChangesNothing) {
    TabView& bar = buildBar("KYC", "Bank");
    engine_->runFrames(1);
    events.clear();
    // The label lies inside a tab but has no Tab marker, and tabSelect does not climb to the
    // parent. A null object must be ignored in the same way.
    bar.tabSelect(tab(bar, "Pancard").find("Label"));
    bar.tabSelect(nullptr);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(bar.getSelectedTab(), tab(bar, "Bank").getComponent<Tab>());
    EXPECT_TRUE(button(bar, "Pancard").interactable());
}

TEST_F(TabViewTest, OneListenerHearsEveryTabBar) {
    TabView& first = buildBar("First", "Bank");
    TabView& second = buildBar("Second", "Pancard");
    engine_->runFrames(1);
    // Both bars start in the same frame and report in the order they were created.
    EXPECT_EQ(events, (std::vector<std::string>{"Bank", "Pancard"}));
    events.clear();
    // Taps the bars in the opposite order, then checks each one: the event is shared, but the
    // chosen tab belongs to its own bar.
    ASSERT_TRUE(engine_->eventSystem().click(&tab(second, "Verification")));
    ASSERT_TRUE(engine_->eventSystem().click(&tab(first, "Pancard")));
    EXPECT_EQ(events, (std::vector<std::string>{"Verification", "Pancard"}));
    expectChosen(first, "Pancard");
    expectChosen(second, "Verification");
}

// ---- Tab highlighter

class TabSelectorViewTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        GameObject& root = engine_->createObject("Selector");
        // The object is hidden before the component is added, so the highlight on becoming visible
        // can't run until the pictures and the button list are filled in.
        root.setActive(false);
        view = &root.addComponent<TabSelectorView>();
        view->selectedSprite = on;
        view->deselectdSprite = off;
        for (const char* name : {"Daily", "Weekly", "Monthly"}) {
            GameObject& b = root.createChild(name);
            b.addComponent<Image>(authored);
            view->tabButton.push_back(&b.addComponent<Button>());
        }
    }
    // Returns the pictures in the order of tabButton, so position 0 is "Daily".
    std::vector<SpritePtr> pictures() const {
        std::vector<SpritePtr> out;
        for (Button* b : view->tabButton)
            out.push_back(b->gameObject().getComponent<Image>()->sprite);
        return out;
    }
    SpritePtr on = sprite("on");
    SpritePtr off = sprite("off");
    SpritePtr authored = sprite("authored");
    // Points into an object that the engine owns; it is set afresh in each SetUp.
    TabSelectorView* view = nullptr;
};

TEST_F(TabSelectorViewTest, ActiveButtonHighlightsOnlyTheGivenButton) {
    view->gameObject().setActive(true);
    // Index 0 comes last because showing the view has already highlighted it. Tried first, it
    // would pass even if ActiveButton did nothing.
    const std::vector<std::pair<int, std::vector<SpritePtr>>> cases = {
        {1, {off, on, off}},
        {2, {off, off, on}},
        {0, {on, off, off}},
    };
    for (const auto& [index, expected] : cases) {
        SCOPED_TRACE(index);
        view->ActiveButton(&view->tabButton[static_cast<std::size_t>(index)]->gameObject());
        EXPECT_EQ(pictures(), expected);
    }
}

TEST_F(TabSelectorViewTest, BecomingVisibleHighlightsTheFirstButtonEveryTime) {
    EXPECT_EQ(pictures(), (std::vector<SpritePtr>{authored, authored, authored})) << "hidden: untouched";
    view->gameObject().setActive(true);
    EXPECT_EQ(pictures(), (std::vector<SpritePtr>{on, off, off}));
    // Moves the highlight to the third button, so its return to the first can only come from
    // showing the view again.
    view->ActiveButton(&view->tabButton[2]->gameObject());
    view->gameObject().setActive(false);
    view->gameObject().setActive(true);
    EXPECT_EQ(pictures(), (std::vector<SpritePtr>{on, off, off}));
}

} // namespace
