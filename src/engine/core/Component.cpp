/*
 * Ties a component to its object and to the engine's routine scheduler. Routines and delayed calls
 * are started with the component as owner, so they can be stopped together through that pointer.
 * Enabling goes through the object's refreshActivity(), which decides whether callbacks are due;
 * disabling delivers onDisable() directly.
 */
#include "engine/core/Component.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"

namespace ludo::engine {

namespace {
// fn is taken by value so that it lives in the coroutine frame across the wait.
Routine delayedCall(std::function<void()> fn, double seconds) {
    co_await waitSeconds(seconds);
    fn();
}
} // namespace

Component::Component() : owner_(detail::constructingOwner) {}

Component::~Component() {
    if (Engine::exists()) Engine::instance().routines().stopOwner(this);
}

Transform& Component::transform() const {
    return owner_->transform();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is cleared before the callback, so a nested call cannot deliver onDisable() twice.
    if (!on && enabledDelivered_) {
        enabledDelivered_ = false;
        onDisable();
    } else if (on && owner_ && !owner_->destroying() && !enabledDelivered_) {
        owner_->refreshActivity();
    }
}

// A refused start returns an empty handle, which stopRoutine() ignores.
RoutineHandle Component::startRoutine(Routine routine) {
    if (!owner_ || !owner_->activeInHierarchy() || owner_->destroying()) {
        Log::warn("routine not started: '{}' is inactive", owner_ ? owner_->name() : std::string("?"));
        return {};
    }
    return Engine::instance().routines().start(this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) {
    if (handle) Engine::instance().routines().stop(handle);
}

void Component::stopAllRoutines() {
    Engine::instance().routines().stopOwner(this);
}

RoutineHandle Component::invoke(std::function<void()> fn, double seconds) {
    if (!owner_ || !owner_->activeInHierarchy() || owner_->destroying()) {
        Log::warn("delayed call not scheduled: '{}' is inactive", owner_ ? owner_->name() : std::string("?"));
        return {};
    }
    // The final true marks a delayed call; cancelInvokes() passes the same flag, leaving ordinary
    // routines alone.
    return Engine::instance().routines().start(this, delayedCall(std::move(fn), seconds), true);
}

void Component::cancelInvokes() {
    Engine::instance().routines().stopOwner(this, true);
}

} // namespace ludo::engine
