// DriverHost: what the automation driver needs of the backend that runs the frames.
#pragma once

#include <filesystem>
#include <string>

namespace ludo::app {

class DriverHost {
public:
    virtual ~DriverHost() = default;

    /// Whether time moves only when the driver moves it (headless) rather than with the wall clock.
    virtual bool virtualTime() const = 0;
    /// Lets `seconds` pass: headless, frames of the fixed step back to back; in the window, frames
    /// for that much wall-clock time.
    virtual void advance(double seconds) = 0;
    /// Runs one frame.
    virtual void frame() = 0;
    /// Runs one frame after letting about one frame of real time pass.
    virtual void waitFrame() = 0;
    /// Writes a PNG of what is on screen; the error text, or empty on success.
    virtual std::string screenshot(const std::filesystem::path& file) = 0;
};

} // namespace ludo::app
