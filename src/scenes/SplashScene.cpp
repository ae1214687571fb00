#include "scenes/SplashScene.hpp"

#include "scenes/DialogPrefabs.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Scene.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "scenes/SceneKit.hpp"
#include "session/ServerManager.hpp"
#include "session/SplashView.hpp"

namespace ludo::scenes {

using engine::Color;
using engine::GameObject;
using namespace kit;

void buildSplashScene(engine::Scene& scene) {
    // The hub first, so that its log switch is in place before the screen's first frame.
    GameObject& hubObject = scene.createRoot("ServerManager");
    auto& hub = hubObject.addComponent<session::ServerManager>();
    // The in-app log viewer: the log is written while this object is active.
    hub.reporter = &hubObject.createChild("Reporter");
    // The objects that live for the whole run: sound player, confirmation dialog, advert manager.
    ensureRunObjects(scene);

    GameObject& canvas = place(scene.createRoot("SplashCanvas"), 0, 0, 1080, 1920);
    auto& art = engine::Resources::instance();
    // Plain colours stand in for the art a build may lack.
    auto& backdrop = image(canvas, "", {.color = Color::rgba8(18, 24, 48)});
    if (auto s = art.sprite("Ui/splash")) {
        backdrop.sprite = s;
        backdrop.color = Color::white();
    }
    auto& view = canvas.addComponent<session::SplashView>();

    view.LogoBgEffect =
        &decor(child(canvas, "LogoBgEffect", 0, 220, 760, 760), "Ui/rays", Color::rgba8(255, 196, 0, 90));

    auto& logoImage = decor(child(canvas, "Logo", 0, 220, 520, 520), "Ui/logo");
    logoImage.preserveAspect = true;
    if (!logoImage.sprite) logoImage.setCornerRadii(60, 60, 60, 60);

    text(child(canvas, "Title", 0, -220, 900, 160), "LUDO", 140,
         {.color = Color::rgba8(255, 214, 64), .bold = true});

    // Below the dice of the art, so that it covers none of it.
    GameObject& bar = child(canvas, "gameTarnelAnimSlider", 0, -810, 800, 64);
    auto& track = image(bar, "", {.color = Color::rgba8(255, 255, 255, 60)});
    track.setCornerRadii(22, 22, 22, 22);
    if (auto s = art.sprite("Ui/progress-frame")) {
        track.sprite = s;
        track.color = Color::white();
    }
    auto& slider = bar.addComponent<engine::Slider>();
    GameObject& fill = child(bar, "Fill", 0, 0, 780, 44);
    auto& fillImage = image(fill, "", {.color = Color::rgba8(76, 200, 90)});
    fillImage.fillMethod = engine::FillMethod::Horizontal;
    fillImage.fillOrigin = engine::FillOrigin::Left;
    fillImage.setCornerRadii(22, 22, 22, 22);
    if (auto s = art.sprite("Ui/progress-fill")) {
        fillImage.sprite = s;
        fillImage.color = Color::white();
    }
    slider.setFillImage(&fillImage);
    slider.setValueWithoutNotify(0);
    fillImage.setFillAmount(0);
    view.gameTarnelAnimSlider = &slider;
}

} // namespace ludo::scenes
