// One engine frame of a board-sized scene: 500 objects, components updating, 20 routines waiting and
// waking, 50 tweens running. Reported per frame (frame_time) against an empty engine's frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Routine.hpp"
#include "engine/tween/Sequence.hpp"
#include "engine/tween/Tweens.hpp"

using namespace ludo::engine;

namespace {

constexpr int kObjects = 500;
constexpr int kTweens = 50;
constexpr int kRoutines = 20;

// Stands in for a widget with a colour (an image, a seat's colour box).
class Tint : public Component {
public:
    Color color = Color::white();
};

// A screen-like component doing a little work every frame.
class Ticker : public Component {
public:
    int frames = 0;
    int wakes = 0;

protected:
    void update() override { ++frames; }
};

Routine wakeEvery(double seconds, int& wakes) {
    for (;;) {
        co_await waitSeconds(seconds);
        ++wakes;
    }
}

// The board: 4 seat panels and a square layer, each a subtree; every object has a transform, some
// have components.
struct BoardScene {
    Engine engine;
    std::vector<GameObject*> objects;

    BoardScene(bool withContent) {
        if (!withContent) return;
        GameObject& board = engine.createObject("Board");
        objects.push_back(&board);
        GameObject* groups[5];
        for (int g = 0; g < 5; ++g) {
            groups[g] = &board.createChild("Group" + std::to_string(g));
            objects.push_back(groups[g]);
        }
        for (int i = static_cast<int>(objects.size()); i < kObjects; ++i) {
            GameObject& o = groups[i % 5]->createChild("Item" + std::to_string(i));
            o.transform().localPosition = {static_cast<float>(i % 23) * 40, static_cast<float>(i / 23) * 40,
                                           0};
            objects.push_back(&o);
        }
        // 100 updating components, 20 of them with a routine.
        for (int i = 0; i < 100; ++i) {
            auto& t = objects[5 + i * 4]->addComponent<Ticker>();
            if (i < kRoutines) t.startRoutine(wakeEvery(0.05 + 0.01 * i, t.wakes));
        }
        // Running tweens that never end: moves, scales, colour fades, and blink sequences.
        for (int i = 0; i < kTweens; ++i) {
            GameObject& o = *objects[100 + i * 7];
            Transform& tr = o.transform();
            switch (i % 4) {
            case 0:
                Tweens::localMove(tr, tr.localPosition + Vec3{30, 0, 0}, 0.18).setLoops(-1, LoopType::Yoyo);
                break;
            case 1:
                Tweens::scale(tr, 1.5f, 0.09).setLoops(-1, LoopType::Yoyo).setEase(Ease::InOutSine);
                break;
            case 2: {
                auto& tint = o.addComponent<Tint>();
                Tweens::color(
                    tint, [&tint] { return tint.color; }, [&tint](Color c) { tint.color = c; },
                    Color::black(), 0.5)
                    .setLoops(-1, LoopType::Yoyo);
                break;
            }
            default: {
                auto& tint = o.addComponent<Tint>();
                auto get = [&tint] { return tint.color; };
                auto set = [&tint](Color c) { tint.color = c; };
                Sequence s = Tweens::sequence();
                s.append(Tweens::fade(tint, get, set, 0.6f, 0.5))
                    .append(Tweens::fade(tint, get, set, 1.0f, 0.5));
                s.setLoops(-1);
                break;
            }
            }
        }
        engine.runFrames(2); // past start() and the tweens' first frame
    }
};

void runFrames(benchmark::State& state, BoardScene& scene) {
    for (auto _ : state)
        scene.engine.frame(1.0 / 60.0);
    // Seconds per frame, printed with an SI prefix (5u = 5 us).
    state.counters["frame_time"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EmptyEngineFrame(benchmark::State& state) {
    BoardScene scene(false);
    runFrames(state, scene);
}
BENCHMARK(BM_EmptyEngineFrame);

void BM_BoardSceneFrame(benchmark::State& state) {
    BoardScene scene(true);
    runFrames(state, scene);
    state.counters["tweens"] = static_cast<double>(scene.engine.tweens().size());
}
BENCHMARK(BM_BoardSceneFrame);

} // namespace

BENCHMARK_MAIN();
