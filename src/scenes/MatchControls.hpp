// The controls the match's panels share on top of the layout kit.
#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes::kit {

/// The match's wide buttons: the label a little wider than the kit's.
inline ButtonOptions matchButton(int fontSize = 44) {
    return {.fontSize = fontSize, .labelInset = 20};
}

/// The match's round buttons carry a slightly larger glyph.
inline engine::Button& iconButton(engine::GameObject& parent, const char* name, const char* icon, float x,
                                  float y, float side, engine::Color tint = kBlue) {
    return roundButton(parent, name, icon, x, y, side, tint, side * 0.58f);
}

} // namespace ludo::scenes::kit
