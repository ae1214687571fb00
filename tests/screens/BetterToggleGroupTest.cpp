/*
 * Drives a toggle group of four colours through real clicks and through select(), and compares
 * which toggles end up on with what the change event reported. build() makes the group and
 * subscribes a listener that appends names to the shared changes list. A frame must then run so
 * that the group can take in its toggles and settle its starting state. Most tests clear the list
 * after that frame, so that they judge their own actions alone.
 */
#include "ui/BetterToggleGroup.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Toggle.hpp"
#include "screens/ScreenFixture.hpp"

namespace {

using ludo::engine::GameObject;
using ludo::engine::Image;
using ludo::engine::Toggle;
using ludo::testsupport::ScreenFixture;
using ludo::ui::BetterToggleGroup;

// The order is the order of the children under the group. Red is therefore the first, the one a
// group with nothing on falls back to.
const std::vector<std::string> kColors = {"Red", "Green", "Blue", "Yellow"};

/// Keeps its own record of the change hook and still raises the event.
class RecordingGroup : public BetterToggleGroup {
public:
    std::vector<std::string> hooked;
    void DoOnChange(Toggle* newactive) override {
        hooked.push_back(newactive ? newactive->gameObject().name() : "<none>");
        BetterToggleGroup::DoOnChange(newactive);
    }
};

class BetterToggleGroupTest : public ScreenFixture {
protected:
    /// A group of the four colour toggles, `initiallyOn` on ("" for none), toggles not joined by hand.
    template <class G = BetterToggleGroup> G& build(const std::string& initiallyOn) {
        GameObject& root = engine_->createObject("selectPinColorToggleGroup");
        G& g = root.addComponent<G>();
        for (const auto& name : kColors) {
            GameObject& o = root.createChild(name);
            o.addComponent<Image>();
            Toggle& t = o.addComponent<Toggle>();
            t.setGraphic(&o.createChild("Checkmark").addComponent<Image>());
            // Set without notification, so preparing the starting state cannot pass for a change.
            t.setIsOnWithoutNotify(name == initiallyOn);
        }
        // Assigning here replaces the subscription from an earlier build, which matters in the
        // tests that build a group on every pass.
        heard_ =
            g.OnChange.add([this](Toggle* t) { changes.push_back(t ? t->gameObject().name() : "<none>"); });
        group = &g;
        return g;
    }
    // Dereferences both lookups unchecked, so the name must be one of kColors and the group must
    // still be alive.
    Toggle& toggle(const std::string& name) const {
        return *group->gameObject().find(name)->getComponent<Toggle>();
    }
    std::vector<std::string> onNames() const {
        std::vector<std::string> out;
        for (const auto& name : kColors)
            if (toggle(name).isOn()) out.push_back(name);
        return out;
    }
    // Clicks through the event system rather than setting the toggle, so the group reacts as it
    // would to a player.
    void tap(const std::string& name) {
        const auto r = engine_->eventSystem().click(group->gameObject().find(name));
        EXPECT_TRUE(r.ok) << name << ": " << r.error;
    }

