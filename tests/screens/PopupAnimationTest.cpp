// The shaded panels' open and close on a headless engine.
#include "ui/PopupAnimation.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Image.hpp"
#include "screens/ScreenFixture.hpp"

using ludo::engine::GameObject;
using ludo::engine::Image;
using ludo::testsupport::ScreenFixture;
using ludo::ui::PopupAnimation;

// Takes a panel made of a shade image and a child pop-up through opening, closing and reopening,
// and checks where the shade's alpha and the pop-up's scale end. SetUp builds the objects afresh,
// with the pop-up at scale 0, and the test moves the clock itself, so it can cut an animation off
// at a chosen moment.
class PopupAnimationTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        dialog = &engine_->createObject("Panel");
        shade = &dialog->addComponent<Image>();
        popUp = &dialog->createChild("popUp");
        popUp->transform().setLocalScale(0.0f);
        engine_->runFrames(1);
    }
    void close() { PopupAnimation::shrinkAway(popUp, *dialog, seconds, shade); }
    static constexpr double seconds = 0.3;
    static constexpr float alpha = 0.7f;
    GameObject* dialog = nullptr;
    Image* shade = nullptr;
    GameObject* popUp = nullptr;
};

TEST_F(PopupAnimationTest, OpensShadedClosesClearAndAReopeningWhileClosingWins) {
    PopupAnimation::growIn(shade, alpha, popUp, seconds);
    EXPECT_FLOAT_EQ(shade->color.a, 0.0f) << "the shade starts clear";
    engine_->advance(seconds);
    EXPECT_NEAR(shade->color.a, alpha, 1e-4f);
    EXPECT_NEAR(popUp->transform().localScale.x, 1.0f, 1e-4f);

    close();
    engine_->advance(seconds);
    engine_->runFrames(1);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_NEAR(shade->color.a, 0.0f, 1e-4f);

    // Opened again a third of the way into its close: neither the shrink nor the clearing finishes.
    dialog->setActive(true);
    PopupAnimation::growIn(shade, alpha, popUp, seconds);
    engine_->advance(seconds);
    close();
    // Stops 0.1 s into the 0.3 s close, while the shrink and the clearing are both still running.
    engine_->advance(seconds / 3);
    dialog->setActive(true);
    PopupAnimation::growIn(shade, alpha, popUp, seconds);
    // 0.6 s is well past the 0.2 s that the interrupted close had left, so a leftover shrink or
    // deactivation would show below.
    engine_->advance(seconds * 2);
    engine_->runFrames(1);
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_NEAR(shade->color.a, alpha, 1e-4f);
    EXPECT_NEAR(popUp->transform().localScale.x, 1.0f, 1e-4f);
}
