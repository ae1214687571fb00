/*
 * Turns calls on a handle into changes to the tween it names. No pointer is kept: get() looks the
 * id up in the current engine on each call. Delay, loops and decorative stepping must pass
 * timingLocked() first; ease, target and callbacks can change while the tween runs or sits in a
 * sequence.
 */
#include "engine/tween/TweenHandle.hpp"

#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/tween/TweenEngine.hpp"

namespace ludo::engine {

namespace {

// Timing of a nested tween is already laid out in its sequence.
bool timingLocked(const Tween& t, const char* what) {
    // Tween::insert() extends the sequence by the child's span at that moment: delay 0.1 and two
    // cycles of 0.5 reserve 1.1 s, which a later change would not update.
    if (!t.parent && !t.started) return false;
    Log::warn("TweenHandle::{}: too late, the tween {}; set it before adding or starting", what,
              t.parent ? "is part of a sequence" : "has started");
    return true;
}

} // namespace

Tween* TweenHandle::get() const {
    if (id_ == 0) return nullptr;
    TweenEngine* e = TweenEngine::current();
    return e ? e->find(*this) : nullptr;
}

bool TweenHandle::isActive() const {
    return get() != nullptr;
}

double TweenHandle::elapsed() const {
    const Tween* t = get();
    return t ? t->elapsed : 0;
}

TweenHandle& TweenHandle::setEase(Ease ease) {
    if (Tween* t = get()) t->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::setDelay(double seconds) {
    Tween* t = get();
    if (!t || timingLocked(*t, "setDelay")) return *this;
    t->delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    return *this;
}

TweenHandle& TweenHandle::setLoops(int count, LoopType type) {
    Tween* t = get();
    if (!t || timingLocked(*t, "setLoops")) return *this;
    t->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
    t->loopType = type;
    return *this;
}

TweenHandle& TweenHandle::setDecorative(bool on) {
    Tween* t = get();
    if (!t || timingLocked(*t, "setDecorative")) return *this;
    t->decorative = on;
    return *this;
}

TweenHandle& TweenHandle::setUpdate(TweenTime clock) {
    Tween* t = get();
    if (!t) return *this;
    if (t->parent) {
        Log::warn("TweenHandle::setUpdate: a tween inside a sequence follows the sequence's clock");
        return *this;
    }
    // Allowed after the start too: the clock only picks which delta later updates add, so elapsed
    // time carries over.
    t->time = clock;
    return *this;
}

TweenHandle& TweenHandle::setTarget(const Tracked& target) {
    if (Tween* t = get()) {
        t->targetKey = &target;
        // Held weakly, so it does not keep the target alive; alive() checks whether it has
        // expired.
        t->targetLife = target.lifeToken();
        t->hasTarget = true;
    }
    return *this;
}

TweenHandle& TweenHandle::onStart(Callback cb) {
    if (Tween* t = get()) t->onStart = std::move(cb);
    return *this;
}

TweenHandle& TweenHandle::onUpdate(Callback cb) {
    if (Tween* t = get()) t->onUpdate = std::move(cb);
    return *this;
}

TweenHandle& TweenHandle::onStepComplete(Callback cb) {
    if (Tween* t = get()) t->onStepComplete = std::move(cb);
    return *this;
}

TweenHandle& TweenHandle::onComplete(Callback cb) {
    if (Tween* t = get()) t->onComplete = std::move(cb);
    return *this;
}

TweenHandle& TweenHandle::onKill(Callback cb) {
    if (Tween* t = get()) t->onKill = std::move(cb);
    return *this;
}

void TweenHandle::kill(KillMode mode) const {
    if (id_ == 0) return;
    // Skips get() because the engine's kill() tells top-level tweens from nested ones itself,
    // refusing the latter with a warning.
    if (TweenEngine* e = TweenEngine::current()) e->kill(*this, mode);
}

} // namespace ludo::engine
