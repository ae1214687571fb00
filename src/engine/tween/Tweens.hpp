// Tweens: the builders of value animations, on the running engine's TweenEngine.
//
//   Tweens::scale(popUp.transform(), 1.0f, 0.3).onComplete([this] { ... });
//   Tweens::localMoveX(shine.transform(), offset, speed).setEase(Ease::Linear);
//   Tweens::fade(image, [&] { return image.color; }, [&](Color c) { image.color = c; }, 0.7f, 0.3);
//   Tweens::kill(popUp.transform());   // every tween on that object
//
// Every tween is bound to a target (a transform's object, or the Tracked widget given): a destroyed
// target ends it, and kill(target) finds it. Defaults: ease out-quad, one cycle, game time; punches
// are linear in time because the oscillation is their own curve. A tween begins counting in the
// frame after it was made and ends exactly on its end value.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/Math.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/tween/Sequence.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/tween/TweenHandle.hpp"

namespace ludo::engine {

class Transform;

class Tweens {
public:
    template <class T> using Getter = std::type_identity_t<std::function<T()>>;
    template <class T> using Setter = std::type_identity_t<std::function<void(T)>>;

    // Transforms: bound to the transform's object.
    static TweenHandle move(Transform& t, Vec3 worldTo, double duration);
    static TweenHandle localMove(Transform& t, Vec3 to, double duration);
    static TweenHandle localMoveX(Transform& t, float x, double duration);
    static TweenHandle localMoveY(Transform& t, float y, double duration);
    static TweenHandle scale(Transform& t, float uniform, double duration);
    static TweenHandle scale(Transform& t, Vec3 to, double duration);
    /// World rotation in degrees, interpolated as a number (360 turns once).
    static TweenHandle rotate(Transform& t, float worldDegrees, double duration);
    static TweenHandle localRotate(Transform& t, float degrees, double duration);
    /// Swings the scale towards start + punch and back, `vibrato` oscillations damped to nothing over
    /// the duration, ending exactly on the start. Elasticity 0..1: how far it swings past the start the
    /// other way (0 never, 1 as far as forwards).
    static TweenHandle punchScale(Transform& t, Vec3 punch, double duration, int vibrato = 10,
                                  float elasticity = 1);
    static TweenHandle punchLocalPosition(Transform& t, Vec3 punch, double duration, int vibrato = 10,
                                          float elasticity = 1);

    // Any property of a Tracked object (widgets wrap these): read by `get`, written by `set`.
    // T is float, Vec2, Vec3 or Color.
    template <class T>
    static TweenHandle to(const Tracked& target, Getter<T> get, Setter<T> set, T end, double duration) {
        return make(&target, lerpDriver<T>(std::move(get), std::move(set), end), duration, Ease::OutQuad);
    }
    static TweenHandle color(const Tracked& target, Getter<Color> get, Setter<Color> set, Color end,
                             double duration);
    /// The alpha only; the other channels are left as they are each frame.
    static TweenHandle fade(const Tracked& target, Getter<Color> get, Setter<Color> set, float alpha,
                            double duration);
    /// An image's fill amount, or any other 0..1 number.
    static TweenHandle fill(const Tracked& target, Getter<float> get, Setter<float> set, float end,
                            double duration);
    static TweenHandle punch(const Tracked& target, Getter<Vec3> get, Setter<Vec3> set, Vec3 punch,
                             double duration, int vibrato = 10, float elasticity = 1);

    /// An empty sequence to fill in this frame.
    static Sequence sequence();

    /// Kills every tween on `target` (and every sequence animating it); returns how many.
    static int kill(const Tracked& target, KillMode mode = KillMode::Stop);
    /// Kills every tween on the transform's object.
    static int kill(Transform& t, KillMode mode = KillMode::Stop);
    static void killAll(KillMode mode = KillMode::Stop);
    static bool isTweening(const Tracked& target);
    static bool isTweening(Transform& t);

    // Interpolation that lands exactly on the ends at 0 and 1.
    static float mix(float a, float b, double t) {
        if (t == 0) return a;
        if (t == 1) return b;
        return static_cast<float>(a + (static_cast<double>(b) - a) * t);
    }
    static Vec2 mix(Vec2 a, Vec2 b, double t) { return {mix(a.x, b.x, t), mix(a.y, b.y, t)}; }
    static Vec3 mix(Vec3 a, Vec3 b, double t) {
        return {mix(a.x, b.x, t), mix(a.y, b.y, t), mix(a.z, b.z, t)};
    }
    static Color mix(Color a, Color b, double t) {
        return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t), mix(a.a, b.a, t)};
    }

private:
    static TweenHandle make(const Tracked* target, Tween::Driver driver, double duration, Ease ease);

    template <class T>
    static Tween::Driver lerpDriver(std::function<T()> get, std::function<void(T)> set, T end) {
        return [get = std::move(get), set = std::move(set), end, from = T{}](Drive d, double k) mutable {
            if (d == Drive::Capture)
                from = get();
            else
                set(mix(from, end, k));
        };
    }
};

} // namespace ludo::engine
