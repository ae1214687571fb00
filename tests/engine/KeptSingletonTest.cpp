/*
 * Checks that the first Keeper stays through scene loads while a later copy removes its own
 * object. Both scenes build a Keeper through keeperScene, under different root names, so a search
 * for KeeperA or KeeperB tells which copy is alive. The stages run in order and build on each
 * other: load First, load Second, destroy the kept object, load Second again.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/KeptSingleton.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Tracked.hpp"

using namespace ludo::engine;

namespace {

class Keeper : public KeptSingleton<Keeper> {
public:
    Keeper() : KeptSingleton(this) {}
    bool duplicate() const { return isDuplicate(); }
    int starts = 0;

protected:
    void awake() override {
        // Returning early leaves wokeAsKept false on a dropped copy, so the flag is true only for
        // a Keeper that passed this check.
        if (dropIfDuplicate()) return;
        wokeAsKept = true;
    }
    void start() override { ++starts; }

public:
    bool wokeAsKept = false;
};

// Every scene brings its own copy, next to scenery of its own.
void keeperScene(Scene& s, const char* name) {
    s.createRoot(name).addComponent<Keeper>();
    s.createRoot("Scenery");
}

TEST(KeptSingletonTest, FirstIsKeptAcrossLoadsLaterCopiesRemoveThemselvesAndDestroyClears) {
    Engine engine;
    engine.scenes().registerScene("First", [](Scene& s) { keeperScene(s, "KeeperA"); });
    engine.scenes().registerScene("Second", [](Scene& s) { keeperScene(s, "KeeperB"); });
    // The instance pointer is static, so one left over from earlier would mean KeeperA is not the
    // first.
    ASSERT_EQ(Keeper::instance, nullptr);

    engine.scenes().loadSceneAsync("First");
    engine.runFrames(2);
    GameObject* kept = engine.find("KeeperA");
    ASSERT_NE(kept, nullptr);
    Keeper* first = Keeper::instance;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&first->gameObject(), kept);
    EXPECT_FALSE(first->duplicate());
    EXPECT_TRUE(first->wokeAsKept);
    // The raw pointer cannot be tested once its object is destroyed; this weak reference can.
    Weak<Keeper> firstAlive(first);

    engine.scenes().loadSceneAsync("Second");
    engine.runFrames(2);
    ASSERT_EQ(engine.scenes().activeSceneName(), "Second");
    EXPECT_EQ(engine.find("KeeperA"), kept) << "the first one's object outlives the load";
    EXPECT_TRUE(firstAlive);
    EXPECT_EQ(engine.find("KeeperB"), nullptr) << "the later copy takes its own object away";
    EXPECT_NE(engine.find("Scenery"), nullptr) << "and nothing else of its scene";
    EXPECT_EQ(Keeper::instance, first) << "the copy's end leaves the first one registered";
    // Still 1 after two loads: start() ran once and was not repeated for the second scene.
    EXPECT_EQ(first->starts, 1);

    kept->destroy();
    // The destruction is checked only after a frame has run.
    engine.runFrames(1);
    EXPECT_FALSE(firstAlive);
    EXPECT_EQ(Keeper::instance, nullptr);

    // With none left, the next scene's copy is the one the run keeps.
    engine.scenes().loadSceneAsync("Second");
    engine.runFrames(2);
    GameObject* next = engine.find("KeeperB");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(Keeper::instance, nullptr);
    EXPECT_EQ(&Keeper::instance->gameObject(), next);
    EXPECT_TRUE(Keeper::instance->wokeAsKept);
}

} // namespace
