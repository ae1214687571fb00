#include "engine/tween/TweenEngine.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Tracked.hpp"

namespace ludo::engine {

TweenEngine* TweenEngine::current_ = nullptr;

namespace {
// Ids are unique in the process, so a handle kept from an earlier engine never names a new tween.
std::uint64_t lastTweenId = 0;
} // namespace

TweenEngine::TweenEngine(const Time* clock) : clock_(clock) {
    current_ = this;
}

TweenEngine::~TweenEngine() {
    if (current_ == this) current_ = nullptr;
}

TweenEngine* TweenEngine::current() {
    return current_;
}

std::uint64_t TweenEngine::frameNow() const {
    return clock_ ? clock_->frameCount : frames_;
}

TweenHandle TweenEngine::add(std::unique_ptr<Tween> tween) {
    if (!tween) return {};
    tween->id = ++lastTweenId;
    tween->bornFrame = frameNow();
    const TweenHandle h{tween->id};
    tweens_.push_back(std::move(tween));
    return h;
}

Tween* TweenEngine::findTop(std::uint64_t id) const {
    for (const auto& t : tweens_)
        if (t && !t->killed && t->id == id) return t.get();
    return nullptr;
}

Tween* TweenEngine::find(TweenHandle h) const {
    if (!h) return nullptr;
    for (const auto& t : tweens_) {
        if (!t || t->killed) continue;
        if (t->id == h.id()) return t.get();
        if (!t->items.empty())
            if (Tween* n = t->findNested(h.id())) return n;
    }
    return nullptr;
}

bool TweenEngine::adopt(TweenHandle sequence, TweenHandle child, double at) {
    Tween* seq = findTop(sequence.id());
    if (!seq || seq->kind != Tween::Kind::Sequence) {
        Log::warn("Sequence: adding to a sequence that is gone");
        return false;
    }
    if (seq->started) {
        Log::warn("Sequence: the sequence has started; add its content before the next frame");
        return false;
    }
    if (child == sequence) {
        Log::warn("Sequence: a sequence cannot contain itself");
        return false;
    }
    auto slot = std::find_if(tweens_.begin(), tweens_.end(),
                             [&](const auto& t) { return t && !t->killed && t->id == child.id(); });
    if (slot == tweens_.end()) {
        Log::warn("Sequence: the tween to add is gone or already in a sequence");
        return false;
    }
    if ((*slot)->started || (*slot)->elapsed > 0) {
        Log::warn("Sequence: the tween to add is already running");
        return false;
    }
    // The slot stays (empty) until the next compaction so that an update walking the list is not
    // disturbed.
    seq->insert(at, std::move(*slot));
    return true;
}

void TweenEngine::update(double scaledDelta, double unscaledDelta) {
    if (updating_) {
        Log::error("TweenEngine::update called from inside a tween callback; ignored");
        return;
    }
    if (!clock_) ++frames_;
    const std::uint64_t frame = frameNow();
    const auto clean = [](double d) { return std::isfinite(d) && d > 0 ? d : 0.0; };
    const double gameDelta = clean(scaledDelta * timeScale);
    const double realDelta = clean(unscaledDelta);
    updating_ = true;
    // Index loop: callbacks may add tweens (appended, they wait for the next frame).
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        Tween* t = tweens_[i].get();
        if (!t || t->killed || t->bornFrame >= frame) continue;
        if (!t->alive()) {
            t->killed = true; // its target is gone: nothing of it may run any more
            continue;
        }
        double dt = t->time == TweenTime::Unscaled ? realDelta : gameDelta;
        if (t->decorative && clock_) {
            t->pending += dt;
            if (!clock_->decorativeFrame) continue;
            dt = t->pending;
            t->pending = 0;
        }
        step(*t, dt);
    }
    updating_ = false;
    compact();
}

void TweenEngine::step(Tween& t, double dt) {
    t.busy = true;
    try {
        t.elapsed += dt;
        t.seek(t.elapsed);
        if (t.completeRequested && !t.killed) {
            t.completeRequested = false;
            t.finish();
        }
    } catch (const std::exception& e) {
        Log::error("a tween raised and was stopped: {}", e.what());
        t.killed = true;
    } catch (...) {
        Log::error("a tween raised an unknown exception and was stopped");
        t.killed = true;
    }
    t.busy = false;
    if (!t.killed && t.done) retire(t);
}

void TweenEngine::finishNow(Tween& t) {
    if (!t.alive()) {
        t.killed = true;
        return;
    }
    t.busy = true;
    try {
        t.finish();
    } catch (const std::exception& e) {
        Log::error("a tween raised while completing: {}", e.what());
    } catch (...) {
        Log::error("a tween raised an unknown exception while completing");
    }
    t.busy = false;
}

void TweenEngine::retire(Tween& t) {
    t.killed = true;
    // Taken out first: nothing of the tween is touched after its last callback.
    Tween::Callback last = std::move(t.onKill);
    Tween::invoke(last);
}

void TweenEngine::killOne(Tween& t, KillMode mode) {
    if (t.killed) return;
    if (mode == KillMode::Complete) {
        if (t.busy) {
            // Asked from its own callback: finished right after the step under way.
            t.completeRequested = true;
            return;
        }
        finishNow(t);
        if (t.killed) return; // its callbacks killed it, or its target was gone
    }
    retire(t);
}

void TweenEngine::kill(TweenHandle h, KillMode mode) {
    if (Tween* t = findTop(h.id())) {
        killOne(*t, mode);
        return;
    }
    if (find(h)) Log::warn("TweenHandle::kill: the tween is part of a sequence; kill the sequence instead");
}

int TweenEngine::kill(const Tracked& target, KillMode mode) {
    int killed = 0;
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Tween* t = tweens_[i].get();
        if (!t || t->killed || !t->animates(&target)) continue;
        killOne(*t, mode);
        ++killed;
    }
    return killed;
}

void TweenEngine::killAll(KillMode mode) {
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Tween* t = tweens_[i].get(); t && !t->killed) killOne(*t, mode);
}

bool TweenEngine::isTweening(const Tracked& target) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const auto& t) { return t && !t->killed && t->animates(&target); });
}

std::size_t TweenEngine::size() const {
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t && !t->killed; }));
}

void TweenEngine::compact() {
    // Only whole top-level entries go; a killed tween's callbacks may still be on the stack when
    // kill() runs outside update(), so freeing waits for the next update.
    std::erase_if(tweens_, [](const auto& t) { return !t || (t->killed && !t->busy); });
}

} // namespace ludo::engine
