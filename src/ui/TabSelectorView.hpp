// TabSelectorView: a plain tab highlighter. The chosen button shows selectedSprite, the others
// deselectdSprite; it highlights its first button whenever it becomes visible.
#pragma once

#include <vector>

#include "engine/core/Component.hpp"
#include "engine/resources/Sprite.hpp"

namespace ludo::engine {
class Button;
class GameObject;
} // namespace ludo::engine

namespace ludo::ui {

class TabSelectorView : public engine::Component {
public:
    std::vector<engine::Button*> tabButton;
    engine::SpritePtr selectedSprite;
    engine::SpritePtr deselectdSprite;

    /// deselectdSprite on every button of tabButton, then selectedSprite on `go`.
    void ActiveButton(engine::GameObject* go);

protected:
    void onEnable() override;
};

} // namespace ludo::ui
