/*
 * Opens the game window through SDL and drives the game from it. A backend comes out of open()
 * complete or not at all, and then frame() repeats one cycle: SDL events become engine input, the
 * engine advances by the measured time, the tree is drawn and shown, and the rest of the frame's
 * time is slept away. pumpEvents() and draw() meet in the flags redraw_ and minimised_, which
 * decide whether a picture is drawn and how much of it. Captures go through the same painter, so
 * they also bring the window up to date.
 */
#include "frontend/sdl/SdlBackend.hpp"
#include "frontend/sdl/SdlFonts.hpp"

#include <algorithm>
#include <cmath>

#include <algorithm>
#include <vector>

#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/core/Engine.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "engine/ui/EventSystem.hpp"

namespace ludo::frontend {

namespace {

// A frame that took longer than this (a stall, a debugger) advances the game by this much only.
constexpr double kMaxFrameSeconds = 0.1;

// Hands the engine the window's screenshots, turning the error text of screenshot() into a bool:
// an empty text means success. It keeps a reference, so the backend must outlive the service.
class WindowScreenshots : public engine::ScreenshotService {
public:
    explicit WindowScreenshots(SdlBackend& backend) : backend_(backend) {}
    bool capture(const std::filesystem::path& file) override { return backend_.screenshot(file).empty(); }

private:
    SdlBackend& backend_;
};

} // namespace

// The order matters throughout: the probe before SDL, the driver hints before the window and the
// renderer, the renderer before the painter. A failure returns null with the reason in `error`,
// after undoing what had been started.
std::unique_ptr<SdlBackend> SdlBackend::open(engine::Engine& engine, const SdlOptions& options,
                                             std::string& error) {
    // Decided before SDL starts: the GL probe runs in a child that must not share our display.
    const RendererDecision choice =
        decideRenderer(options.renderer, hasGraphicsDevice(), [] { return probeGlRenderer(); });
    // After the probe's fork: the fonts' configuration loads while the window opens.
    SdlFonts::startLoading();
    if (choice.software) {
        // The window's surface must be a plain framebuffer, not one drawn through GL behind our back.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    } else {
        // Drops values set earlier in the process, so that a former software choice does not carry
        // over to this window.
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start the window system: ") + SDL_GetError();
        return nullptr;
    }
    if (TTF_Init() != 0) {
        // No backend exists yet to clean up, so SDL is shut down by hand. The text is taken first,
        // while the library still has it.
        error = std::string("cannot start the font renderer: ") + TTF_GetError();
        SDL_Quit();
        return nullptr;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // From here on the destructor does the cleaning up, so the failures below just return: it
    // copes with a missing window, renderer or painter.
    std::unique_ptr<SdlBackend> b(new SdlBackend(engine, options));
    // SDL reads this hint when a texture is created, so it must be set before the painter makes
    // any. "1" asks for linear filtering.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Touches arrive as left button mouse events too, which is why pumpEvents() has no finger
    // events to handle.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // Android's back button then comes in as the key SDLK_AC_BACK instead of leaving the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    b->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.windowWidth, options.windowHeight,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!b->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    if (!choice.software)
        b->renderer_ =
            SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Reached without a renderer in two cases: software was chosen, or the accelerated one could
    // not be created.
    if (!b->renderer_) b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!b->renderer_) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RenderSetLogicalSize(b->renderer_, static_cast<int>(SdlRenderer::kCanvasWidth),
                             static_cast<int>(SdlRenderer::kCanvasHeight));
    // The renderer's own fills and lines blend by their alpha; SDL's default would overwrite what
    // lies beneath.
    SDL_SetRenderDrawBlendMode(b->renderer_, SDL_BLENDMODE_BLEND);
    b->painter_ = std::make_unique<SdlRenderer>(b->renderer_);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(b->renderer_, &info);
    // Taken from the renderer that was really made, not from the choice. If GL was chosen but
    // failed, software_ is true while choice.software is false, and the log line names the
    // fallback.
    b->software_ = b->painter_->keepsPicture();
    engine::Log::info("Window: renderer {} ({}; --renderer {})", info.name ? info.name : "?",
                      b->software_ == choice.software ? choice.reason : "GL could not start, fell back",
                      rendererModeName(options.renderer));
    // With the default of 12 steps a second this is about 0.083 seconds; zero or a negative rate
    // counts as 1, so the division holds.
    engine.time().decorativeStep = 1.0 / std::max(1, options.decorativeFps);
    // The clock starts once everything is open, so the first frame is not charged for the time
    // that took.
    b->lastTicks_ = SDL_GetPerformanceCounter();
    return b;
}

std::optional<std::array<int, 4>> SdlBackend::screenRect(float x, float y, float width, float height) const {
    if (!window_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)))
        return std::nullopt;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(window_, &wx, &wy);
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ww <= 0 || wh <= 0) return std::nullopt;
    // The same letterboxing SDL's logical size applies to the drawing.
    const float scale = std::min(ww / SdlRenderer::kCanvasWidth, wh / SdlRenderer::kCanvasHeight);
    // Half of the spare room goes on each side. In an 800 by 960 window the scale is min(0.74,
    // 0.5) = 0.5, the canvas is 540 wide, left is 130 and top is 0; canvas x 100 then lies at wx +
    // 180.
    const float left = (ww - SdlRenderer::kCanvasWidth * scale) / 2,
                top = (wh - SdlRenderer::kCanvasHeight * scale) / 2;
    return std::array<int, 4>{wx + static_cast<int>(std::lround(left + x * scale)),
                              wy + static_cast<int>(std::lround(top + y * scale)),
                              static_cast<int>(std::lround(width * scale)),
                              static_cast<int>(std::lround(height * scale))};
}

