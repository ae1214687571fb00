/*
 * Drives a headless backend over a real engine and checks how it cuts time into frames. The
 * fixture puts a recorder component into the engine, which notes the length of each frame. The
 * tests compare those notes with the time they asked for, at a step of 1/50 s.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "frontend/headless/HeadlessBackend.hpp"

namespace ludo::frontend {
namespace {

// Records the length of every frame it sees.
class FrameRecorder : public engine::Component {
public:
    void update() override { deltas.push_back(engine::Engine::instance().time().unscaledDeltaTime); }
    std::vector<double> deltas;
};

class HeadlessBackendTest : public ::testing::Test {
protected:
    HeadlessBackendTest() : engine(engine::EngineConfig{1.0 / 50.0}), backend(engine) {
        recorder = &engine.createObject("Recorder").addComponent<FrameRecorder>();
    }
    // Declared before backend, because members are built in this order and backend's constructor
    // takes it.
    engine::Engine engine;
    HeadlessBackend backend;
    FrameRecorder* recorder = nullptr;
};

TEST_F(HeadlessBackendTest, AdvanceRunsWholeFixedStepsAndLandsExactly) {
    struct Case {
        double seconds;
        std::size_t frames;
    };
    const Case cases[] = {{1.0, 50}, {0.1, 5}, {0.0, 0}, {0.03, 2}}; // 0.03 s: one step and a short last one
    // Runs on across the cases, so an error in one would carry over.
    double clock = engine.time().realtime;
    for (const auto& c : cases) {
        recorder->deltas.clear();
        backend.advance(c.seconds);
        clock += c.seconds;
        EXPECT_EQ(recorder->deltas.size(), c.frames) << c.seconds;
        EXPECT_NEAR(engine.time().realtime, clock, 1e-9) << c.seconds;
    }
    // The recorder is cleared per case, so it now holds the 0.03 s case: one frame of 0.02 s and a
    // last one of 0.01 s.
    EXPECT_DOUBLE_EQ(recorder->deltas.front(), 0.02);
    EXPECT_NEAR(recorder->deltas.back(), 0.01, 1e-9);
}

TEST_F(HeadlessBackendTest, WaitFrameAndFrameRunOneFixedStep) {
    backend.frame();
    backend.waitFrame();
    backend.waitFrame();
    EXPECT_EQ(recorder->deltas, (std::vector<double>{0.02, 0.02, 0.02}));
    EXPECT_DOUBLE_EQ(backend.step(), 0.02);
}

TEST_F(HeadlessBackendTest, RealTimeRunningAsksBeforeEveryFrameAndKeepsTheStep) {
    int asked = 0;
    backend.runRealtime([&] { return ++asked <= 4; });
    EXPECT_EQ(asked, 5); // the fifth answer stopped it
    EXPECT_EQ(recorder->deltas, (std::vector<double>(4, 0.02)));
}

} // namespace
} // namespace ludo::frontend
