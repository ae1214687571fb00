/*
 * Builds a sequence's timeline through its handle. Each builder asks building() for a sequence
 * that may still change, then hands a tween to the engine's adopt() or places a callback directly.
 * A refusal only logs, so the chain goes on.
 */
#include "engine/tween/Sequence.hpp"

#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/tween/TweenEngine.hpp"

namespace ludo::engine {

namespace {
// NaN would break the start-time order of the items, so it counts as 0.
double cleanTime(double s) {
    return std::isfinite(s) && s > 0 ? s : 0;
}
} // namespace

// A non-null result also means a current engine exists, so callers use current() unchecked.
Tween* Sequence::building(const char* what) const {
    Tween* s = get();
    if (!s || s->kind != Tween::Kind::Sequence) {
        Log::warn("Sequence::{}: the sequence is gone", what);
        return nullptr;
    }
    if (s->started || s->parent) {
        Log::warn("Sequence::{}: the sequence has started or is nested; build it before", what);
        return nullptr;
    }
    return s;
}

Sequence& Sequence::append(TweenHandle t) {
    if (Tween* s = building("append")) TweenEngine::current()->adopt(*this, t, s->duration);
    return *this;
}

Sequence& Sequence::join(TweenHandle t) {
    if (Tween* s = building("join")) TweenEngine::current()->adopt(*this, t, s->lastItemAt);
    return *this;
}

Sequence& Sequence::insert(double at, TweenHandle t) {
    if (building("insert")) TweenEngine::current()->adopt(*this, t, cleanTime(at));
    return *this;
}

Sequence& Sequence::appendInterval(double seconds) {
    if (Tween* s = building("appendInterval")) {
        // The gap counts as the last item: after 0.5 s of content and a 0.2 s gap, join() places
        // at 0.5 and append() at 0.7.
        s->lastItemAt = s->duration;
        s->duration += cleanTime(seconds);
    }
    return *this;
}

Sequence& Sequence::appendCallback(Callback cb) {
    if (Tween* s = building("appendCallback")) s->insertCallback(s->duration, std::move(cb));
    return *this;
}

Sequence& Sequence::insertCallback(double at, Callback cb) {
    if (Tween* s = building("insertCallback")) s->insertCallback(cleanTime(at), std::move(cb));
    return *this;
}

double Sequence::duration() const {
    const Tween* s = get();
    return s ? s->duration : 0;
}

} // namespace ludo::engine
