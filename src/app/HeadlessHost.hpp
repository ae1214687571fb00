// HeadlessHost: the automation driver's view of the headless backend.
#pragma once

#include "app/DriverHost.hpp"

namespace ludo::frontend {
// Declared only: a reference member needs no full type, and the calls into it are compiled in the
// .cpp.
class HeadlessBackend;
}

namespace ludo::app {

class HeadlessHost : public DriverHost {
public:
    explicit HeadlessHost(frontend::HeadlessBackend& backend) : backend_(backend) {}

    bool virtualTime() const override { return true; }
    void advance(double seconds) override;
    void frame() override;
    void waitFrame() override;
    std::string screenshot(const std::filesystem::path& file) override;

private:
    // Borrowed, not owned, so the backend must outlive this host.
    frontend::HeadlessBackend& backend_;
};

} // namespace ludo::app
