/*
 * Passes the driver's requests straight to the window backend, where frame() and waitFrame() come
 * to the same call. Without LUDO_HAVE_SDL none of these methods is compiled.
 */
#include "app/WindowHost.hpp"

#ifdef LUDO_HAVE_SDL

#include "frontend/sdl/SdlBackend.hpp"

namespace ludo::app {

void WindowHost::advance(double seconds) {
    window_.runFor(seconds);
}

void WindowHost::frame() {
    window_.frame();
}

void WindowHost::waitFrame() {
    // The window paces its own frames.
    window_.frame();
}

std::string WindowHost::screenshot(const std::filesystem::path& file) {
    return window_.screenshot(file);
}

} // namespace ludo::app

#endif
