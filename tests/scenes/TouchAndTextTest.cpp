// Every control a finger presses takes taps from at least 144 x 144 logical pixels (48 dp in the
// 1080 x 1920 canvas), and no text is drawn below 36 logical pixels, in every scene the game
// registers and every panel those scenes build, shown or hidden. The walk knows no screen by name,
// so screens added later are held to the same measure.
#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "frontend/headless/HeadlessServices.hpp"
#include "scenes/SceneRegistry.hpp"

namespace {

using ludo::engine::GameObject;

constexpr float minTouch = 144.0f;
constexpr float minText = 36.0f;
const std::vector<std::string> sceneNames{"SplashScreen", "LobbyScene", "Board", "LocalPlayerBoard",
                                          "withComputerPlayerBoard"};

/// Where an object lies on the canvas, ignoring turns (the board turns by quarter turns, which keeps
/// both sides to measure) and treating a scale of 0 as 1: a closed pop-up opens at its full size.
struct Placed {
    float x = 0, y = 0;   ///< centre
    float sx = 1, sy = 1; ///< scale from the root
};

float opened(float s) {
    return std::abs(s) < 1e-6f ? 1.0f : std::abs(s);
}

struct Box {
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    bool empty() const { return left > right; }
    void add(float l, float r, float b, float t) {
        left = std::min(left, l);
        right = std::max(right, r);
        bottom = std::min(bottom, b);
        top = std::max(top, t);
    }
};

std::string pathOf(const GameObject& o) {
    std::string p = o.name();
    for (const GameObject* a = o.parent(); a; a = a->parent())
        p = a->name() + "/" + p;
    return p;
}

class TouchAndTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ludo::engine::Prefs::install(ludo::engine::Prefs::openInMemory());
        ludo::engine::Services::install(ludo::frontend::headless::services());
        ludo::engine::Log::setEnabled(false);
    }
    void TearDown() override {
        engine_.reset();
        ludo::engine::Log::setEnabled(true);
        ludo::engine::Services::install(nullptr);
        ludo::engine::Prefs::install(nullptr);
    }

    void load(const std::string& scene) {
        engine_.reset();
        engine_ = std::make_unique<ludo::engine::Engine>();
        ludo::scenes::registerAll(engine_->scenes());
        engine_->scenes().loadSceneAsync(scene);
        engine_->runFrames(3);
    }

    /// Walks `o` and below: each control's tap area (its own catching graphics and those under it up
    /// to the next control), and each text's drawn size.
    void walk(const GameObject& o, Placed at, std::vector<std::string>& faults, int& controls, int& texts) {
        const auto& t = o.transform();
        Placed here{at.x + at.sx * t.localPosition.x, at.y + at.sy * t.localPosition.y,
                    at.sx * opened(t.localScale.x), at.sy * opened(t.localScale.y)};
        if (o.getComponent<ludo::engine::Selectable>()) {
            ++controls;
            Box box;
            collect(o, here, box, true);
            const float w = box.empty() ? 0 : box.right - box.left;
            const float h = box.empty() ? 0 : box.top - box.bottom;
            if (w < minTouch - 0.5f || h < minTouch - 0.5f) {
                std::ostringstream s;
                s << "control " << pathOf(o) << " takes taps from " << w << " x " << h;
                faults.push_back(s.str());
            }
        }
        if (const auto* text = o.getComponent<ludo::engine::Text>()) {
            ++texts;
            const int size = text->bestFit ? std::min(text->fontSize, text->bestFitMinSize) : text->fontSize;
            const float drawn = static_cast<float>(size) * here.sy;
            if (drawn < minText - 0.05f) {
                std::ostringstream s;
                s << "text " << pathOf(o) << " (\"" << text->text.substr(0, 30) << "\") drawn at " << drawn;
                faults.push_back(s.str());
            }
        }
        for (const auto& c : o.children())
            walk(*c, here, faults, controls, texts);
    }

    static void collect(const GameObject& o, Placed here, Box& box, bool self) {
        if (!self && o.getComponent<ludo::engine::Selectable>()) return; // its own taps
        for (const auto& comp : o.components()) {
            const auto* g = dynamic_cast<const ludo::engine::Graphic*>(comp.get());
            if (!g || !g->raycastTarget) continue;
            const auto& t = o.transform();
            const float w = t.sizeDelta.x * here.sx, h = t.sizeDelta.y * here.sy;
            const float cx = here.x + (0.5f - t.pivot.x) * w, cy = here.y + (0.5f - t.pivot.y) * h;
            box.add(cx - w / 2, cx + w / 2, cy - h / 2, cy + h / 2);
        }
        for (const auto& c : o.children()) {
            const auto& t = c->transform();
            Placed next{here.x + here.sx * t.localPosition.x, here.y + here.sy * t.localPosition.y,
                        here.sx * opened(t.localScale.x), here.sy * opened(t.localScale.y)};
            collect(*c, next, box, false);
        }
    }

    std::unique_ptr<ludo::engine::Engine> engine_;
};

TEST_F(TouchAndTextTest, EveryControlAndTextOfEverySceneIsBigEnough) {
    for (const std::string& scene : sceneNames) {
        SCOPED_TRACE(scene);
        load(scene);
        ASSERT_EQ(engine_->scenes().activeSceneName(), scene);
        std::vector<std::string> faults;
        int controls = 0, texts = 0;
        for (const auto& root : engine_->scenes().activeScene()->roots())
            walk(*root, {}, faults, controls, texts);
        for (const auto& root : engine_->scenes().keptScene().roots())
            walk(*root, {}, faults, controls, texts);
        // The walk reached the screens at all (a scene that failed to build would pass vacuously).
        EXPECT_GT(controls, 0);
        EXPECT_GT(texts, 0);
        std::string all;
        for (const auto& f : faults)
            all += "\n  " + f;
        EXPECT_TRUE(faults.empty()) << faults.size() << " below the measure:" << all;
    }
}

TEST_F(TouchAndTextTest, ATapBesideASmallDrawnControlStillReachesIt) {
    // Drawn smaller than a finger: the lobby's coin plus (64) and the board's chat button (72). A tap
    // 70 pixels right of and above their centres lands on them, as the window would deliver it.
    struct Case {
        const char* scene;
        const char* path;
    };
    for (Case c : {Case{"LobbyScene", "LobbyCanvas/LobbyView/TopBar/Balance/AddCash"},
                   Case{"Board", "BoardCanvas/Seats/PlayerView0/gift"}}) {
        SCOPED_TRACE(c.path);
        load(c.scene);
        GameObject* control = engine_->scenes().find(c.path);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->activeInHierarchy());
        const auto at = control->transform().position();
        GameObject* hit = engine_->eventSystem().raycast({at.x + 70, at.y + 70});
        while (hit && hit != control)
            hit = hit->parent();
        EXPECT_EQ(hit, control);
        // And not from anywhere: well outside the finger's reach the tap goes elsewhere.
        GameObject* far = engine_->eventSystem().raycast({at.x + 120, at.y + 120});
        while (far && far != control)
            far = far->parent();
        EXPECT_EQ(far, nullptr);
    }
}

} // namespace
