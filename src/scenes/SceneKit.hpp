// SceneKit: the small layout vocabulary every scene builder shares, so that a panel's layout reads top
// to bottom as places, pictures and texts. Positions are local, in the 1080 x 1920 canvas's units,
// from the parent's centre; sizes are the object's layout and hit-test rectangle.
//
//   GameObject& row = kit::child(panel, "Row", 0, 200, 860, 120);
//   kit::decor(kit::child(row, "Icon", -360, 0, 80, 80), "Icons/sound");
//   kit::text(kit::child(row, "Label", 0, 0, 500, 80), "Sound", 44, {.bold = true});
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/TextAnchor.hpp"
#include "ui/TextLocalization.hpp"

namespace ludo::scenes::kit {

// The palette of the art (assets/sprites/README.md).
inline const engine::Color kNavy = engine::Color::rgba8(34, 49, 92);
inline const engine::Color kGold = engine::Color::rgba8(255, 200, 61);
inline const engine::Color kInk = engine::Color::rgba8(27, 36, 64);
inline const engine::Color kRed = engine::Color::rgba8(232, 65, 60);
inline const engine::Color kGreen = engine::Color::rgba8(45, 176, 79);
inline const engine::Color kBlue = engine::Color::rgba8(42, 134, 232);

inline constexpr float kCanvasWidth = 1080;
inline constexpr float kCanvasHeight = 1920;

/// Moves and sizes `o`.
inline engine::GameObject& place(engine::GameObject& o, float x, float y, float width, float height) {
    o.transform().localPosition = {x, y, 0};
    o.transform().sizeDelta = {width, height};
    return o;
}

/// Moves and sizes `o` (a board point carries its depth too).
inline engine::GameObject& place(engine::GameObject& o, engine::Vec3 at, float width, float height) {
    o.transform().localPosition = at;
    o.transform().sizeDelta = {width, height};
    return o;
}

/// A new child of `parent`, placed.
inline engine::GameObject& child(engine::GameObject& parent, std::string_view name, float x, float y,
                                 float width, float height) {
    return place(parent.createChild(std::string(name)), x, y, width, height);
}

struct ImageOptions {
    engine::Color color = engine::Color::white();
    bool taps = true; ///< whether the picture catches taps (and so hides what lies beneath)
};

/// A picture from the sprites (`""`: a plain rectangle of the colour).
inline engine::Image& image(engine::GameObject& o, std::string_view sprite, ImageOptions options = {}) {
    auto& img = o.addComponent<engine::Image>(
        sprite.empty() ? nullptr : engine::Resources::instance().sprite(std::string(sprite)));
    img.color = options.color;
    img.raycastTarget = options.taps;
    return img;
}

/// A picture that only decorates: taps pass through it to the control beneath.
inline engine::Image& decor(engine::GameObject& o, std::string_view sprite,
                            engine::Color color = engine::Color::white()) {
    return image(o, sprite, {.color = color, .taps = false});
}

struct TextOptions {
    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter;
    engine::Color color = engine::Color::white();
    bool bold = false;
    float lineSpacing = 1.0f;
};

/// A text that never catches taps.
inline engine::Text& text(engine::GameObject& o, std::string initial, int size, TextOptions options = {}) {
    auto& t = o.addComponent<engine::Text>(std::move(initial));
    t.fontSize = size;
    t.alignment = options.alignment;
    t.color = options.color;
    t.lineSpacing = options.lineSpacing;
    if (options.bold) t.fontStyle = engine::FontStyle::Bold;
    t.raycastTarget = false;
    return t;
}

/// A black shade over the whole canvas; it catches taps, so nothing under a dialog is pressed.
inline engine::Image& shade(engine::GameObject& o, float alpha) {
    place(o, 0, 0, kCanvasWidth, kCanvasHeight);
    return image(o, "", {.color = engine::Color{0, 0, 0, alpha}});
}

struct ButtonOptions {
    const char* icon = nullptr; ///< a glyph left of the label
    int fontSize = 44;
    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter;
    float iconSide = 0;     ///< the glyph's side; 0: 55% of the button's height
    float iconInset = 30;   ///< from the button's left edge to the glyph
    float labelIndent = -1; ///< what the glyph takes from the label's left; below 0: its side and 30
    float labelInset = 40;  ///< width the label leaves free
};

/// A button on a `Ui/button-*` background with a bold label ("Text").
inline engine::Button& labelButton(engine::GameObject& parent, std::string_view name, std::string_view sprite,
                                   std::string label, float x, float y, float width, float height,
                                   ButtonOptions options = {}) {
    engine::GameObject& o = child(parent, name, x, y, width, height);
    image(o, sprite);
    auto& b = o.addComponent<engine::Button>();
    float left = 0;
    if (options.icon) {
        const float side = options.iconSide > 0 ? options.iconSide : height * 0.55f;
        decor(child(o, "Icon", -width / 2 + side / 2 + options.iconInset, 2, side, side), options.icon);
        left = options.labelIndent >= 0 ? options.labelIndent : side + 30;
    }
    text(child(o, "Text", left / 2, 4, width - options.labelInset - left, height - 20), std::move(label),
         options.fontSize, {.alignment = options.alignment, .bold = true});
    return b;
}

/// A round button with a white glyph ("Icon"), `glyph` on a side (0: 55% of the button's).
inline engine::Button& roundButton(engine::GameObject& parent, std::string_view name, std::string_view icon,
                                   float x, float y, float side, engine::Color tint = kBlue,
                                   float glyph = 0) {
    engine::GameObject& o = child(parent, name, x, y, side, side);
    image(o, "Ui/button-round", {.color = tint});
    auto& b = o.addComponent<engine::Button>();
    const float g = glyph > 0 ? glyph : side * 0.55f;
    decor(child(o, "Icon", 0, 0, g, g), icon);
    return b;
}

/// Puts the text of `key` on the first text at or under `o` (a button's label, a tile's title).
inline void localize(engine::GameObject& o, ui::TextLocalization::Key key) {
    ui::TextLocalization::attach(o, key);
}

} // namespace ludo::scenes::kit