    BetterToggleGroup* group = nullptr;
    std::vector<std::string> changes;
    ludo::engine::Subscription heard_;
};

TEST_F(BetterToggleGroupTest, TapsKeepExactlyOneOnAndReportEachNewlyChosenToggle) {
    struct Case {
        std::vector<std::string> taps;
        std::string finallyOn;
        std::vector<std::string> reported;
    };
    const std::vector<Case> cases = {
        {{"Green"}, "Green", {"Green"}},
        {{"Red"}, "Red", {}}, // already on: it stays on, and nothing new came on
        {{"Blue", "Yellow", "Red"}, "Red", {"Blue", "Yellow", "Red"}},
        {{"Green", "Green", "Green"}, "Green", {"Green"}},
        {{"Yellow", "Blue", "Yellow"}, "Yellow", {"Yellow", "Blue", "Yellow"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        build("Red");
        engine_->runFrames(1);
        // Whatever start-up reported is not part of the case.
        changes.clear();
        for (const auto& name : cases[i].taps) {
            tap(name);
            engine_->runFrames(1);
            // Checked after every tap, not just at the end, so a moment with two toggles on or
            // none cannot hide behind a correct final state.
            EXPECT_EQ(onNames().size(), 1u) << "after tapping " << name;
        }
        EXPECT_EQ(onNames(), (std::vector<std::string>{cases[i].finallyOn}));
        EXPECT_EQ(changes, cases[i].reported);
        ASSERT_NE(group->Active(), nullptr);
        EXPECT_EQ(group->Active(), &toggle(cases[i].finallyOn));
        // The old group has to be gone before the next pass builds another with the same object
        // name; the frame lets the destruction take effect.
        group->gameObject().destroy();
        engine_->runFrames(1);
    }
}

TEST_F(BetterToggleGroupTest, SelectByNameTurnsOnThatChildAndEveryOtherOff) {
    struct Case {
        std::string initiallyOn;
        std::string name;
        std::string finallyOn;
        std::vector<std::string> reported;
    };
    const std::vector<Case> cases = {
        {"Red", "Blue", "Blue", {"Blue"}},
        {"Yellow", "Red", "Red", {"Red"}}, // the chosen one comes before the one that was on
        {"Red", "Yellow", "Yellow", {"Yellow"}},
        {"Green", "Green", "Green", {}},
        {"Green", "Purple", "Green", {}}, // no such child: the group keeps its toggle
        {"Blue", "", "Blue", {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        build(cases[i].initiallyOn);
        engine_->runFrames(1);
        changes.clear();
        // The result is true even for "Purple" and the empty name, so it does not tell whether a
        // child matched. For Yellow to Red, Red comes on, Yellow goes off, and just the one coming
        // on is reported.
        EXPECT_TRUE(group->select(cases[i].name));
        EXPECT_EQ(onNames(), (std::vector<std::string>{cases[i].finallyOn}));
        EXPECT_EQ(changes, cases[i].reported);
        group->gameObject().destroy();
        engine_->runFrames(1);
    }
}

TEST_F(BetterToggleGroupTest, SelectOnAHiddenGroupStillLeavesExactlyThatOneOn) {
    build("Red");
    engine_->runFrames(1);
    // Selection has to work on an inactive group too, changing the toggles and raising the event
    // at once, without waiting for a frame.
    group->gameObject().setActive(false);
    changes.clear();
    EXPECT_TRUE(group->select("Yellow"));
    EXPECT_EQ(onNames(), (std::vector<std::string>{"Yellow"}));
    EXPECT_EQ(changes, (std::vector<std::string>{"Yellow"}));
    // Showing the group again must not bring Red back or turn on a second toggle.
    group->gameObject().setActive(true);
    engine_->runFrames(1);
    EXPECT_EQ(onNames(), (std::vector<std::string>{"Yellow"}));
}

TEST_F(BetterToggleGroupTest, AGroupThatStartsWithNoneOnTurnsOnItsFirstAndReportsIt) {
    build("");
    engine_->runFrames(1);
    // With nothing on and switching off not allowed, the group picks its first child, and this
    // automatic choice is reported like a tap.
    EXPECT_EQ(onNames(), (std::vector<std::string>{"Red"}));
    EXPECT_EQ(changes, (std::vector<std::string>{"Red"}));
}

TEST_F(BetterToggleGroupTest, AGroupThatStartsWithOneOnReportsNothingAtStart) {
    build("Blue");
    // Several frames, so a report that came late would also be caught.
    engine_->runFrames(3);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(group->Active(), &toggle("Blue"));
    for (const auto& name : kColors)
        EXPECT_EQ(toggle(name).group(), group) << name << " joined the group of its parent";
}

TEST_F(BetterToggleGroupTest, ActiveIsNoneWhenSwitchingOffIsAllowedAndAllAreOff) {
    build("Green");
    // Set before the first frame. With it on, the tap on Green below switches Green off instead of
    // leaving it on.
    group->allowSwitchOff = true;
    engine_->runFrames(1);
    tap("Green");
    EXPECT_TRUE(onNames().empty());
    EXPECT_EQ(group->Active(), nullptr);
    EXPECT_TRUE(changes.empty()) << "turning a toggle off raises nothing";
    tap("Blue");
    EXPECT_EQ(changes, (std::vector<std::string>{"Blue"}));
}

TEST_F(BetterToggleGroupTest, TheChangeHookCanBeReplacedBySubclasses) {
    auto& g = build<RecordingGroup>("Red");
    engine_->runFrames(1);
    // One change comes from a tap and the other from select(), which shows that both go through
    // the virtual hook. Equal lists mean one event for each hook call.
    tap("Yellow");
    EXPECT_TRUE(g.select("Green"));
    EXPECT_EQ(g.hooked, (std::vector<std::string>{"Yellow", "Green"}));
    EXPECT_EQ(changes, g.hooked);
}

} // namespace
