#include "ui/TabSelectorView.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"

namespace ludo::ui {

namespace {

/// The picture a button shows: its target graphic when that is an image, else its object's image.
engine::Image* imageOf(const engine::Button& b) {
    if (auto* img = dynamic_cast<engine::Image*>(b.targetGraphic())) return img;
    return b.gameObject().getComponent<engine::Image>();
}

} // namespace

void TabSelectorView::onEnable() {
    if (!tabButton.empty() && tabButton.front()) ActiveButton(&tabButton.front()->gameObject());
}

void TabSelectorView::ActiveButton(engine::GameObject* go) {
    for (engine::Button* b : tabButton) {
        if (!b) continue;
        if (auto* img = imageOf(*b)) img->sprite = deselectdSprite;
    }
    if (!go) return;
    engine::Image* img = nullptr;
    if (auto* b = go->getComponent<engine::Button>()) img = imageOf(*b);
    if (!img) img = go->getComponent<engine::Image>();
    if (img) img->sprite = selectedSprite;
}

} // namespace ludo::ui
