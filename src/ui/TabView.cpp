/*
 * Keeps one tab of a bar chosen, restyling the bar's children and announcing the choice on an
 * event shared by every bar. A click reaches tabClick(), which asks the event system for the
 * selected object and hands it to tabSelect(); tabOpenByName() joins the same path from a name.
 * Clicks have an effect only after start() has subscribed to the buttons.
 */
#include "ui/TabView.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "ui/Tab.hpp"

namespace ludo::ui {

using engine::Button;
using engine::GameObject;
using engine::Image;
using engine::Text;

engine::Event<Tab*> TabView::OnTabClickEvent;

namespace {

engine::Text* labelOf(const GameObject& tab) {
    return tab.getComponentInChildren<Text>(true);
}

} // namespace

void TabView::start() {
    if (tabParent) {
        for (const auto& child : tabParent->children()) {
            auto* button = child->getComponent<Button>();
            if (!button) continue;
            // The handler carries no tab of its own: tabClick() reads the selected object when the
            // click arrives.
            clicks_.push_back(button->onClick.add([this] { tabClick(); }));
            // The chosen tab's button is non-pressable; white keeps its own colours showing.
            engine::ColorBlock colors = button->colors();
            colors.disabledColor = engine::Color::white();
            button->setColors(colors);
        }
    }
    if (selectedTab) {
        if (auto* button = selectedTab->gameObject().getComponent<Button>()) button->setInteractable(false);
    }
    OnTabClickEvent.raise(selectedTab);
}

void TabView::tabClick() {
    if (!engine::Engine::exists()) return;
    tabSelect(engine::Engine::instance().eventSystem().currentSelectedGameObject());
}

void TabView::tabSelect(GameObject* go) {
    if (!go) return;
    Tab* tab = go->getComponent<Tab>();
    if (!tab) {
        engine::Log::warn("TabView {}: {} is not a tab; the chosen tab stays", gameObject().name(),
                          go->name());
        return;
    }
    // Resets the whole bar first, the target included, so it must come before the chosen look is
    // set below.
    deselectAllTab();
    if (auto* button = go->getComponent<Button>()) button->setInteractable(false);
    if (auto* image = go->getComponent<Image>()) {
        // The condition is unselectedSprite because without it deselectAllTab() could not take the
        // chosen picture off again; then only the colours change.
        if (unselectedSprite) image->sprite = selectedSprite;
        image->color = selectedSpriteColor;
    }
    if (auto* label = labelOf(*go)) label->color = selectedFontColor;
    // Set before the event, so a listener calling getSelectedTab() gets the new tab.
    selectedTab = tab;
    OnTabClickEvent.raise(selectedTab);
}

void TabView::deselectAllTab() {
    if (!tabParent) return;
    for (const auto& child : tabParent->children()) {
        if (auto* image = child->getComponent<Image>()) {
            if (unselectedSprite) image->sprite = unselectedSprite;
            image->color = unselectedSpriteColor;
        }
        if (auto* label = labelOf(*child)) label->color = unselectedFontColor;
        if (auto* button = child->getComponent<Button>()) button->setInteractable(true);
    }
}

void TabView::tabOpenByName(std::string_view name) {
    if (!tabParent) return;
    for (const auto& child : tabParent->children()) {
        // Names may repeat: the first match ends the search, even if tabSelect() turns it down for
        // having no Tab.
        if (child->name() == name) {
            tabSelect(child.get());
            return;
        }
    }
}

} // namespace ludo::ui
