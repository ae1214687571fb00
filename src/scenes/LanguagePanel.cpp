#include "scenes/LanguagePanel.hpp"

#include <array>
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "ui/BetterToggleGroup.hpp"
#include "ui/LanguageView.hpp"
#include "ui/TextLocalization.hpp"

namespace ludo::scenes {

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Text;
using engine::TextAnchor;
using Key = ui::TextLocalization::Key;

namespace {

GameObject& child(GameObject& parent, const std::string& name, float x, float y, float width, float height) {
    GameObject& o = parent.createChild(name);
    o.transform().localPosition = {x, y, 0};
    o.transform().sizeDelta = {width, height};
    return o;
}

Image& image(GameObject& o, const char* sprite, Color color = Color::white()) {
    auto& img = o.addComponent<Image>(engine::Resources::instance().sprite(sprite));
    img.color = color;
    return img;
}

Text& text(GameObject& o, std::string initial, int size, Color color = Color::white()) {
    auto& t = o.addComponent<Text>(std::move(initial));
    t.fontSize = size;
    t.alignment = TextAnchor::MiddleCenter;
    t.color = color;
    t.raycastTarget = false;
    return t;
}

} // namespace

ui::LanguageView& buildLanguagePanel(GameObject& canvas) {
    GameObject& root = child(canvas, "LanguageView", 0, 0, 1080, 1920);
    root.addComponent<Image>().color = Color{0, 0, 0, 0.6f};
    auto& view = root.addComponent<ui::LanguageView>();
    GameObject& popUp = child(root, "popUp", 0, 0, 900, 1180);
    image(popUp, "Ui/panel");
    popUp.transform().setLocalScale(0.0f);
    view.popUp = &popUp;

    GameObject& header = child(popUp, "Header", 0, 520, 820, 140);
    image(header, "Ui/header");
    ui::TextLocalization::attach(text(child(header, "Title", 0, 4, 720, 100), "Select language", 54),
                                 Key::select_language)
        .fontStyle = engine::FontStyle::Bold;

    GameObject& closeObject = child(popUp, "Close", 420, 530, 110, 110);
    image(closeObject, "Ui/button-round", Color::rgba8(232, 65, 60));
    view.backButton = &closeObject.addComponent<engine::Button>();
    image(child(closeObject, "Icon", 0, 0, 64, 64), "Icons/close").raycastTarget = false;

    // Each language is named in its own script, so a reader finds it whatever is shown now.
    GameObject& toggles = child(popUp, "selectLanguageToggleGroup", 0, 60, 760, 760);
    auto& group = toggles.addComponent<ui::BetterToggleGroup>();
    view.selectLanguageToggleGroup = &group;
    static constexpr std::array<std::array<const char*, 3>, 4> languages{{
        {"EnglishToggle", "English", "DejaVu Sans"},
        {"HindiToggle", "हिन्दी", "Lohit Devanagari"},
        {"GujaratiToggle", "ગુજરાતી", "Lohit Gujarati"},
        {"PunjabiToggle", "ਪੰਜਾਬੀ", "Lohit Gurmukhi"},
    }};
    float y = 270;
    for (const auto& [name, label, font] : languages) {
        GameObject& o = child(toggles, name, 0, y, 680, 150);
        image(o, "Ui/tab-off");
        auto& toggle = o.addComponent<engine::Toggle>();
        GameObject& mark = child(o, "Checkmark", 0, 0, 680, 150);
        image(mark, "Ui/tab-on").raycastTarget = false;
        toggle.setGraphic(mark.getComponent<Image>());
        Text& caption = text(child(o, "Label", 0, 2, 640, 120), label, 54);
        caption.font = font;
        caption.fontStyle = engine::FontStyle::Bold;
        toggle.setGroup(&group);
        y -= 180;
    }

    GameObject& go = child(popUp, "ContinueButton", 0, -470, 460, 130);
    image(go, "Ui/button-green");
    view.continueButton = &go.addComponent<engine::Button>();
    ui::TextLocalization::attach(text(child(go, "Text", 0, 4, 420, 110), "Continue", 48), Key::continue_)
        .fontStyle = engine::FontStyle::Bold;
    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
