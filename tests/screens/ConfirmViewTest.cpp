/*
 * Checks a shared confirmation dialog: its texts, its three buttons, its pop-in and its survival
 * across scene loads. SetUp() registers two scenes and loads the first, whose builder assembles a
 * hidden dialog by hand. The tests then open it through the static show() and reach it again
 * through ConfirmView::instance. Clicks go through the event system by object path, so the names
 * given in build() must match the paths used in the tests.
 */
#include "ui/ConfirmView.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "screens/ScreenFixture.hpp"

namespace {

using ludo::engine::Button;
using ludo::engine::GameObject;
using ludo::testsupport::ScreenFixture;
using ludo::ui::ConfirmView;

class ConfirmViewTest : public ScreenFixture {
protected:
    // Loading is asynchronous, so two frames run before a test may rely on the dialog. The second
    // scene is left empty so that loading it brings no dialog of its own.
    void SetUp() override {
        ScreenFixture::SetUp();
        engine_->scenes().registerScene("First", [this](ludo::engine::Scene& scene) { build(scene); });
        engine_->scenes().registerScene("Second", [](ludo::engine::Scene&) {});
        engine_->scenes().loadSceneAsync("First");
        engine_->runFrames(2);
    }

    void build(ludo::engine::Scene& scene) {
        GameObject& root = scene.createRoot("ConfirmView");
        auto& view = root.addComponent<ConfirmView>();
        view.popUp = &root.createChild("popUp");
        view.titleText = &view.popUp->createChild("titleText").addComponent<ludo::engine::Text>();
        view.messageText = &view.popUp->createChild("messageText").addComponent<ludo::engine::Text>();
        auto button = [&](const char* name) {
            GameObject& o = view.popUp->createChild(name);
            o.addComponent<ludo::engine::Image>();
            return &o.addComponent<Button>();
        };
        view.PositiveButton = button("PositiveButton");
        view.NagativeButton = button("NagativeButton");
        view.closeButton = button("closeButton");
        // Hidden from the start, yet the instance is already registered when SetUp() ends, so
        // show() has something to open.
        root.setActive(false);
    }

    GameObject* object(const char* path) { return engine_->find(path); }
    // Needs a registered instance; it reads the root object's own flag, not that of the popUp
    // child.
    bool open() { return ConfirmView::instance->gameObject().activeSelf(); }
    // A failed ASSERT leaves just this helper, not the calling test, which then goes on with the
    // dialog as it was.
    void tap(const char* path) { ASSERT_TRUE(engine_->eventSystem().click(object(path))); }
};

TEST_F(ConfirmViewTest, ButtonsWithoutCallbacksDoNothingAndLeaveItOpen) {
    // Null callbacks are allowed: each button must tolerate its missing action and must not hide
    // the dialog.
    auto* view = ConfirmView::show("Leave the table?", "Exit", nullptr, nullptr);
    ASSERT_EQ(view, ConfirmView::instance);
    EXPECT_EQ(view->messageText->text, "Leave the table?");
    EXPECT_EQ(view->titleText->text, "Exit");
    for (const char* b : {"ConfirmView/popUp/PositiveButton", "ConfirmView/popUp/NagativeButton",
                          "ConfirmView/popUp/closeButton"}) {
        SCOPED_TRACE(b);
        tap(b);
        EXPECT_TRUE(open());
    }
    EXPECT_TRUE(playedSources().empty()) << "the confirmation dialog plays no sound";
}

TEST_F(ConfirmViewTest, EachButtonCallsItsOwnCallbackAndCloseActsAsNegative) {
    std::vector<std::string> heard;
    ConfirmView::show(
        "m", "t", [&] { heard.push_back("positive"); }, [&] { heard.push_back("negative"); });
    // Three taps in a row work because no button closes the dialog; hiding it is left to the
    // callbacks. The close button runs the negative callback, hence "negative" twice.
    tap("ConfirmView/popUp/PositiveButton");
    tap("ConfirmView/popUp/NagativeButton");
    tap("ConfirmView/popUp/closeButton");
    EXPECT_EQ(heard, (std::vector<std::string>{"positive", "negative", "negative"}));
    EXPECT_TRUE(open());

    // close(): hidden first, then the negative callback (which sees it hidden).
    heard.clear();
    // Replaces the callback that show() stored. It records a different word if the dialog is still
    // open, so the order inside close() becomes visible in the list.
    ConfirmView::instance->nagativeAction = [&] {
        heard.push_back(open() ? "negative while open" : "negative");
    };
    ConfirmView::instance->close();
    EXPECT_EQ(heard, (std::vector<std::string>{"negative"}));

    // hide(): at once and silent.
    ConfirmView::show("m", "t", nullptr, [&] { heard.push_back("late"); });
    // "late" would appear in the list if hide() ran the negative callback; the single entry left
    // from close() shows that it did not.
    ConfirmView::hide();
    EXPECT_FALSE(open());
    EXPECT_EQ(heard, (std::vector<std::string>{"negative"}));
}

TEST_F(ConfirmViewTest, ShowBringsBackAHiddenButtonAndPopsIn) {
    ConfirmView::show("m", "t", nullptr, nullptr);
    ConfirmView::instance->negativeEnable(false);
    EXPECT_FALSE(object("ConfirmView/popUp/NagativeButton")->activeSelf());
    // Shrunk to nothing first, so a final scale of 1 must come from the second show() and not from
    // the state left by the first.
    ConfirmView::instance->popUp->transform().setLocalScale(0.0f);
    ConfirmView::show("m", "t", nullptr, nullptr);
    EXPECT_TRUE(object("ConfirmView/popUp/NagativeButton")->activeSelf());
    // Runs 0.375 s plus one frame at 60 per second, about 0.392 s, so the pop-in has reached its
    // end when the scale is read.
    engine_->advance(0.375 + 1.0 / 60);
    EXPECT_FLOAT_EQ(ConfirmView::instance->popUp->transform().localScale.x, 1.0f);
}

TEST_F(ConfirmViewTest, OneDialogLivesAcrossSceneLoads) {
    auto* first = ConfirmView::instance;
    ASSERT_NE(first, nullptr);
    engine_->scenes().loadSceneAsync("Second");
    engine_->runFrames(2);
    // The same pointer after the load means the dialog was carried over from the scene that built
    // it, not built anew.
    EXPECT_EQ(ConfirmView::instance, first);
    engine_->scenes().loadSceneAsync("First"); // brings a second dialog, which gives way
    engine_->runFrames(2);
    EXPECT_EQ(ConfirmView::instance, first);
    // After the duplicate has gone, show() must still use the first dialog and not a destroyed
    // one.
    auto* shown = ConfirmView::show("m", "t", nullptr, nullptr);
    EXPECT_EQ(shown, first);
}

} // namespace
