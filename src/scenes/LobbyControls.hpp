// The controls the lobby's panels share on top of the layout kit: its buttons' label layout, the
// option toggles, the gold captions.
#pragma once

#include <utility>

#include "engine/core/GameObject.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/ui/ToggleGroup.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes::kit {

/// The lobby's wide buttons: a slightly larger label and a fixed-size glyph near the left edge.
inline ButtonOptions lobbyButton(const char* icon = nullptr) {
    return {.icon = icon, .fontSize = 46, .iconSide = 64, .iconInset = 28, .labelIndent = 68};
}

/// An option toggle: its look is the tab sprite, its check mark the selected tab; the name is what
/// the panels store.
inline engine::Toggle& optionToggle(engine::GameObject& parent, engine::ToggleGroup& group, const char* name,
                                    const char* label, float x, float y, float width = 280) {
    engine::GameObject& o = child(parent, name, x, y, width, 100);
    image(o, "Ui/tab-off");
    auto& t = o.addComponent<engine::Toggle>();
    t.setGraphic(&decor(child(o, "Checkmark", 0, 0, width, 100), "Ui/tab-on"));
    text(child(o, "Label", 0, 2, width - 20, 80), label, 40, {.bold = true});
    t.setGroup(&group);
    return t;
}

/// A gold caption across a panel.
inline engine::Text& label(engine::GameObject& parent, const char* name, const char* initial, float y,
                           int size = 40) {
    return text(child(parent, name, 0, y, 860, 60), initial, size, {.color = kGold});
}

/// The player-count toggles say their count in the current language.
inline void localizePlayerToggles(engine::GameObject& toggles) {
    using Key = ui::TextLocalization::Key;
    const std::pair<const char*, Key> counts[] = {{"2playerToggle", Key::two_players},
                                                  {"3playerToggle", Key::three_players},
                                                  {"4playerToggle", Key::four_players}};
    for (const auto& [name, key] : counts)
        if (engine::GameObject* t = toggles.find(name)) localize(*t, key);
}

} // namespace ludo::scenes::kit
