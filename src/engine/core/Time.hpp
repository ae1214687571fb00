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
};

} // namespace ludo::engine
