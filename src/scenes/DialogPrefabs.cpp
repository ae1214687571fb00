#include "scenes/DialogPrefabs.hpp"

#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Scene.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "services/AdManager.hpp"
#include "ui/ConfirmView.hpp"
#include "ui/InformationView.hpp"
#include "ui/LanguageController.hpp"
#include "ui/LoaderView.hpp"
#include "ui/MessageView.hpp"
#include "ui/SoundManager.hpp"
#include "ui/TextLocalization.hpp"

namespace ludo::scenes {

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Text;
using engine::TextAnchor;

namespace {

GameObject& place(GameObject& o, float x, float y, float width, float height) {
    o.transform().localPosition = {x, y, 0};
    o.transform().sizeDelta = {width, height};
    return o;
}

Image& image(GameObject& o, const char* sprite, Color color = Color::white()) {
    auto& img = o.addComponent<Image>(engine::Resources::instance().sprite(sprite));
    img.color = color;
    return img;
}

Text& text(GameObject& o, std::string initial, int size, TextAnchor alignment = TextAnchor::MiddleCenter) {
    auto& t = o.addComponent<Text>(std::move(initial));
    t.fontSize = size;
    t.alignment = alignment;
    return t;
}

/// A full-screen shade that also keeps taps from reaching what lies under the dialog.
Image& shade(GameObject& o, float alpha) {
    place(o, 0, 0, 1080, 1920);
    auto& img = o.addComponent<Image>();
    img.color = Color{0, 0, 0, alpha};
    return img;
}

engine::Button& labelButton(GameObject& parent, const char* name, const char* sprite, const char* label,
                            float x, float y) {
    GameObject& o = place(parent.createChild(name), x, y, 320, 110);
    image(o, sprite);
    auto& b = o.addComponent<engine::Button>();
    text(place(o.createChild("Text"), 0, 4, 300, 90), label, 44).fontStyle = engine::FontStyle::Bold;
    return b;
}

engine::Button& closeIcon(GameObject& parent, float x, float y) {
    GameObject& o = place(parent.createChild("Close"), x, y, 110, 110);
    image(o, "Ui/button-round", Color::rgba8(232, 65, 60));
    auto& b = o.addComponent<engine::Button>();
    image(place(o.createChild("Icon"), 0, 0, 64, 64), "Icons/close").raycastTarget = false;
    return b;
}

} // namespace

ui::MessageView& buildMessageView(GameObject& canvas) {
    GameObject& root = canvas.createChild("MessageView");
    shade(root, 0.6f);
    auto& view = root.addComponent<ui::MessageView>();
    GameObject& panel = place(root.createChild("popUp"), 0, 0, 880, 560);
    image(panel, "Ui/panel");
    Text& message = text(place(panel.createChild("message"), 0, 10, 760, 380), "", 44);
    message.lineSpacing = 1.1f;
    view.popUp = &panel;
    view.message = &message;
    view.closeButton = &closeIcon(panel, 400, 240);
    root.setActive(false);
    return view;
}

ui::LoaderView& buildLoaderView(GameObject& canvas) {
    GameObject& root = canvas.createChild("LoaderView");
    shade(root, 0.55f);
    auto& view = root.addComponent<ui::LoaderView>();
    image(place(root.createChild("Spinner"), 0, 60, 140, 140), "Ui/searching").raycastTarget = false;
    view.message = &text(place(root.createChild("message"), 0, -80, 900, 90), "", 46);
    root.setActive(false);
    return view;
}

ui::InformationView& buildInformationView(GameObject& canvas) {
    GameObject& root = canvas.createChild("InformationView");
    auto& background = shade(root, 0.0f);
    auto& view = root.addComponent<ui::InformationView>();
    view.background = &background;
    GameObject& panel = place(root.createChild("popUp"), 0, 0, 880, 760);
    image(panel, "Ui/panel");
    panel.transform().setLocalScale(0.0f);
    view.popUp = &panel;
    view.gameName = &text(place(panel.createChild("gameName"), 0, 290, 700, 90), "Ludo", 52);
    view.gameName->fontStyle = engine::FontStyle::Bold;
    using Key = ui::TextLocalization::Key;
    struct Row {
        const char* label;
        Key key;
        const char* name;
        Text* ui::InformationView::*field;
    };
    const Row rows[] = {{"Entry", Key::entry, "entryAmount", &ui::InformationView::entryAmount},
                        {"Prize", Key::win_amount, "winAmount", &ui::InformationView::winAmount},
                        {"Min players", Key::min_player, "minplayer", &ui::InformationView::minplayer},
                        {"Max players", Key::max_player, "Maxplayer", &ui::InformationView::Maxplayer}};
    float y = 150;
    for (const Row& r : rows) {
        ui::TextLocalization::attach(
            text(place(panel.createChild(std::string(r.name) + "Label"), -170, y, 380, 80), r.label, 42,
                 TextAnchor::MiddleLeft),
            r.key);
        view.*(r.field) =
            &text(place(panel.createChild(r.name), 200, y, 300, 80), "", 42, TextAnchor::MiddleRight);
        (view.*(r.field))->color = Color::rgba8(255, 200, 61);
        y -= 110;
    }
    view.closeBtn = &closeIcon(panel, 400, 340);
    root.setActive(false);
    return view;
}

ui::ConfirmView& buildConfirmView(engine::Scene& scene) {
    GameObject& root = scene.createRoot("ConfirmView");
    shade(root, 0.6f);
    auto& view = root.addComponent<ui::ConfirmView>();
    GameObject& panel = place(root.createChild("popUp"), 0, 0, 900, 640);
    image(panel, "Ui/panel");
    view.popUp = &panel;
    view.titleText = &text(place(panel.createChild("titleText"), 0, 235, 720, 90), "", 52);
    view.titleText->fontStyle = engine::FontStyle::Bold;
    view.messageText = &text(place(panel.createChild("messageText"), 0, 40, 780, 260), "", 42);
    view.PositiveButton = &labelButton(panel, "PositiveButton", "Ui/button-green", "Yes", -190, -215);
    view.NagativeButton = &labelButton(panel, "NagativeButton", "Ui/button-red", "No", 190, -215);
    view.closeButton = &closeIcon(panel, 410, 280);
    ui::TextLocalization::attach(view.PositiveButton->gameObject(), ui::TextLocalization::Key::yes);
    ui::TextLocalization::attach(view.NagativeButton->gameObject(), ui::TextLocalization::Key::no);
    root.setActive(false);
    return view;
}

void ensureRunObjects(engine::Scene& scene) {
    // First, so the texts of the stored language are there when the screens start.
    if (!ui::LanguageController::instance)
        scene.createRoot("LanguageController").addComponent<ui::LanguageController>();
    if (!ui::SoundManager::instance) scene.createRoot("SoundManager").addComponent<ui::SoundManager>();
    if (!ui::ConfirmView::instance) buildConfirmView(scene);
    if (!services::AdManager::instance) {
        auto& ads = scene.createRoot("AdManager").addComponent<services::AdManager>();
        // Adverts go through the platform's network unless the operator's configuration says otherwise.
        ads.adType = services::AdManager::AdType::network;
    }
}

} // namespace ludo::scenes
