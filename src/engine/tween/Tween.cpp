#include "engine/tween/Tween.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/Log.hpp"

namespace ludo::engine {

void Tween::invoke(Callback& slot) {
    if (!slot) return;
    Tween::Callback running = std::move(slot);
    slot = nullptr; // a moved-from function is only "valid", not surely empty
    try {
        running();
    } catch (const std::exception& e) {
        Log::error("a tween callback raised: {}", e.what());
    } catch (...) {
        Log::error("a tween callback raised an unknown exception");
    }
    if (!slot) slot = std::move(running);
}

double Tween::span() const {
    if (endless()) return std::numeric_limits<double>::infinity();
    return delay + duration * std::max(loops, 1);
}

bool Tween::alive() const {
    if (hasTarget && targetLife.expired()) return false;
    for (const auto& it : items)
        if (it.tween && !it.tween->alive()) return false;
    return true;
}

bool Tween::animates(const Tracked* key) const {
    if (hasTarget && targetKey == key) return true;
    for (const auto& it : items)
        if (it.tween && it.tween->animates(key)) return true;
    return false;
}

Tween* Tween::findNested(std::uint64_t wanted) {
    for (auto& it : items) {
        if (!it.tween) continue;
        if (it.tween->id == wanted) return it.tween.get();
        if (Tween* t = it.tween->findNested(wanted)) return t;
    }
    return nullptr;
}

bool Tween::call(Callback& cb, Notify notify) {
    if (notify == Notify::Yes && cb) invoke(cb);
    return !stopped();
}

void Tween::seek(double position, Notify notify) {
    const double p = position - delay;
    if (!started) {
        if (p + kTimeEpsilon < 0) return; // still waiting out the delay
        started = true;
        if (driver) driver(Drive::Capture, 0);
        if (!call(onStart, notify)) return;
    }

    const int cycles = endless() ? -1 : std::max(loops, 1);
    const double q = std::max(p, 0.0);
    bool ended = false;
    int loop = 0;
    double local = 0;
    if (duration <= 0) {
        ended = true; // nothing to play: straight to the end, once even when endless
    } else if (cycles > 0 && q + kTimeEpsilon >= duration * cycles) {
        ended = true;
        loop = cycles - 1;
        local = duration;
    } else {
        const double k = std::floor((q + kTimeEpsilon) / duration);
        loop = k >= INT_MAX - 1 ? INT_MAX - 1 : static_cast<int>(k);
        local = std::clamp(q - loop * duration, 0.0, duration);
    }

    if (loop < completedLoops || (done && !ended)) {
        // Played backwards (a yoyo sequence returning over this child): no callbacks for undoing.
        completedLoops = loop;
        done = false;
    }
    // Close every cycle the playhead passed, so each one ends on its end value with its callback.
    while (completedLoops < loop) {
        render(forwardIn(completedLoops) ? 1.0 : 0.0, notify);
        if (stopped()) return;
        ++completedLoops;
        if (kind == Kind::Sequence && loopType == LoopType::Restart) rewind();
        if (!call(onStepComplete, notify)) return;
    }
    if (ended) {
        if (done) return;
        render(forwardIn(loop) ? 1.0 : 0.0, notify);
        if (stopped() || !call(onUpdate, notify)) return;
        completedLoops = loop + 1;
        done = true;
        if (!call(onStepComplete, notify)) return;
        call(onComplete, notify);
        return;
    }
    const double t = local / duration;
    render(forwardIn(loop) ? t : 1 - t, notify);
    if (stopped()) return;
    call(onUpdate, notify);
}

void Tween::render(double t, Notify notify) {
    const double eased = applyEase(ease, t);
    if (kind == Kind::Value) {
        if (driver) driver(Drive::Apply, eased);
        return;
    }
    // An overshooting ease on a sequence cannot play beyond its content.
    goTo(std::clamp(eased, 0.0, 1.0) * duration, notify);
}

void Tween::goTo(double q, Notify notify) {
    if (q >= lastPosition) {
        // A long step passes through every start and end on the way, so that what happens in it
        // happens in time order (a callback at 0.1 before a child ending at 0.25).
        for (;;) {
            const double next = nextBoundary(lastPosition, q);
            if (next >= q) break;
            playTo(next, notify);
            if (stopped()) return;
        }
        playTo(q, notify);
        return;
    }
    // Backwards, latest first, so the earliest child's value is the one left on a shared property.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->tween) {
            if (it->local < 0) continue; // never reached
            const double local = std::clamp(q - it->at, 0.0, it->tween->span());
            if (local == it->local) continue;
            it->local = local;
            it->tween->seek(local, notify);
            if (stopped()) return;
        } else if (it->fired && q + kTimeEpsilon < it->at) {
            it->fired = false; // re-armed for the next forward pass
        }
    }
    lastPosition = q;
}

double Tween::nextBoundary(double from, double to) const {
    double best = to;
    const auto consider = [&](double b) {
        if (b > from + kTimeEpsilon && b < best - kTimeEpsilon) best = b;
    };
    for (const auto& it : items) {
        if (it.at >= best) break; // sorted by start
        consider(it.at);
        if (it.tween) consider(it.at + it.tween->span());
    }
    return best;
}

void Tween::playTo(double q, Notify notify) {
    for (auto& it : items) {
        if (q + kTimeEpsilon < it.at) break; // sorted: nothing later is reached either
        if (it.tween) {
            const double local = std::clamp(q - it.at, 0.0, it.tween->span());
            if (local == it.local) continue; // finished earlier and resting at its end
            it.local = local;
            it.tween->seek(local, notify);
        } else if (!it.fired) {
            it.fired = true;
            call(it.callback, notify);
        }
        if (stopped()) return;
    }
    lastPosition = q;
}

void Tween::rewind() {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        it->fired = false;
        if (!it->tween || it->local < 0) continue;
        it->tween->seek(0, Notify::No);
        it->tween->completedLoops = 0;
        it->tween->done = false;
        it->local = 0;
    }
    lastPosition = 0;
}

void Tween::finish() {
    if (endless()) loops = completedLoops + 1; // complete the cycle under way
    elapsed = span();
    seek(elapsed);
}

void Tween::insert(double at, std::unique_ptr<Tween> child) {
    at = std::max(at, 0.0);
    if (child->endless()) {
        Log::warn("an endless tween inside a sequence plays once");
        child->loops = 1;
    }
    child->parent = this;
    const double end = at + child->span();
    auto pos =
        std::upper_bound(items.begin(), items.end(), at, [](double a, const Item& it) { return a < it.at; });
    Item item;
    item.at = at;
    item.tween = std::move(child);
    items.insert(pos, std::move(item));
    duration = std::max(duration, end);
    lastItemAt = at;
}

void Tween::insertCallback(double at, Callback cb) {
    at = std::max(at, 0.0);
    auto pos =
        std::upper_bound(items.begin(), items.end(), at, [](double a, const Item& it) { return a < it.at; });
    Item item;
    item.at = at;
    item.callback = std::move(cb);
    items.insert(pos, std::move(item));
    duration = std::max(duration, at);
    lastItemAt = at;
}

} // namespace ludo::engine