SdlBackend::SdlBackend(engine::Engine& engine, const SdlOptions& options)
    : engine_(engine), options_(options) {}

// Takes things down in the reverse order of their making: the painter works on the renderer, and
// the renderer on the window. The libraries go last, since the destroy calls still need SDL.
SdlBackend::~SdlBackend() {
    painter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
}

// Empties the whole event queue before the engine's frame, so that frame sees all input that has
// arrived. mouseDown_ pairs the pointer events: the engine gets an Up or a Move only after a Down.
void SdlBackend::pumpEvents() {
    auto& events = engine_.eventSystem();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised_ = true;
            // The window's old content may be gone or of the wrong size here, and drawing only the
            // changed parts would leave the rest stale.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED)
                redraw_ = true;
            if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                minimised_ = false;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
                // A press that never sees its release must not stay held.
                mouseDown_ = false;
                // The point lies far outside the canvas, so the release does not count as a click
                // on what was pressed.
                events.pushPointer({engine::PointerPhase::Up, {1e6f, 1e6f}, 0});
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                mouseDown_ = true;
                // With a logical size set, SDL has already mapped the coordinates of button and
                // motion events into it, so toCanvas() is the only step left.
                events.pushPointer(
                    {engine::PointerPhase::Down,
                     SdlRenderer::toCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                     0});
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // A release whose press was already ended by the loss of focus is dropped here, so the
            // engine does not see two.
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                events.pushPointer(
                    {engine::PointerPhase::Up,
                     SdlRenderer::toCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                     0});
            }
            break;
        case SDL_MOUSEMOTION:
            // Moves count only as drags; hovering is not reported.
            if (mouseDown_)
                events.pushPointer(
                    {engine::PointerPhase::Move,
                     SdlRenderer::toCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                     0});
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            // Unlike the events' coordinates, SDL_GetMouseState answers in window coordinates, so
            // they need the mapping to logical ones first.
            SDL_GetMouseState(&x, &y);
            float lx = 0, ly = 0;
            SDL_RenderWindowToLogical(renderer_, x, y, &lx, &ly);
            // preciseY carries the fractions of smooth scrolling; where it is zero, the whole
            // steps in y are used.
            const float dy = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
            events.pushWheel({SdlRenderer::toCanvas(lx, ly), dy});
            break;
        }
        case SDL_TEXTINPUT:
            events.pushText({e.text.text});
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
                engine_.pressBack();
            } else if (k == SDLK_BACKSPACE) {
                events.pushEditKey(engine::EditKey::Backspace);
            } else if (k == SDLK_DELETE) {
                events.pushEditKey(engine::EditKey::Delete);
            } else if (k == SDLK_LEFT) {
                events.pushEditKey(engine::EditKey::Left);
            } else if (k == SDLK_RIGHT) {
                events.pushEditKey(engine::EditKey::Right);
            } else if (k == SDLK_HOME) {
                events.pushEditKey(engine::EditKey::Home);
            } else if (k == SDLK_END) {
                events.pushEditKey(engine::EditKey::End);
            } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
                events.pushEditKey(engine::EditKey::Enter);
            } else if (k == SDLK_v && (e.key.keysym.mod & KMOD_CTRL)) {
                if (char* clip = SDL_GetClipboardText()) {
                    // The clipboard text belongs to the caller and must go back through SDL_free,
                    // so it is copied first.
                    std::string text(clip);
                    SDL_free(clip);
                    // One line fields take the first line of what is pasted.
                    text = text.substr(0, text.find_first_of("\r\n"));
                    // "abc\r\ndef" gives "abc". Without a line break find_first_of returns npos
                    // and the whole text stays; a text that starts with a break leaves nothing to
                    // push.
                    if (!text.empty()) events.pushText({text});
                }
            }
            break;
        }
        default:
            break;
        }
    }
    // Text input (and the on-screen keyboard on a phone) only while a field has the keyboard.
    const bool wantText = events.focusedInputField() != nullptr;
    // textInput_ remembers what SDL was last told, so the calls are made on a change and not on
    // each frame.
    if (wantText != textInput_) {
        textInput_ = wantText;
        if (wantText)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
}

