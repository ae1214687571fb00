// The carousel, the glint and the spin, driven on the virtual clock.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/resources/Sprite.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/HorizontalLayoutGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/VerticalLayoutGroup.hpp"
#include "screens/ScreenFixture.hpp"
#include "ui/Rotate.hpp"
#include "ui/ShineEffect.hpp"
#include "ui/SlideShowEffect.hpp"

namespace {

using ludo::engine::GameObject;
using ludo::engine::Image;
using ludo::engine::SpritePtr;
using ludo::testsupport::ScreenFixture;
using ludo::ui::Rotate;
using ludo::ui::ShineEffect;
using ludo::ui::SlideShowEffect;

// One sixtieth of a second. The tests use it as a margin, stopping a frame or two short of a
// deadline and then stepping across it.
constexpr double kFrame = 1.0 / 60.0;

// Only the name is filled in, because shown() tells pictures apart by name. Names within one
// carousel therefore have to differ.
SpritePtr sprite(const std::string& name) {
    auto s = std::make_shared<ludo::engine::Sprite>();
    s->name = name;
    return s;
}

// ---- Carousel

class SlideShowTest : public ScreenFixture {
protected:
    // OnClick belongs to the class and not to one carousel, so the listener can be added here,
    // before any carousel exists. The base SetUp runs first because the tests build on its engine.
    void SetUp() override {
        ScreenFixture::SetUp();
        heard_ = SlideShowEffect::OnClick.add([this](int i) { taps.push_back(i); });
    }
    // Makes a 600 by 300 banner and runs one frame, so the caller gets a carousel that has already
    // built its slots. The interval keeps its default, which the tests below count as three
    // seconds. A test that needs another interval, or auto-slide off from the start, has to build
    // its carousel by hand.
    SlideShowEffect& build(std::vector<std::string> names,
                           SlideShowEffect::SlideType type = SlideShowEffect::SlideType::BUTTON,
                           SlideShowEffect::Orientation o = SlideShowEffect::Orientation::HORIZONTAL) {
        GameObject& root = engine_->createObject("Banner");
        root.transform().sizeDelta = {600, 300};
        SlideShowEffect& s = root.addComponent<SlideShowEffect>();
        for (const auto& n : names)
            s.sprites.push_back(sprite(n));
        s.slideType = type;
        s.orientation = o;
        carousel = &s;
        // The viewer is built in this frame from the pictures, slot type and orientation, so all
        // of them have to be set above it.
        engine_->runFrames(1);
        return s;
    }
    // Looks Context up afresh on each call and gives null when the carousel has none, as with an
    // empty picture list. The carousel pointer must be set first.
    GameObject* slot(std::size_t i) const {
        GameObject* ctx = carousel->gameObject().find("Context");
        return ctx ? ctx->child(i) : nullptr;
    }
    // Gives a marker text instead of following a null pointer, so a missing slot or picture fails
    // as a readable mismatch and does not crash the run.
    std::string shown(std::size_t i) const {
        GameObject* o = slot(i);
        if (!o) return "<no slot>";
        auto* img = o->getComponent<Image>();
        return img && img->sprite ? img->sprite->name : "<none>";
    }

    // Set by build(), or by a test that makes its own carousel. slot() and shown() read through it
    // without a check.
    SlideShowEffect* carousel = nullptr;
    // Picture indexes in the order they were reported. Tests that tap repeatedly clear it before
    // each round.
    std::vector<int> taps;
    // Declared after taps, so it is destroyed before the vector its listener writes to.
    ludo::engine::Subscription heard_;
};

// Pins down the object tree that the first frame leaves behind, names included, since slot() finds
// its way by the name Context and by child order.
TEST_F(SlideShowTest, StartBuildsTheViewerWithTwoSlotsAndTheNextPictureLoaded) {
    SlideShowEffect& s = build({"A", "B", "C"});
    GameObject& self = s.gameObject();
    GameObject* ctx = self.find("Context");
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->transform().sizeDelta, (ludo::engine::Vec2{600, 300}));
    EXPECT_EQ(ctx->transform().localScale, (ludo::engine::Vec3{1, 1, 1}));
    auto* scroll = self.getComponent<ludo::engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->content(), ctx);
    EXPECT_TRUE(scroll->horizontal);
    EXPECT_FALSE(scroll->vertical);
    auto* row = ctx->getComponent<ludo::engine::HorizontalLayoutGroup>();
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->childControlWidth);
    EXPECT_FALSE(row->childControlHeight);
    GameObject* bar = self.find("HScrollbar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(scroll->horizontalScrollbar(), bar->getComponent<ludo::engine::Scrollbar>());
    EXPECT_EQ(scroll->horizontalScrollbar()->direction(), ludo::engine::ScrollbarDirection::LeftToRight);
    EXPECT_FLOAT_EQ(scroll->horizontalScrollbar()->value(), 0.0f);

    ASSERT_EQ(ctx->childCount(), 2u);
    EXPECT_EQ(ctx->child(0)->name(), "Image1");
    EXPECT_EQ(ctx->child(1)->name(), "Image2");
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(ctx->child(i)->transform().sizeDelta, (ludo::engine::Vec2{600, 300}));
        EXPECT_TRUE(ctx->child(i)->getComponent<Image>()->preserveAspect);
        EXPECT_NE(ctx->child(i)->getComponent<ludo::engine::Button>(), nullptr);
    }
    EXPECT_EQ(s.img1, ctx->child(0)->getComponent<Image>());
    EXPECT_EQ(s.img2, ctx->child(1)->getComponent<Image>());
    EXPECT_EQ(shown(0), "A");
    EXPECT_EQ(shown(1), "B");
    // cIndex is the index of the picture waiting in the second slot, not of the one on show: A (0)
    // is visible, B (1) is next.
    EXPECT_EQ(s.cIndex, 1);
}

