/*
 * Turns a tween's progress from 0 to 1 into an eased fraction. The two ends are settled first,
 * then one formula is picked per curve, with the bounce curves sharing outBounce. Back and elastic
 * curves leave the range 0 to 1 on the way, so callers must cope with that.
 */
#include "engine/tween/Ease.hpp"

#include <cmath>
#include <numbers>

namespace ludo::engine {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kBack = 1.70158;            // overshoot of about 10 %
constexpr double kBackInOut = kBack * 1.525; // the same overshoot on each half

// Four arcs of one parabola, with n equal to d squared so that neighbours meet at 1. The second is
// centred on 1.5 / d and reaches 0.5 / d to each side: 7.5625 * (0.5 / 2.75)^2 + 0.75 = 1.
double outBounce(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

} // namespace

double applyEase(Ease ease, double t) {
    if (!(t > 0)) return 0; // also catches NaN
    // Gives an exact end where a formula only comes close: OutElastic at 1 would yield about
    // 1.0005.
    if (t >= 1) return 1;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
        return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - std::pow(1 - t, 3);
    case Ease::InOutCubic:
        return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
    case Ease::InSine:
        return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
        return std::sin(t * kPi / 2);
    case Ease::InOutSine:
        return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InBack:
        return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack:
        return 1 + (kBack + 1) * std::pow(t - 1, 3) + kBack * std::pow(t - 1, 2);
    case Ease::InOutBack:
        return t < 0.5 ? (std::pow(2 * t, 2) * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                       : (std::pow(2 * t - 2, 2) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
    case Ease::InElastic:
        return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * (2 * kPi / 3));
    case Ease::OutElastic:
        return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * (2 * kPi / 3)) + 1;
    case Ease::InOutElastic: {
        const double c = 2 * kPi / 4.5;
        // At t = 0.5 the sine is -1 and both halves give 0.5, so the curve does not jump.
        return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c)) / 2
                       : (std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c)) / 2 + 1;
    }
    case Ease::InBounce:
        return 1 - outBounce(1 - t);
    case Ease::OutBounce:
        return outBounce(t);
    case Ease::InOutBounce:
        // For t = 0.25, outBounce(0.5) is 0.765625 and the result is about 0.117.
        return t < 0.5 ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    return t;
}

} // namespace ludo::engine