void SdlBackend::draw() {
    // Leaves redraw_ as it is, so a full redraw asked for while minimised still happens
    // afterwards.
    if (minimised_) return;
    // A still screen draws nothing; a moving part draws its rectangles only.
    const bool drawn =
        painter_->render(engine_, redraw_ ? SdlRenderer::Redraw::Full : SdlRenderer::Redraw::Changed);
    redraw_ = false;
    if (drawn) present();
}

// A full picture, or any picture of an accelerated renderer, takes the ordinary present. The path
// by rectangles falls back to it whenever it cannot do its work.
void SdlBackend::present() {
    if (!software_ || painter_->lastWasFull()) {
        SDL_RenderPresent(renderer_);
        return;
    }
    // The software renderer has drawn into the window's surface already; only the rectangles that
    // changed go to the display.
    SDL_RenderFlush(renderer_);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        SDL_RenderPresent(renderer_);
        return;
    }
    windowRects_.clear();
    for (const SDL_Rect& r : painter_->drawnRects()) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        SDL_RenderLogicalToWindow(renderer_, static_cast<float>(r.x), static_cast<float>(r.y), &x0, &y0);
        SDL_RenderLogicalToWindow(renderer_, static_cast<float>(r.x + r.w), static_cast<float>(r.y + r.h),
                                  &x1, &y1);
        // One pixel more on each side covers edges that scaling puts between pixels. At scale 0.5
        // without bars, {100, 200, 50, 40} maps to the corners 50,100 and 75,120 and becomes {49,
        // 99, 27, 22}.
        SDL_Rect w{x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 2};
        const SDL_Rect all{0, 0, surface->w, surface->h};
        SDL_Rect clipped{};
        // The added border can reach past the surface, so the rectangle is cut to it; one entirely
        // outside is left out.
        if (SDL_IntersectRect(&w, &all, &clipped)) windowRects_.push_back(clipped);
    }
    if (windowRects_.empty() || SDL_UpdateWindowSurfaceRects(window_, windowRects_.data(),
                                                             static_cast<int>(windowRects_.size())) != 0)
        SDL_RenderPresent(renderer_);
}