// Each row runs long enough to pass the end of its list, so the wrap is covered: with A, B, C the
// six steps show B, C, A, B, C, A. The carousels are made by hand because build() takes no
// interval and already runs the first frame.
TEST_F(SlideShowTest, StepsEveryIntervalOfRealTimeAndWrapsAround) {
    struct Case {
        int interval;
        std::vector<std::string> pictures;
        std::vector<std::string> firstSlot; ///< just after each step
    };
    const std::vector<Case> cases = {
        {3, {"A", "B", "C"}, {"B", "C", "A", "B", "C", "A"}},
        {1, {"A", "B"}, {"B", "A", "B", "A"}},
        {2, {"A", "B", "C", "D"}, {"B", "C", "D", "A", "B"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        GameObject& root = engine_->createObject("Banner" + std::to_string(i));
        SlideShowEffect& s = root.addComponent<SlideShowEffect>();
        for (const auto& n : cases[i].pictures)
            s.sprites.push_back(sprite(n));
        s.slideInterval = cases[i].interval;
        carousel = &s;
        // Game time stands still; the carousel keeps to real time.
        engine_->time().timeScale = 0;
        engine_->runFrames(1);
        for (const auto& expected : cases[i].firstSlot) {
            const std::string before = shown(0);
            // The two advances add up to exactly one interval, for example 2.967 and 0.033 seconds
            // for an interval of 3. The check therefore stays at the same distance from each step
            // and does not drift over the row.
            engine_->advance(cases[i].interval - 2 * kFrame);
            EXPECT_EQ(shown(0), before) << "too early";
            engine_->advance(2 * kFrame);
            EXPECT_EQ(shown(0), expected);
            const int n = static_cast<int>(cases[i].pictures.size());
            // The second slot must hold the picture after the one shown, wrapping at the end. With
            // A, B, C and C on show, the position is 2, and (2 + 1) % 3 gives 0, so slot 1 holds A
            // and cIndex is 0.
            const int upcoming = (std::find(cases[i].pictures.begin(), cases[i].pictures.end(), expected) -
                                  cases[i].pictures.begin() + 1) %
                                 n;
            EXPECT_EQ(shown(1), cases[i].pictures[static_cast<std::size_t>(upcoming)]);
            EXPECT_EQ(s.cIndex, upcoming);
        }
        // From here until the next pass sets it again, carousel points at a destroyed component,
        // so shown() must not be called in between.
        root.destroy();
        engine_->time().timeScale = 1;
        engine_->runFrames(1);
    }
}

// The reported index is that of the visible picture, although cIndex already names the next one:
// before the first step cIndex is 1 and a tap reports 0. Seven rounds over three pictures take the
// report through two wraps.
TEST_F(SlideShowTest, ATapReportsThePictureShown) {
    build({"A", "B", "C"});
    const std::vector<int> expected = {0, 1, 2, 0, 1, 2, 0};
    for (std::size_t step = 0; step < expected.size(); ++step) {
        SCOPED_TRACE(step);
        taps.clear();
        ASSERT_TRUE(engine_->eventSystem().click(slot(0)));
        ASSERT_TRUE(engine_->eventSystem().click(slot(1))) << "either slot reports the picture shown";
        EXPECT_EQ(taps, (std::vector<int>{expected[step], expected[step]}));
        engine_->advance(3.0);
    }
}

// With a single picture the next index wraps straight back, (0 + 1) % 1 = 0, so both slots hold
// the same picture and stepping changes nothing that can be seen.
TEST_F(SlideShowTest, OnePictureShowsInBothSlotsAndTapsReportZero) {
    build({"Only"});
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(shown(0), "Only");
        EXPECT_EQ(shown(1), "Only");
        EXPECT_EQ(carousel->cIndex, 0);
        taps.clear();
        ASSERT_TRUE(engine_->eventSystem().click(slot(0)));
        EXPECT_EQ(taps, (std::vector<int>{0}));
        engine_->advance(3.0);
    }
}

// An empty list is a valid state: no child and no scroll view are added. buttonClick() is called
// directly because there is no slot to tap, and seven seconds cover more than two default
// intervals, in which cIndex must not move.
TEST_F(SlideShowTest, NoPicturesBuildsNothingAndTapsReportNothing) {
    SlideShowEffect& s = build({});
    EXPECT_EQ(s.gameObject().find("Context"), nullptr);
    EXPECT_EQ(s.gameObject().getComponent<ludo::engine::ScrollRect>(), nullptr);
    EXPECT_EQ(s.gameObject().childCount(), 0u);
    EXPECT_EQ(s.img1, nullptr);
    s.buttonClick();
    engine_->advance(7.0);
    EXPECT_TRUE(taps.empty());
    EXPECT_EQ(s.cIndex, 0);
}

TEST_F(SlideShowTest, WithoutAutoSlideItStaysOnTheFirstPicture) {
    GameObject& root = engine_->createObject("Banner");
    SlideShowEffect& s = root.addComponent<SlideShowEffect>();
    s.sprites = {sprite("A"), sprite("B")};
    // Has to be off before the first frame, which is why build() is not used here.
    s.isAutoSlide = false;
    carousel = &s;
    engine_->runFrames(1);
    engine_->advance(10.0);
    EXPECT_EQ(shown(0), "A");
    EXPECT_EQ(shown(1), "B");
    s.isAutoSlide = true;
    // Waits of three seconds end at about 3, 6, 9 and 12, so the stretch from 10 to 13 seconds
    // holds a single step, from A to B.
    engine_->advance(3.0);
    EXPECT_EQ(shown(0), "B") << "the routine kept running and steps once allowed";
}

// Without a Button on the slot a click is refused through the ok flag of its result, and the
// class-wide event stays silent.
TEST_F(SlideShowTest, PictureOnlySlotsAreNoButtons) {
    build({"A", "B"}, SlideShowEffect::SlideType::IMAGE);
    EXPECT_EQ(slot(0)->getComponent<ludo::engine::Button>(), nullptr);
    EXPECT_EQ(slot(1)->getComponent<ludo::engine::Button>(), nullptr);
    EXPECT_FALSE(engine_->eventSystem().click(slot(0)).ok);
    EXPECT_TRUE(taps.empty());
}

// The layout group sits on the carousel object itself here, while the horizontal form puts it on
// Context. Stepping has to work the same without a scrollbar.
TEST_F(SlideShowTest, VerticalPutsTheLayoutOnTheCarouselAndHasNoScrollbar) {
    SlideShowEffect& s =
        build({"A", "B"}, SlideShowEffect::SlideType::BUTTON, SlideShowEffect::Orientation::VERTICAL);
    EXPECT_NE(s.gameObject().getComponent<ludo::engine::VerticalLayoutGroup>(), nullptr);
    EXPECT_EQ(s.gameObject().find("HScrollbar"), nullptr);
    EXPECT_EQ(s.gameObject().find("Context")->getComponent<ludo::engine::HorizontalLayoutGroup>(), nullptr);
    engine_->advance(3.0);
    EXPECT_EQ(shown(0), "B");
}

TEST_F(SlideShowTest, HiddenAndShownAgainItKeepsStepping) {
    build({"A", "B", "C"});
    engine_->advance(3.0);
    ASSERT_EQ(shown(0), "B");
    carousel->gameObject().setActive(false);
    // Five seconds is longer than an interval, so a wait that kept running while hidden would show
    // up as a step to C.
    engine_->advance(5.0);
    EXPECT_EQ(shown(0), "B") << "a hidden carousel does not step";
    carousel->gameObject().setActive(true);
    // The wait starts afresh when the carousel is shown again: one frame short of three full
    // seconds it still shows B, and a frame past them it shows C.
    engine_->advance(3.0 - kFrame);
    EXPECT_EQ(shown(0), "B");
    engine_->advance(2 * kFrame);
    EXPECT_EQ(shown(0), "C");
}

// ---- Glint

class ShineTest : public ScreenFixture {
protected:
    // Runs no frame, so the caller decides when the first pause begins. Equal bounds give a pause
    // of known length, and the fixed seed makes random pauses the same on every run. A second call
    // replaces glint and effect.
    ShineEffect& build(float offset, float speed, float minDelay, float maxDelay) {
        GameObject& root = engine_->createObject("PlayButton");
        glint = &root.createChild("shine");
        // Placed at the start by hand, so that the checks made during the first pause already find
        // it at minus offset.
        glint->transform().localPosition.x = -offset;
        ShineEffect& s = root.addComponent<ShineEffect>();
        s.shine = glint;
        s.offset = offset;
        s.speed = speed;
        s.MinDelay = minDelay;
        s.maxDelay = maxDelay;
        s.seedRandom(7);
        effect = &s;
        return s;
    }
    float x() const { return glint->transform().localPosition.x; }

    GameObject* glint = nullptr;
    ShineEffect* effect = nullptr;
};

// Here speed is the duration of a sweep in seconds, not a rate. The glint covers twice the offset
// in that time, so a larger speed makes it slower.
TEST_F(ShineTest, EachSweepWaitsThenMovesLinearlyToOffsetAndStartsAgainFromMinusOffset) {
    struct Case {
        float offset, speed, delay;
    };
    const std::vector<Case> cases = {{300, 0.5f, 1.0f}, {150, 2.0f, 0.25f}, {500, 1.0f, 3.0f}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case c = cases[i];
        build(c.offset, c.speed, c.delay, c.delay);
        // One frame of travel: the tween counts from the frame after it was made.
        const float tol = 2.0f * c.offset / c.speed * static_cast<float>(kFrame) + 0.01f;
        for (int sweep = 0; sweep < 3; ++sweep) {
            SCOPED_TRACE(sweep);
            engine_->advance(c.delay - 2 * kFrame);
            EXPECT_FLOAT_EQ(x(), -c.offset) << "still waiting";
            engine_->advance(2 * kFrame + c.speed / 4);
            // A quarter of the duration is a quarter of the path. For offset 300 and speed 0.5,
            // 0.125 seconds take the glint from -300 to -150, within the 20 units it covers in one
            // frame (600 / 0.5 / 60).
            EXPECT_NEAR(x(), -c.offset / 2, tol);
            engine_->advance(c.speed / 4);
            EXPECT_NEAR(x(), 0.0f, tol);
            engine_->advance(c.speed / 4);
            EXPECT_NEAR(x(), c.offset / 2, tol);
            // The advances of one pass sum to delay plus speed plus one frame. The extra frame
            // matches the late start of the tween, so the three sweeps stay in step with the
            // checks. The position is exact again because the glint rests there through the next
            // pause.
            engine_->advance(c.speed / 4 + kFrame);
            EXPECT_FLOAT_EQ(x(), -c.offset) << "back at the start once the sweep ended";
        }
        // Destroys the whole button with its effect. glint and effect are stale until the next
        // build().
        glint->parent()->destroy();
        engine_->runFrames(1);
    }
}

TEST_F(ShineTest, PausesAreRandomWithinTheBounds) {
    ShineEffect& s = build(200, 0.5f, 1.0f, 2.0f);
    // The effect starts its first cycle in this frame, so currentDelay() is read only after it.
    engine_->runFrames(1);
    std::vector<double> delays;
    for (int sweep = 0; sweep < 6; ++sweep) {
        SCOPED_TRACE(sweep);
        const double d = s.currentDelay();
        EXPECT_GE(d, 1.0);
        EXPECT_LE(d, 2.0);
        delays.push_back(d);
        // Each cycle counts from the frame in which the last sweep ended (or the first frame).
        engine_->advance(d - 2 * kFrame);
        EXPECT_FLOAT_EQ(x(), -200.0f) << "waits its own pause";
        engine_->advance(2 * kFrame + 0.25);
        // The glint covers 400 units in half a second, about 13 per frame, so the tolerance of 30
        // allows a little over two frames.
        EXPECT_NEAR(x(), 0.0f, 30.0f) << "halfway after a quarter second";
        engine_->advance(0.25 - 3 * kFrame);
        // About 0.45 of the 0.5 seconds are spent, which puts the glint near 160 on its way to
        // 200.
        EXPECT_GT(x(), 150.0f);
        // Frame by frame to the end of the sweep, which starts the next cycle.
        int frames = 0;
        // The exact comparison works because the glint is put back at precisely minus offset and
        // does not merely pass near it. The limit of six keeps a sweep that never ends from
        // hanging the test.
        while (x() != -200.0f && frames < 6) {
            engine_->runFrames(1);
            ++frames;
        }
        EXPECT_FLOAT_EQ(x(), -200.0f) << "back at the start within a few frames of the sweep's end";
    }
    // Finds the first two neighbours that differ, so it reaches the end only if all six pauses are
    // equal.
    EXPECT_NE(std::adjacent_find(delays.begin(), delays.end(), std::not_equal_to<>()), delays.end())
        << "the pauses vary";
}

TEST_F(ShineTest, DestroyingTheEffectEndsTheSweeps) {
    ShineEffect& s = build(200, 0.5f, 0.5f, 0.5f);
    engine_->advance(0.75);
    const float mid = x();
    // Shows that a sweep is really under way: half a second of pause and about half of the sweep
    // have passed.
    EXPECT_GT(mid, -200.0f);
    // Detached first, so that the glint outlives the button and its position can still be read.
    glint->setParent(nullptr);
    s.gameObject().destroy();
    engine_->runFrames(1);
    // Read after the frame that follows the destruction, so only movement later than that counts
    // as a failure.
    const float stopped = x();
    engine_->advance(5.0);
    EXPECT_FLOAT_EQ(x(), stopped);
}

// ---- Spin

class RotateTest : public ScreenFixture {};

// The expected angle is 100 times the sum of the frame times times the time scale, kept within one
// turn. One second at scale 0.5 gives 50 degrees, and frames of 0.1, 0.25 and 0.05 give 10 + 25 +
// 5 = 40.
TEST_F(RotateTest, AddsOneHundredDegreesPerSecondOfFrameTimeToY) {
    struct Case {
        double timeScale;
        std::vector<double> frames;
        float y;
    };
    const std::vector<Case> cases = {
        {1.0, {0.5}, 50.0f},         {1.0, {0.1, 0.25, 0.05}, 40.0f},
        {0.5, {1.0}, 50.0f},         {0.0, {2.0}, 0.0f},
        {2.0, {0.25, 0.25}, 100.0f}, {1.0, {4.0}, 40.0f}, // 400 degrees is one turn and 40
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        GameObject& o = engine_->createObject("Coin" + std::to_string(i));
        // A starting tilt that is not zero, so the test can tell whether the spin about y disturbs
        // the z angle.
        o.transform().localRotation = 30.0f;
        Rotate& r = o.addComponent<Rotate>();
        engine_->time().timeScale = cases[i].timeScale;
        for (double f : cases[i].frames) {
            // Steps of up to 0.2 seconds go in as one frame of exactly that length, which makes
            // the frames uneven. Longer ones are left to advance().
            if (f > 0.2)
                engine_->advance(f);
            else
                engine_->frame(f);
        }
        EXPECT_NEAR(r.angle.y, cases[i].y, 1e-3f);
        EXPECT_FLOAT_EQ(r.angle.x, 0.0f);
        EXPECT_FLOAT_EQ(r.angle.z, 30.0f);
        EXPECT_FLOAT_EQ(o.transform().localRotation, 30.0f) << "the screen-plane angle stays";
        o.destroy();
        engine_->time().timeScale = 1.0;
        engine_->runFrames(1);
    }
}

// The width is the original width times the cosine of the y angle. The steps add up to 60, 90, 180
// and 360 degrees, so a width of 2 becomes 1, 0, -2 and 2 again. The original width has to be
// remembered: scaling the current one each frame would leave it at 0 after edge-on.
TEST_F(RotateTest, TheYAngleShowsAsTheWidthTurningThroughEdgeOnAndMirrored) {
    GameObject& o = engine_->createObject("Coin");
    o.transform().localScale = {2.0f, 1.5f, 1.0f};
    Rotate& r = o.addComponent<Rotate>();
    struct Step {
        double seconds;
        float scaleX;
    };
    const std::vector<Step> steps = {{0.6, 1.0f}, {0.3, 0.0f}, {0.9, -2.0f}, {1.8, 2.0f}};
    for (const auto& s : steps) {
        engine_->advance(s.seconds);
        // Placed after the advance, so a failure prints the angle that was reached.
        SCOPED_TRACE(r.angle.y);
        EXPECT_NEAR(o.transform().localScale.x, s.scaleX, 1e-3f);
        EXPECT_FLOAT_EQ(o.transform().localScale.y, 1.5f);
    }
}

} // namespace
