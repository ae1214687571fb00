// Draws small scenes in a real window (under Xvfb in CI) and reads the pixels back from a
// screenshot decoded by stb, so what is checked is what a player would see.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "engine/resources/Sprite.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "frontend/sdl/SdlBackend.hpp"

using namespace ludo::engine;
using ludo::frontend::SdlBackend;

namespace {

// Channels are int and not bytes, so a failure message prints them as numbers and not as
// characters.
struct Rgb {
    int r, g, b;
};

class SdlRendererTest : public ::testing::Test {
protected:
    // A skip or a failed assertion in here keeps the test body from running, so the bodies use
    // canvas without checking it.
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./test.sh runs these under xvfb-run)";
        std::string error;
        backend = SdlBackend::open(engine, {}, error);
        ASSERT_TRUE(backend) << error;
        engine.scenes().registerScene("Canvas", [](Scene& s) { s.createRoot("Canvas"); });
        engine.scenes().loadSceneAsync("Canvas");
        // The scene load is asynchronous, so a frame runs before the canvas is looked up.
        engine.runFrames(1);
        canvas = engine.find("Canvas");
        ASSERT_NE(canvas, nullptr);
        canvas->transform().sizeDelta = {1080, 1920};
    }

    // The point is the centre of the box, with y up. The returned image is still attached to its
    // object, so a test can change its fill, turn or sprite before it runs the frame that gets
    // drawn.
    Image& box(const char* name, Vec2 at, Vec2 size, Color c, GameObject* parent = nullptr) {
        auto& o = (parent ? *parent : *canvas).createChild(name);
        o.transform().localPosition = {at.x, at.y, 0};
        o.transform().sizeDelta = size;
        auto& img = o.addComponent<Image>();
        img.color = c;
        return img;
    }

    // Screenshot of the window; the default window is 540x960, half the canvas.
    void shoot() {
        // The process id in the name keeps test processes running side by side from overwriting
        // each other's picture.
        const auto file =
            std::filesystem::temp_directory_path() / ("ludo-sdl-" + std::to_string(::getpid()) + ".png");
        ASSERT_EQ(backend->screenshot(file), "");
        shot = ImageDecoder::decodeFile(file);
        std::filesystem::remove(file);
        ASSERT_TRUE(shot);
        // at() has the half scale and the row length of this window built in, so another size
        // would make it read the wrong pixels.
        ASSERT_EQ(shot->width, 540);
        ASSERT_EQ(shot->height, 960);
    }

    // The pixel under a canvas point.
    Rgb at(float cx, float cy) const {
        // Canvas points have their origin in the middle and y up, pixels start at the top left
        // with y down, and two canvas units make one pixel. So (-300, 300) is pixel (120, 330). cx
        // must stay below 540 and cy above -960, or the index leaves the row or the picture.
        const int x = static_cast<int>((cx + 540) / 2), y = static_cast<int>((960 - cy) / 2);
        const auto* p = &shot->rgba[(static_cast<std::size_t>(y) * shot->width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    // Each channel may be off by up to 23, which leaves room for blending and filtering but still
    // tells the test colours apart.
    static bool near(Rgb a, Rgb b) {
        return std::abs(a.r - b.r) < 24 && std::abs(a.g - b.g) < 24 && std::abs(a.b - b.b) < 24;
    }

    // Members are destroyed in reverse order, so the backend goes before the engine it was opened
    // with.
    Engine engine;
    std::unique_ptr<SdlBackend> backend;
    GameObject* canvas = nullptr;
    SpritePtr shot;
};

TEST_F(SdlRendererTest, ImagesFillsRotationOrderAndVisibility) {
    box("Red", {0, 0}, {200, 200}, Color::rgba8(255, 0, 0));
    auto& half = box("HalfGreen", {0, 500}, {400, 100}, Color::rgba8(0, 255, 0));
    half.setFillAmount(0.5f);
    auto& bar = box("Blue", {0, -500}, {400, 40}, Color::rgba8(0, 0, 255));
    // Turned, the bar covers y -700 to -300 and x -20 to 20. That is why (0, -650) must be blue,
    // while (150, -500), which the bar would cover unturned, must be black.
    bar.gameObject().transform().localRotation = 90;
    auto& ring = box("Ring", {-300, -300}, {300, 300}, Color::rgba8(255, 255, 0));
    // A quarter swept clockwise from the top is the upper right quadrant. The ring's centre is
    // (-300, -300), so (-225, -225) lies in it and (-375, -225), in the upper left, does not.
    ring.fillMethod = FillMethod::Radial360;
    ring.fillOrigin = FillOrigin::RadialTop;
    ring.fillClockwise = true;
    ring.setFillAmount(0.25f);
    // Both share a centre: Over reaches 50 units from it and Under 100, so (370, 300) shows Under
    // alone.
    box("Under", {300, 300}, {200, 200}, Color::rgba8(255, 0, 0));
    box("Over", {300, 300}, {100, 100}, Color::rgba8(0, 255, 255));
    box("Hidden", {300, -300}, {200, 200}, Color::rgba8(255, 255, 255)).gameObject().setActive(false);
    box("Faded", {-300, 300}, {200, 200}, Color::rgba8(255, 255, 255, 0));
    engine.runFrames(1);
    shoot();

    const Rgb black{0, 0, 0};
    struct Case {
        const char* what;
        float x, y;
        Rgb want;
    } cases[] = {
        {"plain image", 0, 0, {255, 0, 0}},
        {"outside it", 150, 0, black},
        {"filled half", -100, 500, {0, 255, 0}},
        {"unfilled half", 100, 500, black},
        {"rotated bar, along its new length", 0, -650, {0, 0, 255}},
        {"rotated bar, across", 150, -500, black},
        {"radial quarter from the top, clockwise", -225, -225, {255, 255, 0}},
        {"radial, not yet swept", -375, -225, black},
        {"later sibling on top", 300, 300, {0, 255, 255}},
        {"earlier sibling around it", 370, 300, {255, 0, 0}},
        {"inactive object", 300, -300, black},
        {"transparent colour", -300, 300, black},
    };
    for (const auto& c : cases) {
        const Rgb got = at(c.x, c.y);
        EXPECT_TRUE(near(got, c.want)) << c.what << ": got " << got.r << "," << got.g << "," << got.b;
    }
}

TEST_F(SdlRendererTest, TurnedAndMirroredPicturesShowEachCornerWhereTheTransformPutsIt) {
    // Quadrants of four colours: the picture's top left is red, top right green, bottom left blue,
    // bottom right white.
    auto quads = std::make_shared<Sprite>();
    quads->name = "quadrants";
    quads->width = quads->height = 64;
    quads->rgba.resize(64 * 64 * 4);
    const Rgb colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Row 0 is the top of the picture, so the index runs top left, top right, bottom left,
            // bottom right: pixel (40, 10) gives 1, green.
            const Rgb c = colours[(y < 32 ? 0 : 2) + (x < 32 ? 0 : 1)];
            auto* p = &quads->rgba[(static_cast<std::size_t>(y) * 64 + x) * 4];
            p[0] = static_cast<std::uint8_t>(c.r);
            p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.b);
            p[3] = 255;
        }
    struct Case {
        const char* what;
        Vec2 at;
        float degrees;
        Vec3 scale;
    } cases[] = {
        {"a quarter turn", {-260, 500}, 90, {1, 1, 1}},
        {"thirty degrees", {260, 500}, 30, {1, 1, 1}},
        {"mirrored and turned", {-260, -100}, 45, {-1, 1, 1}},
        {"smaller, turned the other way", {260, -100}, -60, {0.7f, 0.7f, 1}},
        {"upside down", {0, -600}, 180, {1, 1, 1}},
    };
    std::vector<GameObject*> objects;
    for (const auto& c : cases) {
        auto& img = box(c.what, c.at, {300, 300}, Color::rgba8(255, 255, 255));
        img.sprite = quads;
        img.gameObject().transform().localRotation = c.degrees;
        img.gameObject().transform().localScale = c.scale;
        objects.push_back(&img.gameObject());
    }
    engine.runFrames(1);
    shoot();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // The expected place comes from the object's own matrix, so the drawing is checked against
        // the transform and not against a fixed table of points. Upside down, the red centre (-75,
        // 75) turns to (75, -75) about the box's middle.
        const Affine2 world = objects[i]->transform().worldMatrix();
        // Quadrant centres in the object's own space (y up): top left, top right, bottom left, right.
        const Vec2 centres[4] = {{-75, 75}, {75, 75}, {-75, -75}, {75, -75}};
        for (int q = 0; q < 4; ++q) {
            const Vec2 p = world.apply(centres[q]);
            const Rgb got = at(p.x, p.y);
            EXPECT_TRUE(near(got, colours[q]))
                << "quadrant " << q << ": got " << got.r << "," << got.g << "," << got.b;
        }
    }
}

TEST_F(SdlRendererTest, TextIsDrawnInsideItsBoxWithItsColour) {
    auto& o = canvas->createChild("Title");
    o.transform().sizeDelta = {800, 200};
    auto& t = o.addComponent<Text>("LUDO");
    t.fontSize = 160;
    t.alignment = TextAnchor::MiddleCenter;
    t.color = Color::rgba8(255, 255, 255);
    engine.runFrames(1);
    shoot();
    int lit = 0, outside = 0;
    // Samples every second pixel each way, 200 by 50 points. Only bright ones count, so the dim
    // edges of the glyphs are left out.
    for (int x = -400; x < 400; x += 4)
        for (int y = -100; y < 100; y += 4) {
            const Rgb p = at(static_cast<float>(x), static_cast<float>(y));
            if (p.r > 128 && p.g > 128 && p.b > 128) ++lit;
        }
    // The box ends at y 100, so a row at 300 must be wholly black.
    for (int x = -400; x < 400; x += 8) {
        const Rgb p = at(static_cast<float>(x), 300);
        if (p.r + p.g + p.b > 0) ++outside;
    }
    EXPECT_GT(lit, 100) << "the glyphs cover a good share of the box";
    EXPECT_EQ(outside, 0);
}

} // namespace
