/*
 * Forwards time and frame calls to the headless backend, and answers a screenshot request with an
 * error text instead of a file.
 */
#include "app/HeadlessHost.hpp"

#include "frontend/headless/HeadlessBackend.hpp"

namespace ludo::app {

void HeadlessHost::advance(double seconds) {
    backend_.advance(seconds);
}

void HeadlessHost::frame() {
    backend_.frame();
}

void HeadlessHost::waitFrame() {
    backend_.waitFrame();
}

std::string HeadlessHost::screenshot(const std::filesystem::path&) {
    return "screenshot needs the window (this run is --headless)";
}

} // namespace ludo::app
