/*
 * Checks the easing curves, single tweens, sequences, killing and the slower decorative rate by
 * stepping an engine frame by frame and looking at the animated values. A tween made between
 * frames first advances in the next frame, so a duration in seconds times sixty, rounded up, gives
 * the frame in which it must end. Callbacks write "what@frame" into a journal, which lets one
 * comparison prove which callbacks ran, when, and in what order. Values on the way are compared
 * with a tolerance, but end values must be exact. Chained setters act on the tween just made and
 * therefore come before the first frame is run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Routine.hpp"
#include "engine/tween/Ease.hpp"
#include "engine/tween/Sequence.hpp"
#include "engine/tween/TweenEngine.hpp"
#include "engine/tween/Tweens.hpp"

using namespace ludo::engine;

namespace {

// A stand-in widget: a Tracked component with a colour and a fill, as images have.
class Swatch : public Component {
public:
    // Starts opaque, so the fade tests have an alpha of 1 to leave from.
    Color color = Color::white();
    float fill = 0;
};

// Each test gets a fresh engine with one object in it. The engine is declared first because the
// panel and its transform are references into it, and members are built in the order of their
// declaration.
struct TweenTest : ::testing::Test {
    Engine engine; // 1/60 s frames
    GameObject& panel = engine.createObject("Panel");
    Transform& tr = panel.transform();
    std::vector<std::string> journal;

    std::uint64_t frame() const { return engine.time().frameCount; }
    void frames(int n) { engine.runFrames(n); }
    /// Records "what@frame".
    TweenHandle::Callback note(std::string what) {
        // The text is copied into the callback, but the frame number is read when the callback
        // fires. The callback also holds the fixture, so it must not outlive the test.
        return [this, what] { journal.push_back(what + "@" + std::to_string(frame())); };
    }
};

// --- Easing -----------------------------------------------------------------------------------------

constexpr Ease kAllEases[] = {Ease::Linear,    Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,
                              Ease::InCubic,   Ease::OutCubic,  Ease::InOutCubic, Ease::InSine,
                              Ease::OutSine,   Ease::InOutSine, Ease::InBack,     Ease::OutBack,
                              Ease::InOutBack, Ease::InElastic, Ease::OutElastic, Ease::InOutElastic,
                              Ease::InBounce,  Ease::OutBounce, Ease::InOutBounce};

// The ends are compared exactly, also for the sine and elastic curves whose formulas could leave a
// rounding error there. Tweens depend on this to land on their end value. Times outside 0 to 1
// give the nearer end.
TEST(EaseTest, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    for (Ease e : kAllEases) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_EQ(applyEase(e, 0.0), 0.0);
        EXPECT_EQ(applyEase(e, 1.0), 1.0);
        EXPECT_EQ(applyEase(e, -0.5), 0.0); // clamped
        EXPECT_EQ(applyEase(e, 1.5), 1.0);
    }
}

// Most values can be worked out by hand. InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and InSine
// at the middle is one minus the cosine of 45 degrees. InBack is below zero at the middle because
// it first pulls back, and OutBounce touches 1 for the first time at 1 / 2.75.
TEST(EaseTest, KnownValuesOfTheStandardCurves) {
    struct Case {
        Ease ease;
        double t, expected;
    };
    const double s = std::sqrt(0.5);
    const Case cases[] = {
        {Ease::Linear, 0.3, 0.3},        {Ease::InQuad, 0.5, 0.25},        {Ease::OutQuad, 0.5, 0.75},
        {Ease::InOutQuad, 0.25, 0.125},  {Ease::InOutQuad, 0.75, 0.875},   {Ease::InCubic, 0.5, 0.125},
        {Ease::OutCubic, 0.5, 0.875},    {Ease::InOutCubic, 0.25, 0.0625}, {Ease::InSine, 0.5, 1 - s},
        {Ease::OutSine, 0.5, s},         {Ease::InOutSine, 0.5, 0.5},      {Ease::InOutBack, 0.5, 0.5},
        {Ease::InBack, 0.5, -0.0876975}, {Ease::OutBack, 0.5, 1.0876975},  {Ease::OutBounce, 1 / 2.75, 1.0},
        {Ease::InOutElastic, 0.5, 0.5},  {Ease::InOutBounce, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(applyEase(c.ease, c.t), c.expected, 1e-6);
    }
}

TEST(EaseTest, InCurvesMirrorOutCurvesAndOvershootWhereTheyShould) {
    const std::pair<Ease, Ease> pairs[] = {
        {Ease::InQuad, Ease::OutQuad},       {Ease::InCubic, Ease::OutCubic},
        {Ease::InSine, Ease::OutSine},       {Ease::InBack, Ease::OutBack},
        {Ease::InElastic, Ease::OutElastic}, {Ease::InBounce, Ease::OutBounce}};
    for (auto [in, out] : pairs) {
        for (double t = 0.05; t < 1; t += 0.05)
            EXPECT_NEAR(applyEase(in, t), 1 - applyEase(out, 1 - t), 1e-9)
                << static_cast<int>(in) << " at " << t;
    }
    // The back and elastic curves must pass 1 clearly on the way, by more than 0.05. A bounce
    // comes back from the end and may never go beyond it, apart from rounding.
    double maxBack = 0, maxElastic = 0;
    for (double t = 0.01; t < 1; t += 0.01) {
        maxBack = std::max(maxBack, applyEase(Ease::OutBack, t));
        maxElastic = std::max(maxElastic, applyEase(Ease::OutElastic, t));
        EXPECT_LE(applyEase(Ease::OutBounce, t), 1.0 + 1e-12);
    }
    EXPECT_GT(maxBack, 1.05);
    EXPECT_GT(maxElastic, 1.05);
}

// --- Single tweens ----------------------------------------------------------------------------------

TEST_F(TweenTest, DefaultEaseIsOutQuadAndTimeCountsFromTheNextFrame) {
    tr.localPosition = {0, 0, 0};
    // No ease is set. Half way the default gives 1 - 0.5 * 0.5 = 0.75, so x is 75 at frame 30. A
    // linear default would give 50.
    Tweens::localMoveX(tr, 100.0f, 1.0).onComplete(note("done"));
    frames(30); // half way: out-quad gives 0.75
    EXPECT_NEAR(tr.localPosition.x, 75.0f, 1e-3);
    // Frame 59 is the last one before the end, where neither the end value nor the callback may
    // have come yet.
    frames(29);
    EXPECT_LT(tr.localPosition.x, 100.0f);
    EXPECT_TRUE(journal.empty());
    frames(1);
    EXPECT_EQ(tr.localPosition.x, 100.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"done@60"}));
}

TEST_F(TweenTest, EndsOnTheExactEndValueInTheFrameItsTimeIsReached) {
    // 1/60 s steps do not add up to these durations exactly in binary; each must still end in its frame.
    struct Case {
        double duration;
        int endFrame;
    };
    // 0.125 s is seven and a half frames and so ends in the eighth, while 1.7 s is exactly 102
    // frames. A duration of zero does not end inside the call that makes the tween but in the next
    // frame.
    const Case cases[] = {{0.125, 8}, {0.25, 15}, {0.3, 18}, {0.5, 30}, {1.7, 102}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        tr.localScale = {0.3f, 0.3f, 0.3f};
        const auto start = frame();
        int endedAt = -1;
        Tweens::scale(tr, 1.2f, c.duration).onComplete([&] { endedAt = static_cast<int>(frame() - start); });
        // Stops one frame short of the end, so a tween that finishes too early is caught as well
        // as one that is late.
        for (int i = 0; i < c.endFrame - 1; ++i) {
            frames(1);
            EXPECT_EQ(endedAt, -1);
            if (c.duration > 0) {
                EXPECT_NE(tr.localScale.x, 1.2f);
            }
        }
        frames(1);
        EXPECT_EQ(endedAt, c.endFrame);
        EXPECT_EQ(tr.localScale, (Vec3{1.2f, 1.2f, 1.2f}));
    }
}

// Both are started in the same start() with the same half second: thirty frames on from frame 4 is
// frame 34. The journal also fixes the order within that frame: the waiting routine goes on first,
// then the tween completes.
TEST_F(TweenTest, StartsTogetherAndEndsInTheSameFrameAsARoutineWait) {
    struct Starter : Component {
        // Filled in after addComponent() returns. That is early enough because start() does not
        // run until the next frame.
        TweenTest* test = nullptr;
        Routine waitHalf() {
            co_await waitSeconds(0.5);
            test->journal.push_back("wait@" + std::to_string(test->frame()));
        }
        void start() override {
            Tweens::scale(transform(), 2.0f, 0.5).onComplete(test->note("tween"));
            startRoutine(waitHalf());
        }
    };
    frames(3);
    panel.addComponent<Starter>().test = this; // starts in frame 4's update
    frames(40);
    EXPECT_EQ(journal, (std::vector<std::string>{"wait@34", "tween@34"}));
}

// A yoyo cycle runs back the way it came, so frame 60 is half way back at 40 and frame 75 is at 10
// again. A restarting loop stands on the last value only at the very end: frame 44 gives 10 + 60 *
// 29 / 30 = 68, and frame 45 is already the start of the next cycle at 10.
TEST_F(TweenTest, DelayThenLoopsAtChosenFrames) {
    struct Case {
        LoopType type;
        int frame;
        float x;
    };
    // 10 -> 70 over 0.5 s (30 frames), linear, after a 0.25 s delay (15 frames), three cycles.
    const Case cases[] = {
        {LoopType::Yoyo, 10, 10},    {LoopType::Yoyo, 15, 10},     {LoopType::Yoyo, 30, 40},
        {LoopType::Yoyo, 45, 70},    {LoopType::Yoyo, 60, 40},     {LoopType::Yoyo, 75, 10},
        {LoopType::Yoyo, 90, 40},    {LoopType::Yoyo, 105, 70},    {LoopType::Yoyo, 130, 70},
        {LoopType::Restart, 30, 40}, {LoopType::Restart, 44, 68},  {LoopType::Restart, 45, 10},
        {LoopType::Restart, 60, 40}, {LoopType::Restart, 105, 70},
    };
    for (LoopType type : {LoopType::Yoyo, LoopType::Restart}) {
        SCOPED_TRACE(type == LoopType::Yoyo ? "yoyo" : "restart");
        GameObject& o = engine.createObject("Mover");
        o.transform().localPosition.x = 10;
        const auto start = frame();
        std::vector<std::string> events;
        // The inner callback must copy the text pointer, because the parameter is gone once this
        // helper returns. The start frame and the event list are held by reference and live until
        // the end of the loop pass.
        auto at = [&](const char* what) {
            return [&, what] { events.push_back(what + std::to_string(frame() - start)); };
        };
        Tweens::localMoveX(o.transform(), 70.0f, 0.5)
            .setEase(Ease::Linear)
            .setDelay(0.25)
            .setLoops(3, type)
            .onStart(at("start@"))
            .onStepComplete(at("step@"))
            .onComplete(at("done@"));
        int now = 0;
        for (const auto& c : cases) {
            if (c.type != type) continue;
            // The frames in the table count from the start of the tween and rise within each loop
            // type, so the difference from the last one is what remains to be run.
            frames(c.frame - now);
            now = c.frame;
            EXPECT_NEAR(o.transform().localPosition.x, c.x, 1e-3) << "frame " << c.frame;
        }
        // The start is reported when the delay is over, not when the tween is made. The last cycle
        // reports its own end before the end of the whole tween.
        EXPECT_EQ(events,
                  (std::vector<std::string>{"start@15", "step@45", "step@75", "step@105", "done@105"}));
    }
}

TEST_F(TweenTest, EndlessLoopsRunUntilKilled) {
    auto h = Tweens::localRotate(tr, 90.0f, 0.25).setEase(Ease::Linear).setLoops(-1, LoopType::Yoyo);
    frames(15 * 41); // 41 cycles: an odd count ends on the far side
    EXPECT_TRUE(h.isActive());
    EXPECT_NEAR(tr.localRotation, 90.0f, 1e-3);
    // Stops in the middle of a swing. A plain kill must leave the value there and not move it to
    // either end.
    frames(7);
    h.kill();
    const float held = tr.localRotation;
    frames(20);
    EXPECT_FALSE(h.isActive());
    EXPECT_EQ(tr.localRotation, held);

    // Completing an endless tween finishes the cycle under way: here the second, running backwards.
    Tweens::localMoveX(tr, 10.0f, 0.25).setLoops(-1, LoopType::Yoyo).onComplete(note("done"));
    // Fifteen frames finish the first cycle and five go into the second, which runs from 10 back
    // to 0. Completing it therefore lands on the start value.
    frames(20);
    Tweens::kill(tr, KillMode::Complete);
    EXPECT_EQ(tr.localPosition.x, 0.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"done@" + std::to_string(frame())}));
}

TEST_F(TweenTest, RealTimeTweenIgnoresEngineAndTweenTimeScales) {
    // The two factors multiply for game time, giving an eighth of real speed. The half-second game
    // tween needs four real seconds, which is 240 frames, while the unscaled one still ends at
    // frame 30.
    engine.time().timeScale = 0.5;
    engine.tweens().timeScale = 0.25;
    GameObject& other = engine.createObject("Other");
    int realEnd = 0, gameEnd = 0;
    Tweens::localMoveX(tr, 10.0f, 0.5).setEase(Ease::Linear).setUpdate(TweenTime::Unscaled).onComplete([&] {
        realEnd = static_cast<int>(frame());
    });
    Tweens::localMoveX(other.transform(), 10.0f, 0.5).setEase(Ease::Linear).onComplete([&] {
        gameEnd = static_cast<int>(frame());
    });
    GameObject& third = engine.createObject("Third");
    int seqEnd = 0;
    Sequence s = Tweens::sequence();
    s.append(Tweens::scale(third.transform(), 2.0f, 0.25))
        .append(Tweens::scale(third.transform(), 3.0f, 0.25));
    // Set on the sequence alone, yet its two children of 0.25 s each follow real time as well and
    // end together with it at frame 30.
    s.setUpdate(TweenTime::Unscaled).onComplete([&] { seqEnd = static_cast<int>(frame()); });
    frames(30);
    EXPECT_EQ(realEnd, 30);
    EXPECT_EQ(seqEnd, 30);
    EXPECT_EQ(third.transform().localScale.x, 3.0f);
    EXPECT_EQ(tr.localPosition.x, 10.0f);
    // Game time moves at 0.5 * 0.25 of real time: 1/8 of the way after half a second.
    EXPECT_NEAR(other.transform().localPosition.x, 1.25f, 1e-4);
    // Brings the count to 239, one frame before the slowed tween may end.
    frames(209);
    EXPECT_EQ(gameEnd, 0);
    frames(1);
    EXPECT_EQ(gameEnd, 240);
    EXPECT_EQ(other.transform().localPosition.x, 10.0f);
}

// With a time scale of zero, game tweens do not advance at all and do not even jump to their end.
// The unscaled one finishes its fifteen frames as usual.
TEST_F(TweenTest, PausedGameTimeHoldsGameTweensButNotRealTimeOnes) {
    engine.time().timeScale = 0;
    GameObject& other = engine.createObject("Other");
    Tweens::scale(tr, 2.0f, 0.25).setUpdate(TweenTime::Unscaled);
    Tweens::scale(other.transform(), 2.0f, 0.25);
    frames(15);
    EXPECT_EQ(tr.localScale.x, 2.0f);
    EXPECT_EQ(other.transform().localScale.x, 1.0f);
}

TEST_F(TweenTest, PunchSwingsAndReturnsExactlyToTheStart) {
    // The lobby's video button: 0.2 on each axis over 2 s, 3 vibrations, elasticity 0.5.
    for (float elasticity : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(elasticity);
        tr.localScale = {1, 1, 1};
        int doneAt = 0;
        const auto start = frame();
        Tweens::punchScale(tr, {0.2f, 0.2f, 0.2f}, 2.0, 3, elasticity).onComplete([&] {
            doneAt = static_cast<int>(frame() - start);
        });
        // Both begin at the rest value, so they collect how far the scale swings to either side of
        // it.
        float lo = 1, hi = 1;
        for (int i = 0; i < 119; ++i) {
            frames(1);
            lo = std::min(lo, tr.localScale.x);
            hi = std::max(hi, tr.localScale.x);
            EXPECT_EQ(tr.localScale.x, tr.localScale.y);
        }
        EXPECT_GT(hi, 1.1f); // the first swing reaches most of the punch
        EXPECT_LE(hi, 1.2f);
        // Elasticity limits the swing to the far side. At 0.5 the scale may fall to 0.9 but no
        // lower, and at 0 it never drops below the start. The small extra amount is for float
        // rounding.
        EXPECT_GE(lo, 1.0f - 0.2f * elasticity - 1e-5f);
        if (elasticity > 0) {
            EXPECT_LT(lo, 1.0f - 0.05f * elasticity); // it swings back past the start
        }
        EXPECT_EQ(doneAt, 0);
        // Frame 120 is the end of the two seconds. The scale must then be exactly the start value,
        // or repeated punches would slowly change the size of the object.
        frames(1);
        EXPECT_EQ(doneAt, 120);
        EXPECT_EQ(tr.localScale, (Vec3{1, 1, 1}));
    }
}

// These builders know nothing about the widget: the getter supplies the start value and the setter
// receives each new one. The component passed first is the target, and it is what ties the tween
// to an object's lifetime.
TEST_F(TweenTest, GenericBuildersDriveWidgetColourAlphaAndFill) {
    auto& sw = panel.addComponent<Swatch>();
    sw.color = Color{0, 0, 0, 0};
    Tweens::fade(
        sw, [&] { return sw.color; }, [&](Color c) { sw.color = c; }, 0.7f, 0.3)
        .setEase(Ease::Linear);
    Tweens::fill(
        sw, [&] { return sw.fill; }, [&](float f) { sw.fill = f; }, 1.0f, 0.5)
        .setEase(Ease::Linear);
    // Nine frames are 0.15 s. That is half of the fade, so alpha is 0.35, and three tenths of the
    // fill.
    frames(9);
    EXPECT_NEAR(sw.color.a, 0.35f, 1e-5);
    EXPECT_EQ(sw.color.r, 0.0f); // fade leaves the other channels
    EXPECT_NEAR(sw.fill, 0.3f, 1e-5);
    frames(9);
    EXPECT_EQ(sw.color, (Color{0, 0, 0, 0.7f}));
    // Started only after the fade has ended at frame 18, so the two do not both write the colour.
    // The fill is still running and does not disturb it.
    Tweens::color(
        sw, [&] { return sw.color; }, [&](Color c) { sw.color = c; }, Color::rgba8(255, 0, 51), 0.25);
    frames(27);
    EXPECT_EQ(sw.fill, 1.0f);
    EXPECT_EQ(sw.color, Color::rgba8(255, 0, 51));
}

// The end values are given in world terms. With the parent turned by 30 degrees, a world rotation
// of 120 has to be stored in the child as 90, and the position has to come out right despite the
// parent's shift and turn.
TEST_F(TweenTest, WorldPositionAndRotationFollowTheParent) {
    GameObject& child = panel.createChild("Child");
    tr.localPosition = {100, 0, 0};
    tr.localRotation = 30;
    Tweens::move(child.transform(), {150, 50, 0}, 0.25);
    Tweens::rotate(child.transform(), 120.0f, 0.25);
    frames(15);
    const Vec3 p = child.transform().position();
    EXPECT_NEAR(p.x, 150.0f, 1e-3);
    EXPECT_NEAR(p.y, 50.0f, 1e-3);
    EXPECT_NEAR(child.transform().rotation(), 120.0f, 1e-4);
    EXPECT_NEAR(child.transform().localRotation, 90.0f, 1e-4);
}

// --- Sequences --------------------------------------------------------------------------------------

TEST_F(TweenTest, PopInSequenceEndsExactlyOnItsLastValueWithCallbacksInOrder) {
    tr.setLocalScale(0); // after a pop-out
    Sequence s = Tweens::sequence();
    // Each step lasts seven and a half frames, so the boundaries fall at 7.5, 15 and 22.5 and show
    // up in frames 8, 15 and 23. Time left over at a boundary goes to the next step and is not
    // lost. If each step were rounded up by itself, the whole would end at frame 24.
    s.append(Tweens::scale(tr, 0.8f, 0.125).onComplete(note("0.8")))
        .append(Tweens::scale(tr, 1.2f, 0.125).onStart(note("start 1.2")).onComplete(note("1.2")))
        .append(Tweens::scale(tr, 1.0f, 0.125).onComplete(note("1")))
        .appendCallback(note("shown"));
    s.onComplete(note("sequence"));
    EXPECT_NEAR(s.duration(), 0.375, 1e-12);

    frames(8); // 0.1333 s: the first step is over, exactly on 0.8 then on into the second
    EXPECT_GT(tr.localScale.x, 0.8f);
    frames(7); // 0.25 s
    EXPECT_EQ(tr.localScale, (Vec3{1.2f, 1.2f, 1.2f}));
    frames(7); // 22 frames, 0.3667 s: not there yet
    EXPECT_GT(tr.localScale.x, 1.0f);
    // The end of one step and the start of the next are reported in the same frame, in that order.
    EXPECT_EQ(journal, (std::vector<std::string>{"0.8@8", "start 1.2@8", "1.2@15"}));
    frames(1); // 0.3833 s
    EXPECT_EQ(tr.localScale, (Vec3{1, 1, 1}));
    // The last frame settles the final step first, then the callback appended behind it, and the
    // sequence itself last.
    EXPECT_EQ(journal, (std::vector<std::string>{"0.8@8", "start 1.2@8", "1.2@15", "1@23", "shown@23",
                                                 "sequence@23"}));
    EXPECT_FALSE(s.isActive());
}

TEST_F(TweenTest, SequenceJoinInsertIntervalAndCallbacksLandAtTheirTimes) {
    auto& sw = panel.addComponent<Swatch>();
    tr.localPosition = {0, 0, 0};
    Sequence s = Tweens::sequence();
    // join() starts its tween together with the one appended before it. insert() uses a time
    // counted from the start of the sequence: the fill runs from 0.125 to 0.375 s, which lies
    // inside the half second and so does not lengthen it. The callback inserted at 0.25 s comes
    // later in this chain but fires first.
    s.append(Tweens::localMoveX(tr, 10.0f, 0.25).setEase(Ease::Linear))
        .join(Tweens::scale(tr, 2.0f, 0.25).setEase(Ease::Linear))
        .appendInterval(0.25)
        .appendCallback(note("after interval"))
        .insert(0.125, Tweens::fill(
                           sw, [&] { return sw.fill; }, [&](float f) { sw.fill = f; }, 1.0f, 0.25)
                           .setEase(Ease::Linear))
        .insertCallback(0.25, note("quarter"));
    EXPECT_NEAR(s.duration(), 0.5, 1e-12);
    frames(15);
    EXPECT_EQ(tr.localPosition.x, 10.0f);
    EXPECT_EQ(tr.localScale.x, 2.0f);
    // At frame 15 the inserted fill has run 0.125 s of its 0.25 s.
    EXPECT_NEAR(sw.fill, 0.5f, 1e-4);
    EXPECT_EQ(journal, (std::vector<std::string>{"quarter@15"}));
    frames(15);
    EXPECT_EQ(sw.fill, 1.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"quarter@15", "after interval@30"}));
}

// One cycle is two legs of thirty frames. Because the second leg mirrors the first, both loop
// types give the same alpha at the same frame, for example 0.8 at frame 75: restarting plays the
// first leg again, and yoyo plays the second leg in reverse. Frame 600 is the end of the tenth
// cycle, where an error carried from cycle to cycle would show.
TEST_F(TweenTest, LoopingSequencesRestartOrPlayBackwards) {
    struct Case {
        LoopType type;
        int frame;
        float alpha;
    };
    // The colour-box blink: 1 -> 0.6 in 0.5 s, back to 1 in 0.5 s, linear.
    const Case cases[] = {
        {LoopType::Restart, 15, 0.8f},  {LoopType::Restart, 30, 0.6f}, {LoopType::Restart, 45, 0.8f},
        {LoopType::Restart, 60, 1.0f},  {LoopType::Restart, 75, 0.8f}, {LoopType::Restart, 90, 0.6f},
        {LoopType::Restart, 600, 1.0f}, {LoopType::Yoyo, 30, 0.6f},    {LoopType::Yoyo, 60, 1.0f},
        {LoopType::Yoyo, 75, 0.8f},     {LoopType::Yoyo, 90, 0.6f},    {LoopType::Yoyo, 120, 1.0f},
    };
    for (LoopType type : {LoopType::Restart, LoopType::Yoyo}) {
        SCOPED_TRACE(type == LoopType::Yoyo ? "yoyo" : "restart");
        GameObject& box = engine.createObject("ColorBox");
        auto& sw = box.addComponent<Swatch>();
        // These hold a reference to the swatch and are copied into the tweens, so the sequence is
        // killed before the box is destroyed.
        auto get = [&sw] { return sw.color; };
        auto set = [&sw](Color c) { sw.color = c; };
        Sequence s = Tweens::sequence();
        s.append(Tweens::fade(sw, get, set, 0.6f, 0.5).setEase(Ease::Linear))
            .append(Tweens::fade(sw, get, set, 1.0f, 0.5).setEase(Ease::Linear));
        s.setLoops(-1, type);
        int now = 0;
        for (const auto& c : cases) {
            if (c.type != type) continue;
            frames(c.frame - now);
            now = c.frame;
            EXPECT_NEAR(sw.color.a, c.alpha, 1e-4) << "frame " << c.frame;
        }
        EXPECT_TRUE(s.isActive());
        // After the kill no later frame may write the alpha again, or the value set next would be
        // lost.
        s.kill();
        sw.color.a = 1; // what the board does when it stops the blink
        frames(10);
        EXPECT_EQ(sw.color.a, 1.0f);
        box.destroy();
    }
}

TEST_F(TweenTest, RestartingSequenceReplaysItsCallbacksEvenWhenALongFrameSkipsPastThem) {
    tr.localPosition = {0, 0, 0};
    Sequence s = Tweens::sequence();
    s.insert(0, Tweens::localMoveX(tr, 10.0f, 0.25).setEase(Ease::Linear).onComplete(note("moved")))
        .insertCallback(0.1, note("a"));
    s.setLoops(3).onStepComplete(note("cycle")).onComplete(note("done"));
    // Cycles are 0.25 s long, the length of the move. The first frame reaches 0.2 s and passes
    // "a". The second reaches 0.4 s, so it finishes the first cycle and stands 0.15 s into the
    // second, where x is 10 * 0.15 / 0.25 = 6.
    engine.frame(0.2);
    engine.frame(0.2); // into the second cycle past "a"
    EXPECT_NEAR(tr.localPosition.x, 6.0f, 1e-4);
    // The total of 0.9 s is beyond all three cycles at 0.75 s. This single frame has to finish the
    // second cycle and play the third from start to end, with each callback in its place.
    engine.frame(0.5); // over the end
    EXPECT_EQ(tr.localPosition.x, 10.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"a@1", "moved@2", "cycle@2", "a@2", "moved@3", "cycle@3",
                                                 "a@3", "moved@3", "cycle@3", "done@3"}));
}

// A child reads its start value when its own turn comes, not when the sequence is built. A value
// read at building time would have been 5, and the last step would jump away from where the object
// is.
TEST_F(TweenTest, SequenceStartsEachChildFromWhereThePreviousLeftIt) {
    tr.localPosition = {5, 0, 0};
    Sequence s = Tweens::sequence();
    s.append(Tweens::localMoveX(tr, 20.0f, 0.25).setEase(Ease::Linear))
        .appendInterval(0.25)
        .append(Tweens::localMoveX(tr, 0.0f, 0.25).setEase(Ease::Linear));
    frames(20);
    tr.localPosition.x = 100; // moved by someone else during the pause
    // The last step begins at 0.5 s and frame 39 is 0.65 s, so three fifths of the way from 100 to
    // 0 are done and 40 remain.
    frames(19);               // 0.15 s into the last step, which read 100 at its start
    EXPECT_NEAR(tr.localPosition.x, 40.0f, 1e-3);
    frames(6);
    EXPECT_EQ(tr.localPosition.x, 0.0f);
}

TEST_F(TweenTest, SequencesNestInsideSequences) {
    tr.localPosition = {0, 0, 0};
    Sequence inner = Tweens::sequence();
    inner.append(Tweens::localMoveX(tr, 10.0f, 0.25).setEase(Ease::Linear))
        .appendCallback(note("inner half"))
        .append(Tweens::localMoveY(tr, 10.0f, 0.25).setEase(Ease::Linear));
    inner.onComplete(note("inner"));
    Sequence outer = Tweens::sequence();
    // The inner sequence is a child like any other and lasts 0.5 s, which brings the outer one to
    // 0.75 s. The scale joins it and so starts at 0.25 s as well, reaching 1.5 at frame 30.
    outer.appendInterval(0.25).append(inner).join(Tweens::scale(tr, 2.0f, 0.5).setEase(Ease::Linear));
    outer.onComplete(note("outer"));
    EXPECT_TRUE(inner.isActive()); // alive as part of the outer one
    EXPECT_NEAR(outer.duration(), 0.75, 1e-12);
    frames(15);
    EXPECT_EQ(tr.localPosition.x, 0.0f);
    frames(15);
    EXPECT_EQ(tr.localPosition.x, 10.0f);
    EXPECT_NEAR(tr.localScale.x, 1.5f, 1e-4);
    frames(15);
    EXPECT_EQ(tr.localPosition, (Vec3{10, 10, 0}));
    EXPECT_EQ(tr.localScale.x, 2.0f);
    // The inner sequence reports its end before the outer one when both end in the same frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"inner half@30", "inner@45", "outer@45"}));
}

// --- Killing ----------------------------------------------------------------------------------------

TEST_F(TweenTest, KillByTargetStopsEveryTweenOnThatObjectOnly) {
    // Three kinds of tween touch the killed transform: two single ones and one that is a child of
    // a sequence. Another object's transform and a component on the same panel serve as the ones
    // that must be left alone.
    GameObject& other = engine.createObject("Other");
    auto& sw = panel.addComponent<Swatch>();
    auto move = Tweens::localMoveX(tr, 100.0f, 0.5).onComplete(note("move done")).onKill(note("move killed"));
    Tweens::scale(tr, 3.0f, 0.5);
    Sequence s = Tweens::sequence();
    s.appendInterval(0.1).append(Tweens::localRotate(tr, 45.0f, 0.5));
    auto otherScale = Tweens::scale(other.transform(), 2.0f, 0.5).onComplete(note("other done"));
    auto fill = Tweens::fill(
        sw, [&] { return sw.fill; }, [&](float f) { sw.fill = f; }, 1.0f, 0.5);
    // After 0.2 s the sequence is past its interval and turning the panel, so all three transform
    // values are in motion when the kill comes.
    frames(12);
    const Vec3 pos = tr.localPosition, scale = tr.localScale;
    const float rot = tr.localRotation;
    EXPECT_TRUE(Tweens::isTweening(tr));

    // Killing one child's target ends the whole sequence around it. By default nothing jumps to
    // its end, so onKill runs and onComplete does not.
    Tweens::kill(tr);
    EXPECT_FALSE(Tweens::isTweening(tr));
    EXPECT_FALSE(move.isActive());
    EXPECT_FALSE(s.isActive());
    EXPECT_TRUE(fill.isActive()); // the swatch is a target of its own
    frames(30);
    EXPECT_EQ(tr.localPosition, pos);
    EXPECT_EQ(tr.localScale, scale);
    EXPECT_EQ(tr.localRotation, rot);
    EXPECT_EQ(other.transform().localScale, (Vec3{2, 2, 2}));
    EXPECT_EQ(sw.fill, 1.0f);
    EXPECT_FALSE(otherScale.isActive());
    EXPECT_EQ(journal, (std::vector<std::string>{"move killed@12", "other done@30"}));
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndRunningTheRemainingCallbacksInOrder) {
    tr.setLocalScale(1);
    Sequence s = Tweens::sequence();
    s.append(Tweens::scale(tr, 1.0f, 0.125).onComplete(note("at 1")))
        .append(Tweens::scale(tr, 0.0f, 0.125).onComplete(note("at 0")))
        .appendCallback(note("hide"));
    s.onComplete(note("done")).onKill(note("killed"));
    auto single = Tweens::localMoveY(engine.createObject("O").transform(), 8.0f, 1.0).setDelay(2);
    // Three frames are 0.05 s, still inside the first step, so both steps and the callback behind
    // them are left for the completion to run.
    frames(3);
    s.kill(KillMode::Complete);
    // Completing skips what is left of the two-second delay and puts the object on its end value
    // at once.
    single.complete(); // still in its delay
    EXPECT_EQ(tr.localScale.x, 0.0f);
    EXPECT_EQ(engine.find("O")->transform().localPosition.y, 8.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"at 1@3", "at 0@3", "hide@3", "done@3", "killed@3"}));
    // Further frames must not report anything a second time.
    frames(10);
    EXPECT_EQ(journal, (std::vector<std::string>{"at 1@3", "at 0@3", "hide@3", "done@3", "killed@3"}));
}

// Tweens are tied to their target's life. Once the object is gone they end without completion or
// kill callbacks, since the code in those might reach into the destroyed object. A sequence with
// one such child ends as a whole, and a tween on another object runs on to its own end.
TEST_F(TweenTest, DestroyedTargetEndsItsTweensSilentlyWithoutCrash) {
    GameObject& doomed = panel.createChild("Doomed");
    auto& sw = doomed.addComponent<Swatch>();
    auto scale = Tweens::scale(doomed.transform(), 2.0f, 0.5).onComplete(note("scale")).onKill(note("kill"));
    auto color = Tweens::color(
                     sw, [&] { return sw.color; }, [&](Color c) { sw.color = c; }, Color::black(), 0.5)
                     .onComplete(note("color"));
    Sequence s = Tweens::sequence();
    // The first step works on the surviving panel and the second on the doomed child, which is
    // destroyed before its turn would come.
    s.append(Tweens::scale(tr, 2.0f, 0.2)).append(Tweens::localMoveX(doomed.transform(), 9.0f, 0.2));
    s.onComplete(note("sequence"));
    Tweens::localMoveY(tr, 4.0f, 0.5).onComplete(note("survivor"));
    frames(10);
    doomed.destroy(); // freed at the end of this frame
    frames(1);
    EXPECT_EQ(engine.find("Panel/Doomed"), nullptr);
    frames(40);
    EXPECT_FALSE(scale.isActive());
    EXPECT_FALSE(color.isActive());
    EXPECT_FALSE(s.isActive());
    scale.kill(KillMode::Complete); // handles of ended tweens are harmless
    // Settings and callbacks given to an ended tween are ignored, so "late" never gets into the
    // journal.
    color.setEase(Ease::Linear).onComplete(note("late"));
    EXPECT_EQ(tr.localPosition.y, 4.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"survivor@30"}));
}

TEST_F(TweenTest, CallbacksMayKillStartAndCompleteTweens) {
    GameObject& other = engine.createObject("Other");
    TweenHandle victim = Tweens::localMoveX(other.transform(), 50.0f, 1.0).onKill(note("victim killed"));
    // Declared before it is assigned because the callback captures the variable by reference and
    // needs the handle later, from inside its own tween.
    TweenHandle self;
    self = Tweens::localRotate(other.transform(), 90.0f, 1.0).onUpdate([&] {
        // The tween ends itself in the middle of its own update. Its rotation stays near the
        // start, which the checks for more than 0 and less than 90 confirm.
        if (frame() == 5) self.kill();
    });
    TweenHandle rushed;
    rushed = Tweens::localMoveY(other.transform(), 7.0f, 1.0).onUpdate([&] {
        if (frame() == 6) rushed.complete();
    });
    rushed.onComplete(note("rushed done"));
    // Runs in the frame where the scale ends, while the engine is going through its tweens. Here a
    // callback both ends another tween and adds a new one to the same target.
    Tweens::scale(tr, 2.0f, 0.25).onComplete([&] {
        note("first")();
        victim.kill();
        // Same target, started from the completion: counts from the next frame.
        Tweens::scale(tr, 0.5f, 0.25).onComplete(note("second"));
    });
    frames(40);
    EXPECT_EQ(other.transform().localPosition.y, 7.0f);
    const float rot = other.transform().localRotation;
    EXPECT_GT(rot, 0.0f);
    EXPECT_LT(rot, 90.0f);
    EXPECT_EQ(tr.localScale.x, 0.5f);
    // The kill callback of the victim runs inside kill(), directly after "first". The new tween
    // needs fifteen frames from frame 15 and so ends at frame 30.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"rushed done@6", "first@15", "victim killed@15", "second@30"}));
}

TEST_F(TweenTest, StaleHandleNeverTouchesANewerTween) {
    auto old = Tweens::scale(tr, 2.0f, 0.1);
    frames(10);
    EXPECT_FALSE(old.isActive());
    auto fresh = Tweens::scale(tr, 3.0f, 0.5);
    // Both calls use the handle of a tween that ended after six frames. If they reached the newer
    // one it would be dead or delayed by a second, and its scale could not be 3 after the thirty
    // frames that follow.
    old.kill();
    old.setLoops(5).setDelay(1);
    EXPECT_NE(old, fresh);
    frames(30);
    EXPECT_EQ(tr.localScale.x, 3.0f);
    // A handle that never belonged to a tween may be asked too, and answers zero.
    EXPECT_EQ(TweenHandle{}.elapsed(), 0.0);
}

// The update callback throws in each frame. The tween must still write its values and complete on
// time, and the tween created after it must get its turn in the same frames.
TEST_F(TweenTest, ThrowingCallbackNeitherEscapesTheFrameNorStopsTheOthers) {
    Tweens::scale(tr, 2.0f, 0.25)
        .onUpdate([] { throw std::runtime_error("bad update"); })
        .onComplete(note("done"));
    Tweens::localMoveX(tr, 2.0f, 0.25).onComplete(note("other"));
    EXPECT_NO_THROW(frames(15));
    EXPECT_EQ(tr.localScale.x, 2.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"done@15", "other@15"}));
}

TEST_F(TweenTest, SequenceRefusesChangesOnceItRuns) {
    Sequence s = Tweens::sequence();
    s.append(Tweens::scale(tr, 2.0f, 0.25));
    // The sequence is open for building only until it first runs. After two frames its duration is
    // fixed.
    frames(2);
    auto late = Tweens::localMoveX(tr, 9.0f, 0.25);
    // A refused tween is not killed or left hanging: it keeps running by itself. A refused
    // callback belongs to nothing else and never fires. The chain can go on, as append() still
    // returns the sequence.
    s.append(late).appendCallback(note("late callback"));
    EXPECT_NEAR(s.duration(), 0.25, 1e-12);
    frames(20);
    EXPECT_EQ(tr.localPosition.x, 9.0f); // the refused tween ran on its own
    EXPECT_TRUE(journal.empty());
}

} // namespace

// --- Decorative rate ---------------------------------------------------------------------------------

TEST_F(TweenTest, DecorativeFramesComeAtTheirOwnRateAndCarryTheTimeGatheredSince) {
    struct Case {
        double step;      ///< seconds between decorative steps; 0: every frame
        double timeScale; ///< game time factor
        int every;        ///< one decorative frame in this many 1/60 s frames
    };
    // A step of 1/12 s is five frames of 1/60 s, and 1/20 s is three. Changing the time scale to
    // 0.5 or 2 leaves the spacing alone, because the rate counts real seconds. Only the amount of
    // time handed over follows game time.
    const Case cases[] = {
        {0, 1, 1}, {1.0 / 12, 1, 5}, {1.0 / 20, 1, 3}, {1.0 / 12, 0.5, 5}, {1.0 / 30, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        engine.time().decorativeStep = c.step;
        engine.time().timeScale = c.timeScale;
        frames(1); // the step begins at a decorative frame
        // Runs on to a decorative frame, so that the counting below starts right at the beginning
        // of a step.
        while (!engine.time().decorativeFrame)
            frames(1);
        double gathered = 0;
        int decorative = 0;
        for (int i = 1; i <= 60; ++i) {
            frames(1);
            // Adds up the game time of the frames since the last step. At half speed five frames
            // give 5 / 120 s, and the decorative delta must hand over this whole sum at once. On
            // the frames between it is zero.
            gathered += engine.time().deltaTime;
            if (!engine.time().decorativeFrame) {
                EXPECT_EQ(engine.time().decorativeDeltaTime, 0.0);
                continue;
            }
            ++decorative;
            EXPECT_EQ(i % c.every, 0) << "frame " << i;
            EXPECT_NEAR(engine.time().decorativeDeltaTime, gathered, 1e-9);
            gathered = 0;
        }
        EXPECT_EQ(decorative, 60 / c.every);
    }
    engine.time().timeScale = 1;
}

TEST_F(TweenTest, ADecorativeTweenStepsOnlyOnDecorativeFramesYetEndsWithinOneStepOfItsTime) {
    engine.time().decorativeStep = 1.0 / 12; // a step every fifth frame
    frames(1);
    // Starts the tween right on a step. Its second is then twelve whole steps and its end falls on
    // a decorative frame.
    while (!engine.time().decorativeFrame)
        frames(1);
    tr.localPosition = {0, 0, 0};
    Swatch& sw = panel.addComponent<Swatch>();
    Tweens::localMoveX(tr, 120.0f, 1.0).setEase(Ease::Linear).setDecorative().onComplete(note("done"));
    // An ordinary tween alongside moves every frame.
    Tweens::to<float>(
        sw, [&] { return sw.fill; }, [&](float f) { sw.fill = f; }, 1.0f, 1.0)
        .setEase(Ease::Linear);
    const auto start = frame();
    float last = 0;
    int changes = 0;
    // The limit of 120 frames ends the loop even if the tween never completes, so that a fault
    // shows as a failed check and not as a hanging test.
    while (journal.empty() && frame() - start < 120) {
        frames(1);
        const float x = tr.localPosition.x;
        // The position changes on every fifth frame by ten units: 120 * 5 / 60. Each jump catches
        // up on all the time since the last one, so the tween is coarser but never behind.
        if (x != last) {
            ++changes;
            EXPECT_TRUE(engine.time().decorativeFrame) << "moved between decorative steps, frame " << frame();
            // Where it stands is where an every-frame tween would stand at this time.
            EXPECT_NEAR(x, 120.0f * std::min(1.0, static_cast<double>(frame() - start) / 60.0), 1e-3);
        }
        last = x;
    }
    EXPECT_EQ(tr.localPosition.x, 120.0f);
    EXPECT_EQ(changes, 12) << "twelve steps in its second";
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0], "done@" + std::to_string(start + 60)) << "the step that ends it falls on its end";
    // The ordinary tween has the same length and ends at the same time, undisturbed by the slower
    // rate beside it.
    EXPECT_EQ(sw.fill, 1.0f);
}
