// Draws small scenes in a real window (under Xvfb in CI) and reads the pixels back from a
// screenshot decoded by stb, so what is checked is what a player would see.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "frontend/sdl/SdlBackend.hpp"

using namespace ludo::engine;
using ludo::frontend::SdlBackend;

namespace {

struct Rgb {
    int r, g, b;
};

class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./test.sh runs these under xvfb-run)";
        std::string error;
        backend = SdlBackend::open(engine, {}, error);
        ASSERT_TRUE(backend) << error;
        engine.scenes().registerScene("Canvas", [](Scene& s) { s.createRoot("Canvas"); });
        engine.scenes().loadSceneAsync("Canvas");
        engine.runFrames(1);
        canvas = engine.find("Canvas");
        ASSERT_NE(canvas, nullptr);
        canvas->transform().sizeDelta = {1080, 1920};
    }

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
        const auto file =
            std::filesystem::temp_directory_path() / ("ludo-sdl-" + std::to_string(::getpid()) + ".png");
        ASSERT_EQ(backend->screenshot(file), "");
        shot = ImageDecoder::decodeFile(file);
        std::filesystem::remove(file);
        ASSERT_TRUE(shot);
        ASSERT_EQ(shot->width, 540);
        ASSERT_EQ(shot->height, 960);
    }

    // The pixel under a canvas point.
    Rgb at(float cx, float cy) const {
        const int x = static_cast<int>((cx + 540) / 2), y = static_cast<int>((960 - cy) / 2);
        const auto* p = &shot->rgba[(static_cast<std::size_t>(y) * shot->width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    static bool near(Rgb a, Rgb b) {
        return std::abs(a.r - b.r) < 24 && std::abs(a.g - b.g) < 24 && std::abs(a.b - b.b) < 24;
    }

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
    bar.gameObject().transform().localRotation = 90;
    auto& ring = box("Ring", {-300, -300}, {300, 300}, Color::rgba8(255, 255, 0));
    ring.fillMethod = FillMethod::Radial360;
    ring.fillOrigin = FillOrigin::RadialTop;
    ring.fillClockwise = true;
    ring.setFillAmount(0.25f);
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
    for (int x = -400; x < 400; x += 4)
        for (int y = -100; y < 100; y += 4) {
            const Rgb p = at(static_cast<float>(x), static_cast<float>(y));
            if (p.r > 128 && p.g > 128 && p.b > 128) ++lit;
        }
    for (int x = -400; x < 400; x += 8) {
        const Rgb p = at(static_cast<float>(x), 300);
        if (p.r + p.g + p.b > 0) ++outside;
    }
    EXPECT_GT(lit, 100) << "the glyphs cover a good share of the box";
    EXPECT_EQ(outside, 0);
}

} // namespace
