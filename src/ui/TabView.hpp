// TabView: a tab bar whose tabs are the direct children of tabParent (each with a Button, an Image,
// a Text below it and a Tab). The chosen tab's button is made non-pressable and drawn with the
// selected picture and colours; every tab bar reports the chosen tab on one shared event.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Math.hpp"
#include "engine/resources/Sprite.hpp"

namespace ludo::engine {
class GameObject;
}

namespace ludo::ui {

class Tab;

class TabView : public engine::Component {
public:
    /// Raised by every tab bar with the tab it chose (nullptr when its layout chose none).
    static engine::Event<Tab*> OnTabClickEvent;

    // Layout references and looks.
    engine::GameObject* tabParent = nullptr;
    engine::SpritePtr selectedSprite;
    engine::SpritePtr unselectedSprite; ///< none: the tabs' pictures are left as they are
    engine::Color selectedSpriteColor = engine::Color::white();
    engine::Color unselectedSpriteColor = engine::Color::white();
    engine::Color selectedFontColor = engine::Color::white();
    engine::Color unselectedFontColor = engine::Color::white();
    Tab* selectedTab = nullptr; ///< the layout's choice until a tab is chosen

    /// A tab button's handler: chooses the tab of the EventSystem's selected object.
    void tabClick();
    /// Chooses the tab on `go`: the others get the unchosen look, `go` the chosen one, then the
    /// event. An object without a Tab changes nothing.
    void tabSelect(engine::GameObject* go);
    /// Every tab: the unchosen picture (when there is one) and colours, its button pressable.
    void deselectAllTab();
    Tab* getSelectedTab() const { return selectedTab; }
    /// Chooses the first child of tabParent named `name`; no match changes nothing.
    void tabOpenByName(std::string_view name);

protected:
    void start() override;

private:
    std::vector<engine::Subscription> clicks_;
};

} // namespace ludo::ui
