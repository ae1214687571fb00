// LanguageView: the language screen. Four toggles, one per language of the language file; pressing
// one loads that language at once, so every localised text on screen changes while the screen is
// still open. It is reached through the lobby's screen hook LanguageViewShow.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class Toggle;
} // namespace ludo::engine

namespace ludo::ui {

class BetterToggleGroup;

class LanguageView : public engine::Component {
public:
    static LanguageView* instance;

    LanguageView();
    ~LanguageView() override;

    // Scene references.
    engine::GameObject* popUp = nullptr; ///< the animated panel
    BetterToggleGroup* selectLanguageToggleGroup = nullptr;
    engine::Button* backButton = nullptr;
    engine::Button* continueButton = nullptr;

    /// The language a toggle of the screen loads, by the toggle's object name; none for others.
    static std::optional<std::string> languageOfToggle(std::string_view toggleName);
    /// The toggle that stands for `language`.
    static std::string toggleOfLanguage(std::string_view language);

    /// Pop-up sound, the screen shown with the current language's toggle on, the panel's scale
    /// animated to 0, 1.2, then 1.
    void show();
    /// Button sound, the panel's scale animated to 1, then 0, then the screen hidden.
    void hide();
    void backButtonClick() { hide(); }
    /// Hides the screen at once.
    void continueButtonClick();

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void wireButtons();
    void onToggleChanged(engine::Toggle* toggle);

    engine::Subscription hook_;
    engine::Subscription change_;
    engine::Subscription backClick_;
    engine::Subscription continueClick_;
};

} // namespace ludo::ui
