// SdlBackend: the window. Opens a resizable portrait window whose logical size is the 1080x1920
// canvas (letterboxed), turns SDL input into engine input, runs frames against the wall clock at a
// capped rate, draws the tree and writes screenshots.
#pragma once

#include <array>
#include <optional>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/services/ScreenshotService.hpp"
#include "frontend/sdl/RendererChoice.hpp"
#include "frontend/sdl/SdlRenderer.hpp"

namespace ludo::engine {
class Engine;
}

namespace ludo::frontend {

struct SdlOptions {
    int windowWidth = 540; ///< initial size in screen pixels; the canvas keeps its 9:16 shape
    int windowHeight = 960;
    int fps = 60;
    /// Steps per second of the decorative animations (spins, glints, pulses, pop-ups); pieces and
    /// everything else move at `fps`.
    int decorativeFps = 12;
    RendererMode renderer = RendererMode::Auto;
    std::string title = "Ludo";
};

class SdlBackend {
public:
    /// Opens the window; null (with the reason in `error`) when there is no display or no renderer.
    static std::unique_ptr<SdlBackend> open(engine::Engine& engine, const SdlOptions& options,
                                            std::string& error);
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    /// One frame: input, the engine frame of the real time passed (capped), draw, present, pacing.
    void frame();
    /// Frames until `keepGoing` says no or the window is closed.
    void run(const std::function<bool()>& keepGoing);
    /// Runs frames for `seconds` of wall-clock time.
    void runFor(double seconds);
    bool closeRequested() const { return closeRequested_; }

    /// Writes the frame as it stands as a PNG; the error text, or empty on success.
    std::string screenshot(const std::filesystem::path& file);

    enum class Capture {
        AsShown,   ///< the picture brought up to date the way frames draw it (changed parts only)
        FullRedraw ///< the whole canvas drawn again first
    };
    struct Picture {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba; ///< rows top to bottom, 4 bytes a pixel
    };
    /// The window's pixels (the whole output, letterbox bars included); none when unreadable.
    std::optional<Picture> capture(Capture how, std::string& error);

    /// Whether the window draws with SDL's software renderer.
    bool software() const { return software_; }
    SdlRenderer& painter() { return *painter_; }

    /// A screenshot service over this window, for the engine's services.
    std::unique_ptr<engine::ScreenshotService> screenshotService();
    /// Where a canvas area (units from the canvas's top left) is on the screen now, in screen
    /// coordinates {x, y, width, height}, letterboxing included; none while the window is hidden.
    std::optional<std::array<int, 4>> screenRect(float x, float y, float width, float height) const;

    /// Whether the window has the input focus (the player is looking at the game).
    bool focused() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }

private:
    SdlBackend(engine::Engine& engine, const SdlOptions& options);
    void pumpEvents();
    void draw();
    /// Shows what the last render drew: the changed rectangles only where the window allows it.
    void present();

    engine::Engine& engine_;
    SdlOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> painter_;
    Uint64 lastTicks_ = 0;
    bool closeRequested_ = false;
    bool minimised_ = false;
    bool textInput_ = false;
    bool mouseDown_ = false;
    bool redraw_ = true; ///< the window needs a full picture (exposed, resized, first frame)
    bool software_ = false;
    std::vector<SDL_Rect> windowRects_; ///< scratch: drawn rectangles in window pixels
};

} // namespace ludo::frontend
