/*
 * Drives a message panel through opening, closing and reopening on a headless engine, checking its
 * text, sounds and scale animation. The fixture builds a hidden panel by hand and wires its
 * fields; the tests then call show or hide, or click the close button, and advance engine time in
 * fixed steps to sample the scale. Nothing animates between those calls, so every expected scale
 * belongs to an exact moment.
 */
#include "ui/MessageView.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "screens/ScreenFixture.hpp"
#include "ui/SoundManager.hpp"

namespace {

using ludo::engine::GameObject;
using ludo::testsupport::ScreenFixture;
using ludo::ui::MessageView;
using ludo::ui::SoundManager;

class MessageViewTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        engine_->createObject("SoundManager").addComponent<SoundManager>();
        GameObject& root = engine_->createObject("MessageView");
        view = &root.addComponent<MessageView>();
        view->popUp = &root.createChild("popUp");
        view->message = &view->popUp->createChild("message").addComponent<ludo::engine::Text>();
        GameObject& close = view->popUp->createChild("Close");
        close.addComponent<ludo::engine::Image>();
        view->closeButton = &close.addComponent<ludo::engine::Button>();
        root.setActive(false);
        engine_->runFrames(1);
        // Dropping what setup recorded lets playedSources() report just the sounds a test causes.
        audio_->calls.clear();
    }
    float scale() const { return view->popUp->transform().localScale.x; }
    /// The panel's scale at the end of each 0.125 s step (sampled just past it).
    std::vector<float> scalesAtSteps(int steps) {
        std::vector<float> out;
        for (int i = 0; i < steps; ++i) {
            engine_->advance(0.125);
            out.push_back(scale());
        }
        return out;
    }
    MessageView* view = nullptr;
};

TEST_F(MessageViewTest, ShowSetsTheTextAtOncePlaysThePopUpSoundAndPopsIn) {
    ASSERT_EQ(MessageView::instance, view) << "reachable while hidden";
    view->popUp->transform().setLocalScale(0.0f);
    view->show("Connection lost \n Please check your Connection");
    EXPECT_EQ(view->message->text, "Connection lost \n Please check your Connection");
    EXPECT_TRUE(view->gameObject().activeSelf());
    EXPECT_EQ(playedSources(), (std::vector<std::string>{"popUp"}));
    // From 0 the pop-in reaches 0.8 at 0.125 s, overshoots to 1.2 at 0.25 s and settles at 1.0 at
    // 0.375 s.
    const auto scales = scalesAtSteps(3);
    EXPECT_NEAR(scales[0], 0.8f, 1e-4f);
    EXPECT_NEAR(scales[1], 1.2f, 1e-4f);
    EXPECT_NEAR(scales[2], 1.0f, 1e-4f);
}

TEST_F(MessageViewTest, TheCloseButtonPlaysTheButtonSoundPopsOutAndHides) {
    view->show("hello");
    engine_->advance(0.5);
    audio_->calls.clear();
    ASSERT_TRUE(engine_->eventSystem().click(
        view->closeButton->gameObject().path().empty() ? nullptr : &view->closeButton->gameObject()));
    EXPECT_EQ(playedSources(), (std::vector<std::string>{"buttonClick"}));
    // Starting at the overshoot size, closing passes 1.0 at 0.125 s and reaches 0 at 0.25 s.
    view->popUp->transform().setLocalScale(1.2f);
    const auto scales = scalesAtSteps(2);
    EXPECT_NEAR(scales[0], 1.0f, 1e-4f);
    EXPECT_NEAR(scales[1], 0.0f, 1e-4f);
    engine_->runFrames(1);
    EXPECT_FALSE(view->gameObject().activeSelf());
}

TEST_F(MessageViewTest, ShowingAgainWhileItClosesKeepsItOpenWithTheNewText) {
    view->show("first");
    engine_->advance(0.5);
    view->hide();
    // 0.1 s is less than the 0.25 s a close takes, so the second show() arrives mid-close. The 0.6
    // s after it outlasts both the rest of the close and the 0.375 s pop-in, so a close still
    // running would have hidden the panel by the time of the checks.
    engine_->advance(0.1);
    view->show("second");
    engine_->advance(0.6);
    EXPECT_TRUE(view->gameObject().activeSelf());
    EXPECT_EQ(view->message->text, "second");
    EXPECT_NEAR(scale(), 1.0f, 1e-4f);
}

} // namespace
