// The window draws only the rectangles where its picture changed. These tests move, tint, rotate,
// reorder, hide and scroll parts of a real window's scene and compare, pixel for pixel, the picture
// the window shows after drawing its changed rectangles with the picture a full redraw gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/resources/Sprite.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "frontend/sdl/SdlBackend.hpp"

using namespace ludo::engine;
using ludo::frontend::RendererMode;
using ludo::frontend::SdlBackend;
using ludo::frontend::SdlOptions;

namespace {

// A picture with hard edges, soft alpha and a gradient, so that a misplaced or half-drawn copy shows.
SpritePtr checker(int size, int height = 0) {
    // A height of 0, the default, gives a square picture.
    auto s = std::make_shared<Sprite>();
    s->name = "checker";
    s->width = size;
    s->height = height > 0 ? height : size;
    s->rgba.resize(static_cast<std::size_t>(s->width) * s->height * 4);
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) {
            auto* p = &s->rgba[(static_cast<std::size_t>(y) * s->width + x) * 4];
            // Squares of 8 by 8 pixels: at (8, 0) the sum is 1 and the square is off, at (8, 8) it
            // is 2 and on. Off squares are half transparent and their red grows with x, so a copy
            // shifted by one pixel differs.
            const bool on = ((x / 8) + (y / 8)) % 2 == 0;
            p[0] = static_cast<std::uint8_t>(on ? 250 : x * 255 / s->width);
            p[1] = static_cast<std::uint8_t>(y * 255 / s->height);
            p[2] = static_cast<std::uint8_t>(on ? 40 : 200);
            p[3] = static_cast<std::uint8_t>(on ? 255 : 120);
        }
    return s;
}

class SdlChangedRectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./test.sh runs these under xvfb-run)";
        SdlOptions options;
        options.renderer = RendererMode::Software;
        std::string error;
        backend = SdlBackend::open(engine, options, error);
        ASSERT_TRUE(backend) << error;
        ASSERT_TRUE(backend->software());
        // The scene is loaded through the scene manager, and the frame that follows lets the load
        // finish, before which find() could not return the canvas.
        engine.scenes().registerScene("Canvas", [](Scene& s) { s.createRoot("Canvas"); });
        engine.scenes().loadSceneAsync("Canvas");
        engine.runFrames(1);
        canvas = engine.find("Canvas");
        ASSERT_NE(canvas, nullptr);
        canvas->transform().sizeDelta = {1080, 1920};
    }

    GameObject& box(GameObject& parent, const char* name, Vec2 at, Vec2 size, Color c,
                    SpritePtr sprite = {}) {
        // Positions are relative to the parent. Children are drawn in the order they are created,
        // so a later box covers an earlier one. Without a sprite the image is a plain area of
        // colour. The parent owns the new object.
        auto& o = parent.createChild(name);
        o.transform().localPosition = {at.x, at.y, 0};
        o.transform().sizeDelta = size;
        auto& img = o.addComponent<Image>(sprite);
        img.color = c;
        return o;
    }

    SdlBackend::Picture picture(SdlBackend::Capture how) {
        std::string error;
        auto p = backend->capture(how, error);
        EXPECT_TRUE(p) << error;
        // A failed capture is recorded as a test failure and gives an empty picture, so the caller
        // can go on without a null check.
        return p ? *p : SdlBackend::Picture{};
    }

    // Pixels that differ between two pictures of the same size, with the first one for the message.
    static int differing(const SdlBackend::Picture& a, const SdlBackend::Picture& b, std::string& first) {
        // Pictures of different sizes give -1, which fails the comparison with 0 that the tests
        // make.
        if (a.width != b.width || a.height != b.height) return -1;
        int n = 0;
        // Compares red, green and blue and leaves alpha out. The byte index becomes a position for
        // the message: in a picture 540 wide, byte 2168 is pixel 542, at column 2 of row 1.
        for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4)
            if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2]) {
                if (n++ == 0) {
                    const std::size_t px = i / 4;
                    first = "first at " + std::to_string(px % static_cast<std::size_t>(a.width)) + "," +
                            std::to_string(px / static_cast<std::size_t>(a.width));
                }
            }
        return n;
    }

    // Declared before the backend that was opened on it, so it is destroyed after it. The canvas
    // pointer is borrowed from the engine's scene.
    Engine engine;
    std::unique_ptr<SdlBackend> backend;
    GameObject* canvas = nullptr;
};