void SdlBackend::frame() {
    pumpEvents();
    const Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - lastTicks_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastTicks_ = now;
    // The cap keeps the game from leaping ahead after a stall: 2 seconds away count as 0.1.
    dt = std::clamp(dt, 0.0, kMaxFrameSeconds);
    engine_.frame(dt);
    draw();
    // Pace to the frame rate when vsync does not (software renderer, minimised window).
    const double budget = 1.0 / std::max(1, options_.fps);
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
    // At 60 frames a second the budget is 16.7 ms; after 5 ms of work it sleeps 11 ms, the
    // fraction being cut off. The test also keeps a negative rest from becoming a huge unsigned
    // delay.
    if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
}

void SdlBackend::run(const std::function<bool()>& keepGoing) {
    while (!closeRequested_ && keepGoing())
        frame();
}

// The time is checked after each frame, so at least one runs even for zero seconds, and the last
// may end past the limit.
void SdlBackend::runFor(double seconds) {
    const Uint64 start = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    do {
        frame();
    } while (!closeRequested_ && static_cast<double>(SDL_GetPerformanceCounter() - start) / freq < seconds);
}

// Draws first and reads before presenting, because the back buffer is only sure to hold the
// picture until then.
std::optional<SdlBackend::Picture> SdlBackend::capture(Capture how, std::string& error) {
    // A GL back buffer holds nothing after a present, so there the frame is always drawn again.
    const bool full = how == Capture::FullRedraw || !software_ || redraw_;
    painter_->render(engine_, full ? SdlRenderer::Redraw::Full : SdlRenderer::Redraw::Changed);
    redraw_ = false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        error = "no picture to capture";
        return std::nullopt;
    }
    Picture px;
    px.width = w;
    px.height = h;
    // The cast comes first so that the product is computed in size_t rather than int. A 540 by 960
    // output takes 2,073,600 bytes.
    px.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    // Read the whole output, letterbox bars included: reset the logical mapping while reading.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderSetViewport(renderer_, nullptr);
    const int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.rgba.data(), w * 4);
    // Restored before rc is looked at, so that a failed read does not leave later frames drawn
    // without the canvas scaling.
    SDL_RenderSetLogicalSize(renderer_, static_cast<int>(SdlRenderer::kCanvasWidth),
                             static_cast<int>(SdlRenderer::kCanvasHeight));
    SDL_RenderPresent(renderer_);
    if (rc != 0) {
        error = std::string("cannot read the window: ") + SDL_GetError();
        return std::nullopt;
    }
    return px;
}

std::string SdlBackend::screenshot(const std::filesystem::path& file) {
    std::string error;
    auto px = capture(Capture::AsShown, error);
    if (!px) return error;
    engine::ImageDecoder::Pixels pixels;
    pixels.width = px->width;
    pixels.height = px->height;
    pixels.data = px->rgba;
    pixels.stride = px->width * 4;
    auto png = engine::ImageDecoder::encodePng(pixels);
    if (!png) return "cannot encode the picture";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return "cannot write " + file.string();
    const bool ok = std::fwrite(png->data(), 1, png->size(), f) == png->size();
    // Buffered bytes may not reach the disk until the file is closed, so a failing fclose counts
    // as a failed write too.
    const bool closed = std::fclose(f) == 0;
    return ok && closed ? std::string() : "cannot write " + file.string();
}

std::unique_ptr<engine::ScreenshotService> SdlBackend::screenshotService() {
    return std::make_unique<WindowScreenshots>(*this);
}

} // namespace ludo::frontend
