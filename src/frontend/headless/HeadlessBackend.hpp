// HeadlessBackend: runs the engine without a window.
//
// Every frame is one fixed step of the engine's clock (1 / frame rate). Without the automation
// driver, runRealtime() paces those frames against the wall clock. Under the driver, time moves only
// when a command moves it: advance() runs frames back to back, waitFrame() lets about one step of
// real time pass before each frame so that peers on loopback get to answer.
#pragma once

#include <chrono>
#include <functional>

namespace ludo::engine {
class Engine;
}

namespace ludo::frontend {

class HeadlessBackend {
public:
    explicit HeadlessBackend(engine::Engine& engine);

    /// The length of one frame, in seconds.
    double step() const;

    /// One frame of the fixed step, at once.
    void frame();
    /// Frames of the fixed step, back to back, until `seconds` of virtual time have passed.
    void advance(double seconds);
    /// Sleeps until one step of real time has passed since the previous frame, then runs one frame.
    void waitFrame();
    /// Runs frames paced to real time while `keepGoing` (asked before each frame) says so.
    void runRealtime(const std::function<bool()>& keepGoing);

private:
    using Clock = std::chrono::steady_clock;

    engine::Engine& engine_;
    Clock::time_point lastFrame_{};
};

} // namespace ludo::frontend