TEST_F(SdlChangedRectsTest, EachChangeDrawsItsRectanglesOnlyAndTheResultEqualsAFullRedraw) {
    const SpritePtr art = checker(64);
    // The backdrop shows one texel per pixel of the half-size window (as vector art is rasterised),
    // the other pictures are stretched.
    box(*canvas, "Backdrop", {0, 0}, {1080, 1920}, Color::rgba8(200, 220, 255), checker(540, 960));
    // At half size, 128 logical pixels are 64 window pixels, the size of the sprite, so this
    // picture is copied without stretching. A later step moves it by 3, which is 1.5 window pixels
    // and forces it off the grid.
    GameObject& badge = box(*canvas, "Badge", {100, -300}, {128, 128}, Color::white(), checker(64));
    GameObject& rays = box(*canvas, "Rays", {0, 300}, {500, 500}, Color::rgba8(255, 200, 0, 90), art);
    // A stretched picture under the pieces, cut by every rectangle they dirty.
    box(*canvas, "Panel", {-250, -300}, {520, 340}, Color::rgba8(255, 230, 200), art);
    GameObject& piece = box(*canvas, "Piece", {-300, -300}, {90, 90}, Color::rgba8(0, 200, 60));
    GameObject& other = box(*canvas, "Other", {-250, -300}, {90, 90}, Color::rgba8(200, 0, 60), art);
    GameObject& ring = box(*canvas, "Ring", {300, -500}, {160, 160}, Color::rgba8(255, 255, 255));
    auto& ringImage = *ring.getComponent<Image>();
    ringImage.fillMethod = FillMethod::Radial360;
    ringImage.setFillAmount(0.3f);
    GameObject& rounded = box(*canvas, "Rounded", {250, 600}, {300, 120}, Color::rgba8(90, 90, 250));
    rounded.getComponent<Image>()->setCornerRadii(40, 40, 40, 40);
    auto& label = canvas->createChild("Label");
    label.transform().localPosition = {0, -800, 0};
    label.transform().sizeDelta = {700, 120};
    auto& text = label.addComponent<Text>("12 coins");
    text.fontSize = 72;
    text.alignment = TextAnchor::MiddleCenter;
    text.color = Color::rgba8(255, 255, 255);
    // A scroll view: its content is cut at the viewport's edges.
    GameObject& view = box(*canvas, "Scroll", {-250, 500}, {400, 300}, Color::rgba8(10, 10, 10));
    auto& scroll = view.addComponent<ScrollRect>();
    GameObject& content = view.createChild("Content");
    content.transform().sizeDelta = {400, 900};
    scroll.setContent(&content);
    GameObject& row = box(content, "Row", {0, 100}, {380, 180}, Color::rgba8(240, 120, 0), art);
    engine.runFrames(1);

    // The first picture is a whole one; after it, a still tree draws nothing.
    (void)picture(SdlBackend::Capture::AsShown);
    EXPECT_TRUE(backend->painter().lastWasFull());
    // render() returns false when it had nothing to draw.
    EXPECT_FALSE(backend->painter().render(engine)) << "nothing changed, nothing is drawn";

    struct Step {
        const char* what;
        std::function<void()> change;
        long long maxArea; ///< logical pixels the changed rectangles may cover
    };
    // The steps build on one another, so their order counts: a part must be hidden before it can
    // be shown again. The limits leave some room above what a change needs. A 90 by 90 piece
    // covers 8,100 pixels at its old place and 8,100 at its new one, against 40,000. A turning 500
    // by 500 picture needs at most a square with sides of about 707, some 500,000, against
    // 520,000. The scroll view's 400 by 300 is 120,000, against 160,000.
    const std::vector<Step> steps = {
        {"a piece moves", [&] { piece.transform().localPosition.x += 37; }, 40'000},
        {"a piece moves over another", [&] { piece.transform().localPosition.x += 40; }, 40'000},
        {"a picture copied texel for texel moves", [&] { badge.transform().localPosition.x += 24; }, 40'000},
        {"it moves off the pixel grid", [&] { badge.transform().localPosition.y += 3; }, 40'000},
        {"the lower one is put on top", [&] { piece.setAsLastSibling(); }, 40'000},
        {"a decoration turns", [&] { rays.transform().localRotation += 7.5f; }, 520'000},
        {"a tint fades", [&] { rays.getComponent<Image>()->color.a = 0.2f; }, 520'000},
        {"a timer ring runs down", [&] { ringImage.setFillAmount(0.55f); }, 40'000},
        {"a text changes", [&] { text.text = "1,250 coins"; }, 120'000},
        {"a part is hidden", [&] { other.setActive(false); }, 20'000},
        {"it is shown again", [&] { other.setActive(true); }, 20'000},
        {"a rounded panel grows",
         [&] {
             rounded.transform().localScale = {1.1f, 1.1f, 1};
         },
         60'000},
        {"a list scrolls under its viewport's edge", [&] { content.transform().localPosition.y += 90; },
         160'000},
        {"a sprite is swapped", [&] { row.getComponent<Image>()->sprite = checker(32); }, 160'000},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        engine.runFrames(1);
        // The picture as shown has to be taken first. A full redraw before it would paint over
        // whatever the changed rectangles had missed, and the two pictures would agree regardless.
        const SdlBackend::Picture shown = picture(SdlBackend::Capture::AsShown);
        ASSERT_FALSE(backend->painter().lastWasFull()) << "a small change drew the whole canvas";
        // Adds up the rectangles singly, so a spot covered by two counts twice. A sum of 0 would
        // mean that the change went unnoticed.
        long long area = 0;
        for (const SDL_Rect& r : backend->painter().drawnRects())
            area += static_cast<long long>(r.w) * r.h;
        EXPECT_GT(area, 0);
        EXPECT_LE(area, s.maxArea);
        const SdlBackend::Picture full = picture(SdlBackend::Capture::FullRedraw);
        std::string where;
        EXPECT_EQ(differing(shown, full, where), 0) << where;
    }
}

TEST_F(SdlChangedRectsTest, AChangeCoveringMostOfTheCanvasIsOneFullRedraw) {
    GameObject& big = box(*canvas, "Big", {0, 0}, {1000, 1800}, Color::rgba8(200, 30, 30));
    engine.runFrames(1);
    (void)picture(SdlBackend::Capture::AsShown);
    // The box covers 1,800,000 of the canvas's 2,073,600 pixels, and its old and new places
    // together 1020 by 1800, about 89 percent. At that share the painter is expected to give up on
    // rectangles and draw everything once.
    big.transform().localPosition.x += 20;
    engine.runFrames(1);
    const SdlBackend::Picture shown = picture(SdlBackend::Capture::AsShown);
    EXPECT_TRUE(backend->painter().lastWasFull());
    const SdlBackend::Picture full = picture(SdlBackend::Capture::FullRedraw);
    std::string where;
    EXPECT_EQ(differing(shown, full, where), 0) << where;
}

// A picture that fades to nothing inside its circle (the start-up rays) turns inside that circle:
// after its first turn only the circle's square is drawn again, not the turned square's larger box,
// and what is shown is still what a full redraw shows.
TEST_F(SdlChangedRectsTest, APictureFadedInsideItsCircleRedrawsOnlyThatCircleAsItTurns) {
    auto disc = std::make_shared<Sprite>();
    disc->name = "disc";
    disc->width = disc->height = 128;
    disc->rgba.resize(128 * 128 * 4);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 64, dy = static_cast<float>(y) + 0.5f - 64;
            auto* p = &disc->rgba[(static_cast<std::size_t>(y) * 128 + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 2);
            p[1] = static_cast<std::uint8_t>(y * 2);
            p[2] = 90;
            p[3] = dx * dx + dy * dy < 60.0f * 60.0f ? 200 : 0;
        }
    box(*canvas, "Backdrop", {0, 0}, {1080, 1920}, Color::rgba8(200, 220, 255), checker(540, 960));
    GameObject& rays = box(*canvas, "Rays", {0, 300}, {600, 600}, Color::rgba8(255, 200, 0, 160), disc);
    engine.runFrames(1);
    (void)picture(SdlBackend::Capture::AsShown);
    // The turned square's box at 30 degrees is 600 (cos 30 + sin 30) = 820 a side.
    const long long turnedBox = 820LL * 820, circleBox = 610LL * 610;
    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        rays.transform().localRotation = 30.0f + 7.0f * static_cast<float>(turn);
        engine.runFrames(1);
        const SdlBackend::Picture shown = picture(SdlBackend::Capture::AsShown);
        long long area = 0;
        for (const SDL_Rect& r : backend->painter().drawnRects())
            area += static_cast<long long>(r.w) * r.h;
        if (turn > 0) {
            EXPECT_LE(area, circleBox);
        }
        EXPECT_LT(area, turnedBox * 2);
        const SdlBackend::Picture full = picture(SdlBackend::Capture::FullRedraw);
        std::string where;
        EXPECT_EQ(differing(shown, full, where), 0) << where;
    }
}

} // namespace
