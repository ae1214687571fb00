// Easing curves of the tweens: progress 0..1 in, eased progress out (0 at 0 and exactly 1 at 1; back and
// elastic curves overshoot in between).
#pragma once

namespace ludo::engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad, ///< the default of every tween
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// The eased value of `t`; t is clamped to 0..1 so the ends are exact.
double applyEase(Ease ease, double t);

} // namespace ludo::engine
