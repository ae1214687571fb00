#include "frontend/headless/HeadlessBackend.hpp"

#include <thread>

#include "engine/core/Engine.hpp"

namespace ludo::frontend {

HeadlessBackend::HeadlessBackend(engine::Engine& engine) : engine_(engine) {}

double HeadlessBackend::step() const {
    return engine_.config().fixedStep;
}

void HeadlessBackend::frame() {
    engine_.frame(step());
    lastFrame_ = Clock::now();
}

void HeadlessBackend::advance(double seconds) {
    engine_.advance(seconds);
    lastFrame_ = Clock::now();
}

void HeadlessBackend::waitFrame() {
    const auto stepDuration =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step()));
    const auto due = lastFrame_ + stepDuration;
    if (Clock::now() < due) std::this_thread::sleep_until(due);
    frame();
}

void HeadlessBackend::runRealtime(const std::function<bool()>& keepGoing) {
    const auto stepDuration =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step()));
    // Frames keep a fixed length; the schedule only decides when each one runs. After a stall of
    // several frames the schedule restarts from now instead of running the missed frames in a burst.
    auto next = Clock::now();
    while (keepGoing()) {
        frame();
        next += stepDuration;
        const auto now = Clock::now();
        if (now > next + 5 * stepDuration)
            next = now;
        else if (now < next)
            std::this_thread::sleep_until(next);
    }
}

} // namespace ludo::frontend
