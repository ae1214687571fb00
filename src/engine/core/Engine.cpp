/*
 * Drives the object tree one frame at a time: input, then a snapshot of the active components that
 * start, update and lateUpdate walk, with routines and tweens between the last two. Destroy
 * requests only queue up during those phases; the queue is emptied near the end, before a pending
 * scene load, so tree changes come after the component callbacks. Each phase runs behind an
 * exception guard, so one failing handler is logged and the frame continues. Callers normally
 * enter through advance or runFrames, which repeat frame.
 */
#include "engine/core/Engine.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"

namespace ludo::engine {

Engine* Engine::instance_ = nullptr;

Engine::Engine(EngineConfig config) : config_(config) {
    if (instance_) Log::error("a second Engine was created; the newest one is the instance from now on");
    instance_ = this;
}

Engine::~Engine() {
    // Runs while instance_ is still set, so teardown code can reach the engine through instance().
    scenes_.shutdown();
    if (instance_ == this) instance_ = nullptr;
}

Engine& Engine::instance() {
    assert(instance_ && "no Engine exists");
    return *instance_;
}

void Engine::resetTimeScales() {
    if (!exists()) return;
    instance().time().timeScale = 1;
    instance().tweens().timeScale = 1;
}

bool Engine::exists() {
    return instance_ != nullptr;
}

GameObject& Engine::createObject(std::string name) {
    Scene* s = scenes_.activeScene();
    GameObject& o = (s ? *s : scenes_.keptScene()).createRoot(std::move(name));
    if (!building()) o.refreshActivity();
    return o;
}

GameObject& Engine::instantiate(const Template& t, GameObject& parent) {
    beginBuild();
    GameObject* made = nullptr;
    try {
        made = &t(parent);
    } catch (...) {
        endBuild();
        throw;
    }
    // The depth must drop before building() is tested: a nested instantiate still sees a positive
    // depth and leaves activation to the outermost one.
    endBuild();
    if (!building()) made->refreshActivity();
    return *made;
}

void Engine::scheduleDestroy(GameObject& o) {
    if (o.destroying_) return;
    o.destroying_ = true;
    pendingDestroy_.emplace_back(&o);
}

// Parents are listed before their children, and an inactive or destroying object hides its whole
// subtree.
void Engine::collect(GameObject& o) {
    if (!o.active_ || o.destroying_) return;
    for (auto& c : o.components_)
        if (c->enabledDelivered_) frameList_.push_back(c.get());
    for (auto& ch : o.children_)
        collect(*ch);
}

void Engine::runDestroys() {
    // Destroying may schedule more destroys (onDestroy handlers); drain until quiet.
    while (!pendingDestroy_.empty()) {
        // Taking the batch out first lets handlers queue more destroys without invalidating this
        // loop; the outer loop picks those up.
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& w : batch) {
            GameObject* o = w.get();
            if (!o) continue; // already freed with an ancestor
            o->deliverDisable();
            o->deliverDestroy();
            auto owned = o->detach();
            owned.reset();
        }
    }
}

void Engine::stepDecorations(double seconds) {
    // Scaled time accumulates over skipped frames too, so the next decorative step receives all of
    // it.
    decorativeGameTime_ += time_.deltaTime;
    const double step = time_.decorativeStep;
    if (!(step > 0) || !std::isfinite(step)) {
        decorativeClock_ = 0;
        time_.decorativeFrame = true;
    } else {
        decorativeClock_ += seconds;
        // A little early rather than a frame late: frame lengths jitter around the step's multiples.
        time_.decorativeFrame = decorativeClock_ >= step * 0.95;
        // Carries the overshoot, capped at half a step. With a step of 0.1, a clock of 0.13 leaves
        // 0.03, 0.096 leaves 0, and 0.5 leaves 0.05, so a long stall causes no burst of catch-up
        // steps.
        if (time_.decorativeFrame) decorativeClock_ = std::clamp(decorativeClock_ - step, 0.0, step / 2);
    }
    time_.decorativeDeltaTime = time_.decorativeFrame ? decorativeGameTime_ : 0.0;
    if (time_.decorativeFrame) decorativeGameTime_ = 0;
}

void Engine::frame(double seconds) {
    if (inFrame_) {
        Log::error("Engine::frame called from inside a frame; ignored");
        return;
    }
    inFrame_ = true;
    if (seconds < 0 || !std::isfinite(seconds)) seconds = 0;
    time_.frameCount += 1;
    time_.unscaledDeltaTime = seconds;
    time_.deltaTime = seconds * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.realtime += seconds;
    stepDecorations(seconds);

    auto guarded = [](const char* phase, auto&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::error("{} raised: {}", phase, e.what());
        } catch (...) {
            Log::error("{} raised an unknown exception", phase);
        }
    };

    // Input and back key.
    backDown_ = backPending_;
    backPending_ = false;
    guarded("input", [&] { eventSystem_.processInput(); });

    // Update (start first for components that have not started yet).
    frameList_.clear();
    for (auto& r : scenes_.keptScene().roots())
        collect(*r);
    if (auto* s = scenes_.activeScene())
        for (auto& r : s->roots())
            collect(*r);
    for (std::size_t i = 0; i < frameList_.size(); ++i) {
        Component* c = frameList_[i];
        if (c->enabledDelivered_ && !c->started_ && !c->owner_->destroying_) {
            // Set before the call, so a start() that throws is not retried.
            c->started_ = true;
            guarded("start", [&] { c->start(); });
        }
    }
    for (std::size_t i = 0; i < frameList_.size(); ++i) {
        Component* c = frameList_[i];
        if (c->enabledDelivered_ && c->started_ && !c->owner_->destroying_)
            guarded("update", [&] { c->update(); });
    }

    guarded("routines", [&] { routines_.runDue(); });
    guarded("tweens", [&] { tweens_.update(time_.deltaTime, seconds); });

    for (std::size_t i = 0; i < frameList_.size(); ++i) {
        Component* c = frameList_[i];
        if (c->enabledDelivered_ && c->started_ && !c->owner_->destroying_)
            guarded("lateUpdate", [&] { c->lateUpdate(); });
    }
    // The list holds raw pointers, so it must be empty before the destroys free components.
    frameList_.clear();

    guarded("end-of-frame routines", [&] { routines_.runEndOfFrame(); });
    guarded("destroy", [&] { runDestroys(); });
    guarded("scene load", [&] { scenes_.processPendingLoad(); });
    backDown_ = false;
    inFrame_ = false;
}

void Engine::advance(double seconds) {
    const double step = config_.fixedStep;
    double left = seconds;
    while (left > step * 1e-6) {
        // The tolerances absorb rounding: with a step of 0.1, advancing 0.25 runs 0.1, 0.1 and
        // about 0.05, without a sliver frame afterwards. Zero or negative time runs nothing.
        const double d = left >= step * (1 - 1e-9) ? step : left;
        frame(d);
        left -= d;
    }
}

void Engine::runFrames(int count) {
    for (int i = 0; i < count; ++i)
        frame(config_.fixedStep);
}

} // namespace ludo::engine
