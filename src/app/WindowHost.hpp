// WindowHost: the automation driver's view of the window. Time follows the wall clock here, so
// "advance" lets that much real time pass with the window drawing.
#pragma once

#include "app/DriverHost.hpp"

namespace ludo::frontend {
class SdlBackend;
}

namespace ludo::app {

class WindowHost : public DriverHost {
public:
    explicit WindowHost(frontend::SdlBackend& window) : window_(window) {}

    bool virtualTime() const override { return false; }
    void advance(double seconds) override;
    void frame() override;
    void waitFrame() override;
    std::string screenshot(const std::filesystem::path& file) override;

private:
    frontend::SdlBackend& window_;
};

} // namespace ludo::app
