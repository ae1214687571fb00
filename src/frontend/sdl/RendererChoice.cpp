/*
 * Supplies the facts on which the choice between GL and software drawing rests: the requested
 * mode, whether a render node exists, and which renderer the GL driver reports. The costly part is
 * probeGlRenderer(), which forks a child to load the driver and reads the name back through a pipe
 * under a deadline. An empty result covers every way the probe can fail, so callers need no
 * separate error path.
 */
#include "frontend/sdl/RendererChoice.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include <SDL.h>

#ifdef __linux__
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace ludo::frontend {

std::optional<RendererMode> parseRendererMode(std::string_view text) {
    if (text == "auto") return RendererMode::Auto;
    if (text == "gl") return RendererMode::Gl;
    if (text == "software") return RendererMode::Software;
    return std::nullopt;
}

std::string_view rendererModeName(RendererMode mode) {
    switch (mode) {
    case RendererMode::Gl:
        return "gl";
    case RendererMode::Software:
        return "software";
    case RendererMode::Auto:
        break;
    }
    return "auto";
}

bool isSoftwareRasteriser(std::string_view glRenderer) {
    std::string lower(glRenderer);
    // tolower() is undefined for negative values other than EOF, hence the unsigned char
    // parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Mesa's CPU drivers, and the generic names other stacks give theirs.
    static constexpr std::array<std::string_view, 5> kNames = {"llvmpipe", "softpipe", "swrast",
                                                               "software rasterizer", "swiftshader"};
    return std::any_of(kNames.begin(), kNames.end(),
                       [&](std::string_view n) { return lower.find(n) != std::string::npos; });
}

bool hasGraphicsDevice() {
#ifdef __linux__
    // With an error code, a missing directory gives an empty range instead of an exception, so the
    // answer is false. "renderD128" counts as a device, "card0" does not.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

std::optional<std::string> probeGlRenderer(double timeoutSeconds) {
#ifdef __linux__
    // The child must not share a display connection with this process.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return std::nullopt;
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        // The child: a hidden 1x1 GL window, its renderer's name into the pipe, and out without
        // running this program's exit handlers.
        close(fds[0]);
        std::string name;
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            if (SDL_Window* w = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
                if (SDL_GL_CreateContext(w) != nullptr) {
                    using GetString = const unsigned char* (*)(unsigned);
                    constexpr unsigned kGlRenderer = 0x1F01;
                    if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
                        if (const unsigned char* s = get(kGlRenderer))
                            name = reinterpret_cast<const char*>(s);
                }
            }
        }
        if (!name.empty()) {
            // The cap keeps the text small enough for an empty pipe to take without blocking the
            // child.
            const ssize_t n = write(fds[1], name.data(), std::min<std::size_t>(name.size(), 512));
            (void)n;
        }
        _exit(name.empty() ? 1 : 0);
    }
    // The parent must drop its copy of the write end. Otherwise read() would never report end of
    // file, and even a quick probe would last until the timeout.
    close(fds[1]);
    std::string out;
    const Uint64 start = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    bool timedOut = false;
    for (;;) {
        // Worked out afresh on each pass, so signals and partial reads cannot stretch the
        // deadline.
        const double left = timeoutSeconds - static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // The extra millisecond makes up for truncation: 0.0004 s left would become a wait of 0
        // and spin, but now waits 1 ms.
        const int r = poll(&p, 1, static_cast<int>(left * 1000) + 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) continue;
        char buf[256];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // the child closed its end: done
        out.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    // Has to come before waitpid(), which would otherwise block for as long as a stuck driver
    // does.
    if (timedOut) kill(child, SIGKILL);
    int status = 0;
    // Reaps the child so that no zombie remains. The exit status is not consulted; the text
    // received decides the result.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Text that arrived before a timeout is dropped, since the child had not closed its end and
    // the name may be cut short.
    if (timedOut || out.empty()) return std::nullopt;
    return out;
#else
    (void)timeoutSeconds;
    return std::nullopt;
#endif
}

} // namespace ludo::frontend
