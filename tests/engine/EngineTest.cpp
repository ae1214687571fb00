/*
 * Builds small object trees in a fresh Engine, advances it by whole frames or by seconds, and
 * compares what the components and routines did with an exact expected sequence. The fixture
 * points a file-wide journal at its own log before a test and clears the pointer afterwards; Probe
 * components append their lifecycle callbacks to that log, so order is checked as a list of
 * strings. Routine tests use flags and counters captured by reference, which have to outlive the
 * routines that write them. Nothing moves between calls: work that is deferred, such as scene
 * loads and destruction, shows up once a frame has been run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Routine.hpp"

using namespace ludo::engine;

namespace {

// Null except while a fixture test runs, which makes Probe silent at other times.
std::vector<std::string>* journal = nullptr;

// Writes every lifecycle callback to the journal as "<object>.<callback>".
class Probe : public Component {
public:
    explicit Probe(std::string tag = "") : tag_(std::move(tag)) {}
    // An untagged probe takes the name of its object when the callback runs, so tests can tell
    // probes apart by object name alone.
    std::string tag() const { return tag_.empty() ? gameObject().name() : tag_; }

protected:
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }

private:
    void note(const char* what) {
        if (journal) journal->push_back(tag() + "." + what);
    }
    std::string tag_;
};

class Runner : public Component {};

struct EngineTest : ::testing::Test {
    // Declared before log, so it is destroyed after it. Probes that die with the engine would
    // write into a dead vector if TearDown had not already set journal to null.
    Engine engine;
    std::vector<std::string> log;
    void SetUp() override { journal = &log; }
    void TearDown() override { journal = nullptr; }

    GameObject& root(const char* name = "Root") { return engine.createObject(name); }
};

// Sets the flag once the wait is over. The flag is held by reference, so it must live as long as
// the routine; the wait is a by-value parameter and is moved into the await.
Routine waitThen(WaitFor w, bool& done) {
    co_await std::move(w);
    done = true;
}

// At scale 0.5 a frame of 1/60 s adds 1/120 s of game time, so 0.5 s of it takes 60 frames, while
// the real-time wait is through after 30.
TEST_F(EngineTest, GameTimeWaitFollowsTimeScaleAndRealTimeWaitIgnoresIt) {
    auto& r = root().addComponent<Runner>();
    engine.time().timeScale = 0.5;
    bool game = false, real = false;
    r.startRoutine(waitThen(waitSeconds(0.5), game));
    r.startRoutine(waitThen(waitRealtime(0.5), real));
    int frames = 0;
    // The cap of 200 turns a wait that never ends into a failed expectation instead of a hanging
    // test.
    while (!game && frames < 200) {
        engine.frame(1.0 / 60);
        ++frames;
        if (frames == 30) {
            EXPECT_TRUE(real) << "a real-time wait of 0.5 s ends after 30 frames";
        }
        if (frames == 29) {
            EXPECT_FALSE(real);
        }
    }
    EXPECT_EQ(frames, 60) << "0.5 s of game time at scale 0.5 takes 1.0 s of frames";
}

TEST_F(EngineTest, NextFrameAndEndOfFrameResumeAtTheirPhases) {
    auto& r = root().addComponent<Runner>();
    std::vector<std::string> order;
    // The lambda has a name because a coroutine lambda reads its captures from the closure object,
    // which must still exist each time the routine resumes.
    auto routine = [&]() -> Routine {
        order.push_back("begin@" + std::to_string(engine.time().frameCount));
        co_await nextFrame();
        order.push_back("next@" + std::to_string(engine.time().frameCount));
        co_await endOfFrame();
        order.push_back("eof@" + std::to_string(engine.time().frameCount));
        co_await endOfFrame();
        order.push_back("eof@" + std::to_string(engine.time().frameCount));
    };
    r.startRoutine(routine());
    engine.runFrames(3);
    // The entry at frame 0 shows that starting a routine runs it up to its first await at once. An
    // end-of-frame wait begun during the end-of-frame phase is not met by that same phase, hence
    // the last entry at 2.
    EXPECT_EQ(order, (std::vector<std::string>{"begin@0", "next@1", "eof@1", "eof@2"}));
}

TEST_F(EngineTest, RoutineStopsWhenItsObjectIsDeactivatedAndNestedRoutinesRunInline) {
    auto& obj = root();
    auto& r = obj.addComponent<Runner>();
    int ticks = 0;
    auto inner = [&]() -> Routine {
        co_await nextFrame();
        ++ticks;
    };
    // When inner ends, outer goes round its loop and starts the next inner within the same frame.
    // That gives one tick per frame; a frame lost on each hand-over would leave fewer than 3.
    auto outer = [&]() -> Routine {
        for (;;) {
            co_await inner();
        }
    };
    r.startRoutine(outer());
    engine.runFrames(3);
    EXPECT_EQ(ticks, 3);
    obj.setActive(false);
    engine.runFrames(3);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(engine.routines().count(), 0u);
    obj.setActive(true);
    engine.runFrames(2);
    EXPECT_EQ(ticks, 3) << "a stopped routine does not come back on reactivation";
}

TEST_F(EngineTest, RoutineMayStopItselfAndDelayedCallsCancel) {
    auto& r = root().addComponent<Runner>();
    int after = 0;
    // Filled in when startRoutine returns. The routine reads it only after its first nextFrame, by
    // which time the assignment has been made.
    RoutineHandle h;
    auto self = [&]() -> Routine {
        co_await nextFrame();
        // Stopping itself does not cut the body off here: it runs on to the next await and is not
        // resumed from there, so after stays 0.
        r.stopRoutine(h);
        co_await nextFrame();
        ++after;
    };
    h = r.startRoutine(self());
    int called = 0;
    r.invoke([&] { ++called; }, 0.1);
    r.invoke([&] { called += 10; }, 1.0);
    // Half a second is past the 0.1 s call but short of the 1.0 s one. Without the cancel the
    // second call would fall due in the next advance and make called 11.
    engine.advance(0.5);
    r.cancelInvokes();
    engine.advance(1.0);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(called, 1);
}

TEST_F(EngineTest, LifecycleOrderAndSymmetryAcrossSceneLoads) {
    engine.scenes().registerScene("A", [](Scene& s) {
        auto& a = s.createRoot("A1");
        a.addComponent<Probe>();
        auto& hidden = a.createChild("Hidden");
        // Deactivated before the probe is added, so that the probe never wakes.
        hidden.setActive(false);
        hidden.addComponent<Probe>();
        a.createChild("Child").addComponent<Probe>();
    });
    engine.scenes().registerScene("B", [](Scene& s) { s.createRoot("B1").addComponent<Probe>(); });
    engine.scenes().loadSceneAsync("A");
    // The load is only requested so far; it takes place during the next frame.
    EXPECT_EQ(engine.scenes().activeSceneName(), "");
    engine.runFrames(1);
    EXPECT_EQ(engine.scenes().activeSceneName(), "A");
    EXPECT_EQ(log, (std::vector<std::string>{"A1.awake", "A1.onEnable", "Child.awake", "Child.onEnable"}));
    engine.runFrames(1);
    EXPECT_EQ(log.size(), 6u); // both started in the first frame after the load
    log.clear();
    engine.scenes().loadSceneAsync("B");
    engine.runFrames(1);
    EXPECT_EQ(engine.scenes().activeSceneName(), "B");
    // Teardown goes from child to parent, with every onDisable before the first onDestroy, and the
    // new scene wakes only after the old one is gone.
    EXPECT_EQ(log, (std::vector<std::string>{"Child.onDisable", "A1.onDisable", "Child.onDestroy",
                                             "A1.onDestroy", "B1.awake", "B1.onEnable"}))
        << "the hidden object never woke, so it neither disables nor is told of its destruction";
}

TEST_F(EngineTest, KeptObjectSurvivesALoadAndStaysEnabled) {
    engine.scenes().registerScene("A", [](Scene& s) { s.createRoot("Scenery"); });
    engine.scenes().registerScene("B", [](Scene&) {});
    engine.scenes().loadSceneAsync("A");
    engine.runFrames(1);
    auto& kept = engine.createObject("Kept");
    kept.addComponent<Probe>();
    engine.dontDestroyOnLoad(kept);
    engine.scenes().loadSceneAsync("B");
    engine.runFrames(1);
    EXPECT_EQ(engine.find("Scenery"), nullptr);
    ASSERT_EQ(engine.find("Kept"), &kept);
    // No onDisable appears, so the object was carried across the load without being switched off
    // and on again. Its start still comes, in the frame that performs the load.
    EXPECT_EQ(log, (std::vector<std::string>{"Kept.awake", "Kept.onEnable", "Kept.start"}));
}

// Destroys its victim once, from inside a frame, and records whether a lookup by name still finds
// it straight afterwards.
class DestroyInUpdate : public Component {
public:
    GameObject* victim = nullptr;
    bool victimSeenAfterDestroy = false;

protected:
    void update() override {
        if (!victim) return;
        victim->destroy();
        victimSeenAfterDestroy = gameObject().find("Victim") != nullptr;
        // Cleared because the object is gone after this frame; later updates then return early.
        victim = nullptr;
    }
};

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrame) {
    auto& r = root();
    auto& victim = r.createChild("Victim");
    victim.addComponent<Probe>();
    victim.createChild("Inner").addComponent<Probe>();
    auto& d = r.addComponent<DestroyInUpdate>();
    d.victim = &victim;
    // Taken while the victim is alive, so that it can show afterwards that the object was really
    // freed and not merely detached from its parent.
    Weak<GameObject> weak(&victim);
    engine.runFrames(1);
    EXPECT_TRUE(d.victimSeenAfterDestroy);
    EXPECT_FALSE(weak);
    EXPECT_EQ(r.find("Victim"), nullptr);
    EXPECT_EQ(log,
              (std::vector<std::string>{"Victim.awake", "Victim.onEnable", "Inner.awake", "Inner.onEnable",
                                        "Victim.start", "Inner.start", "Inner.onDisable", "Victim.onDisable",
                                        "Inner.onDestroy", "Victim.onDestroy"}));
}

TEST_F(EngineTest, InstantiateWakesTheTemplateOnceItIsComplete) {
    auto& parent = root("Parent");
    std::vector<std::string> seen;
    struct Peek : Component {
        std::vector<std::string>* seen;
        explicit Peek(std::vector<std::string>* s) : seen(s) {}
        // The template adds this component before it creates the child Late. Finding Late here
        // proves that waking waits until the template has returned.
        void awake() override {
            seen->push_back(gameObject().find("Late") ? "late-present" : "late-missing");
        }
    };
    Template t = [&](GameObject& p) -> GameObject& {
        auto& o = p.createChild("Item");
        o.addComponent<Peek>(&seen);
        o.createChild("Late");
        return o;
    };
    engine.instantiate(t, parent);
    EXPECT_EQ(seen, std::vector<std::string>{"late-present"});
}

TEST_F(EngineTest, WorldTransformFollowsParents) {
    auto& p = root("P");
    p.transform().localPosition = {100, 50, 0};
    p.transform().localRotation = 90;
    p.transform().setLocalScale(2);
    auto& c = p.createChild("C");
    c.transform().localPosition = {10, 0, 0};
    // The child offset (10, 0) is scaled by 2 to (20, 0), turned by 90 degrees to (0, 20) and
    // moved by (100, 50), which gives (100, 70).
    const Vec3 w = c.transform().position();
    EXPECT_NEAR(w.x, 100, 1e-4);
    EXPECT_NEAR(w.y, 70, 1e-4);
    // With true the world placement is kept: having no parent any more, the object takes over the
    // world position and the scale of 2 as its local values.
    c.setParent(nullptr, true);
    EXPECT_NEAR(c.transform().localPosition.x, 100, 1e-4);
    EXPECT_NEAR(c.transform().localPosition.y, 70, 1e-4);
    EXPECT_NEAR(c.transform().localScale.x, 2, 1e-5);
    c.transform().setPosition({0, 0, 0});
    c.setParent(&p, true);
    EXPECT_NEAR(c.transform().position().x, 0, 1e-4);
    EXPECT_NEAR(c.transform().position().y, 0, 1e-4);
}

TEST_F(EngineTest, SiblingOrderAndPaths) {
    auto& r = root("Canvas");
    auto& a = r.createChild("A");
    r.createChild("B").createChild("Deep");
    a.setAsLastSibling();
    // B moved up to index 0 when A went to the end of the two children.
    EXPECT_EQ(r.child(1), &a);
    EXPECT_EQ(engine.find("Canvas/B/Deep")->path(), "Canvas/B/Deep");
    EXPECT_EQ(engine.find("Canvas/Nope"), nullptr);
    // Deep is a grandchild of the canvas, so this lookup has to go below the direct children.
    EXPECT_EQ(r.findDeep("Deep")->name(), "Deep");
}

} // namespace

TEST(TransformTest, ObjectScaledToNothingContainsNoPoint) {
    Engine engine;
    auto& o = engine.createObject("Popup");
    o.transform().sizeDelta = {200, 100};
    // The rectangle is centred on its position and reaches 100 to each side and 50 up and down, so
    // x 90 is inside and x 110 outside.
    EXPECT_TRUE(o.transform().containsWorldPoint({90, 40}));
    EXPECT_FALSE(o.transform().containsWorldPoint({110, 0}));
    // A scale of zero cannot be inverted to bring a world point into local space; even the
    // object's own centre has to count as outside.
    o.transform().setLocalScale(0);
    EXPECT_FALSE(o.transform().containsWorldPoint({0, 0}));
}
