/*
 * Most builders here pack a reader and a writer for one property into a driver closure, pass it
 * through make(), which wraps it in a Tween, and give that to the current engine. A driver works
 * in two modes: Drive::Capture reads the start value into the closure, and any other call blends
 * from that start at progress k and writes the result, so a capture has to come before the first
 * write. The kill and query functions forward to the same engine and do nothing when none is
 * current.
 */
#include "engine/tween/Tweens.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"
#include "engine/tween/TweenEngine.hpp"

namespace ludo::engine {

namespace {

// NaN, infinities and negative times all become 0, so a Tween never holds a duration that breaks a
// division or never ends; 0.3 passes unchanged.
double cleanDuration(double s) {
    return std::isfinite(s) && s > 0 ? s : 0;
}

// The punch curve at progress k: a sine of `vibrato` cycles under a linearly falling envelope, its
// backward half-waves scaled by the elasticity. Exactly 0 at both ends.
double punchAt(double k, int vibrato, float elasticity) {
    // Returned explicitly because the sine of a multiple of 2 pi is not exactly 0 in floating
    // point, and the driver relies on an exact 0 to restore the start.
    if (k <= 0 || k >= 1) return 0;
    // With vibrato 1 and elasticity 0.5, k = 0.25 gives a sine of 1 and a result of 0.75; k = 0.75
    // gives -1, scaled to -0.5, and a result of -0.125.
    double wave = std::sin(2 * std::numbers::pi * vibrato * k);
    if (wave < 0) wave *= elasticity;
    return (1 - k) * wave;
}

// A driver writing a Vec3 property directly (no std::function in between) for the transform builders.
template <class Read, class Write> Tween::Driver vec3Driver(Vec3 end, Read read, Write write) {
    // The start value lives inside the closure, hence the mutable lambda. It is zero until the
    // first Capture, and a later Capture replaces it with the value read then.
    return [end, read, write, from = Vec3{}](Drive d, double k) mutable {
        if (d == Drive::Capture)
            from = read();
        else
            write(Tweens::mix(from, end, k));
    };
}

// Blends plain numbers, so an angle read as 350 and sent to 10 passes 180 at k = 0.5 instead of
// taking the short way round.
template <class Read, class Write> Tween::Driver floatDriver(float end, Read read, Write write) {
    return [end, read, write, from = 0.0f](Drive d, double k) mutable {
        if (d == Drive::Capture)
            from = read();
        else
            write(Tweens::mix(from, end, k));
    };
}

template <class Read, class Write>
Tween::Driver punchDriver(Vec3 punch, int vibrato, float elasticity, Read read, Write write) {
    // Zero cycles would leave the sine flat and nothing would move; a negative count would swing
    // backwards first.
    vibrato = std::max(vibrato, 1);
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    return [=, start = Vec3{}](Drive d, double k) mutable {
        if (d == Drive::Capture) {
            start = read();
            return;
        }
        const double a = punchAt(k, vibrato, elasticity);
        // Also true in the backward half-waves at elasticity 0, because -0.0 compares equal to 0;
        // the property then rests on its start until the next forward swing.
        if (a == 0) {
            write(start);
            return;
        }
        // The offset is added to the captured start, not to the current value, so steps do not
        // accumulate: a start of 1, a punch of 0.2 and a = 0.75 give 1.15.
        write(Vec3{static_cast<float>(start.x + punch.x * a), static_cast<float>(start.y + punch.y * a),
                   static_cast<float>(start.z + punch.z * a)});
    };
}

} // namespace

// The shared last step of the value builders. Without an engine it logs and returns an empty
// handle, so callers need no check of their own; a null target leaves the tween unbound.
TweenHandle Tweens::make(const Tracked* target, Tween::Driver driver, double duration, Ease ease) {
    TweenEngine* engine = TweenEngine::current();
    if (!engine) {
        Log::error("Tweens: no engine is running; nothing animates");
        return {};
    }
    auto t = std::make_unique<Tween>(Tween::Kind::Value);
    t->duration = cleanDuration(duration);
    t->ease = ease;
    t->driver = std::move(driver);
    if (target) {
        // The address alone could be reused by a later object once the target is gone, so the
        // target's life token is stored beside it.
        t->targetKey = target;
        t->targetLife = target->lifeToken();
        t->hasTarget = true;
    }
    // Ownership passes to the engine here; the caller keeps only the handle.
    return engine->add(std::move(t));
}

TweenHandle Tweens::move(Transform& t, Vec3 worldTo, double duration) {
    // The driver keeps this raw pointer across frames, which is why the tween is bound to the
    // object that owns the transform: it must not run after that object is gone. The other
    // transform builders depend on the same binding.
    Transform* tr = &t;
    return make(&t.gameObject(),
                vec3Driver(
                    worldTo, [tr] { return tr->position(); }, [tr](Vec3 v) { tr->setPosition(v); }),
                duration, Ease::OutQuad);
}

TweenHandle Tweens::localMove(Transform& t, Vec3 to, double duration) {
    Transform* tr = &t;
    return make(&t.gameObject(),
                vec3Driver(
                    to, [tr] { return tr->localPosition; }, [tr](Vec3 v) { tr->localPosition = v; }),
                duration, Ease::OutQuad);
}

// Reads and writes x alone, so it can run beside localMoveY on one transform, whereas localMove
// would overwrite both axes at each step.
TweenHandle Tweens::localMoveX(Transform& t, float x, double duration) {
    Transform* tr = &t;
    return make(&t.gameObject(),
                floatDriver(
                    x, [tr] { return tr->localPosition.x; }, [tr](float v) { tr->localPosition.x = v; }),
                duration, Ease::OutQuad);
}

TweenHandle Tweens::localMoveY(Transform& t, float y, double duration) {
    Transform* tr = &t;
    return make(&t.gameObject(),
                floatDriver(
                    y, [tr] { return tr->localPosition.y; }, [tr](float v) { tr->localPosition.y = v; }),
                duration, Ease::OutQuad);
}

TweenHandle Tweens::scale(Transform& t, float uniform, double duration) {
    return scale(t, Vec3{uniform, uniform, uniform}, duration);
}

TweenHandle Tweens::scale(Transform& t, Vec3 to, double duration) {
    Transform* tr = &t;
    return make(&t.gameObject(),
                vec3Driver(
                    to, [tr] { return tr->localScale; }, [tr](Vec3 v) { tr->localScale = v; }),
                duration, Ease::OutQuad);
}

TweenHandle Tweens::rotate(Transform& t, float worldDegrees, double duration) {
    Transform* tr = &t;
    return make(&t.gameObject(),
                floatDriver(
                    worldDegrees, [tr] { return tr->rotation(); }, [tr](float v) { tr->setRotation(v); }),
                duration, Ease::OutQuad);
}

TweenHandle Tweens::localRotate(Transform& t, float degrees, double duration) {
    Transform* tr = &t;
    return make(&t.gameObject(),
                floatDriver(
                    degrees, [tr] { return tr->localRotation; }, [tr](float v) { tr->localRotation = v; }),
                duration, Ease::OutQuad);
}

// The swing is relative to the scale found at Capture, and that scale is what it returns to, even
// if other code changed the scale in between.
TweenHandle Tweens::punchScale(Transform& t, Vec3 punch, double duration, int vibrato, float elasticity) {
    Transform* tr = &t;
    return make(&t.gameObject(),
                punchDriver(
                    punch, vibrato, elasticity, [tr] { return tr->localScale; },
                    [tr](Vec3 v) { tr->localScale = v; }),
                duration, Ease::Linear);
}

TweenHandle Tweens::punchLocalPosition(Transform& t, Vec3 punch, double duration, int vibrato,
                                       float elasticity) {
    Transform* tr = &t;
    return make(&t.gameObject(),
                punchDriver(
                    punch, vibrato, elasticity, [tr] { return tr->localPosition; },
                    [tr](Vec3 v) { tr->localPosition = v; }),
                duration, Ease::Linear);
}

TweenHandle Tweens::color(const Tracked& target, Getter<Color> get, Setter<Color> set, Color end,
                          double duration) {
    return to<Color>(target, std::move(get), std::move(set), end, duration);
}

TweenHandle Tweens::fade(const Tracked& target, Getter<Color> get, Setter<Color> set, float alpha,
                         double duration) {
    auto driver = [get = std::move(get), set = std::move(set), alpha, from = 0.0f](Drive d,
                                                                                   double k) mutable {
        if (d == Drive::Capture) {
            from = get().a;
            return;
        }
        // The colour is read again at each step and only its alpha replaced, unlike color(), which
        // reads once at Capture and then writes all four channels.
        Color c = get();
        c.a = mix(from, alpha, k);
        set(c);
    };
    return make(&target, std::move(driver), duration, Ease::OutQuad);
}

TweenHandle Tweens::fill(const Tracked& target, Getter<float> get, Setter<float> set, float end,
                         double duration) {
    return to<float>(target, std::move(get), std::move(set), end, duration);
}

TweenHandle Tweens::punch(const Tracked& target, Getter<Vec3> get, Setter<Vec3> set, Vec3 punch,
                          double duration, int vibrato, float elasticity) {
    return make(&target,
                punchDriver(
                    punch, vibrato, elasticity, [get = std::move(get)] { return get(); },
                    [set = std::move(set)](Vec3 v) { set(v); }),
                duration, Ease::Linear);
}

Sequence Tweens::sequence() {
    TweenEngine* engine = TweenEngine::current();
    if (!engine) {
        Log::error("Tweens: no engine is running; nothing animates");
        return {};
    }
    auto t = std::make_unique<Tween>(Tween::Kind::Sequence);
    t->ease = Ease::Linear;
    // The engine owns the tween, and the Sequence is built from its id alone. No target or driver
    // is set here.
    return Sequence{engine->add(std::move(t)).id()};
}

int Tweens::kill(const Tracked& target, KillMode mode) {
    // Having no engine is not logged here, unlike in make(): there is nothing to kill, so the
    // count is 0.
    TweenEngine* engine = TweenEngine::current();
    return engine ? engine->kill(target, mode) : 0;
}

int Tweens::kill(Transform& t, KillMode mode) {
    return kill(t.gameObject(), mode);
}

void Tweens::killAll(KillMode mode) {
    if (TweenEngine* engine = TweenEngine::current()) engine->killAll(mode);
}

bool Tweens::isTweening(const Tracked& target) {
    TweenEngine* engine = TweenEngine::current();
    return engine && engine->isTweening(target);
}

bool Tweens::isTweening(Transform& t) {
    return isTweening(t.gameObject());
}

} // namespace ludo::engine
