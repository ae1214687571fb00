// The frame clock. Every value is in seconds; the real-time values follow the frame source (the
// virtual clock in headless runs, the wall clock in the window) and ignore the time scale.
#pragma once

#include <cstdint>

namespace ludo::engine {

struct Time {
    double deltaTime = 0;         ///< scaled duration of this frame
    double unscaledDeltaTime = 0; ///< duration of this frame
    double timeScale = 1;         ///< game-time factor; 0 pauses game time
    double time = 0;              ///< scaled time since start
    double realtime = 0;          ///< unscaled time since start
    std::uint64_t frameCount = 0; ///< frames begun so far

    /// Decorative animations (slow spins, glints, pulses, pop-ups) step at this interval of real time
    /// instead of every frame; 0 steps them every frame. The window sets it, because there every
    /// changed pixel costs drawing time, and a slow spin looks the same at a lower rate.
    double decorativeStep = 0;
    /// Whether decorative animations step in this frame.
    bool decorativeFrame = true;
    /// Scaled time since the previous decorative step, on the frames where they step; 0 otherwise.
    double decorativeDeltaTime = 0;
};

} // namespace ludo::engine
