/*
 * Defines the per-frame tween step, whose body is empty and uses neither delta.
 */
#include "engine/TweenEngine.hpp"

namespace ludo::engine {

void TweenEngine::update(double, double) {}

} // namespace ludo::engine
