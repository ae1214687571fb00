// TweenEngine: runs value animations once per frame, after the routines.
#pragma once

namespace ludo::engine {

class TweenEngine {
public:
    /// Extra factor on game time for every tween not marked real-time.
    double timeScale = 1.0;

    /// Advances every running tween by one frame.
    void update(double scaledDelta, double unscaledDelta);
};

} // namespace ludo::engine
