/*
 * Connects the toggles of a screen to the language controller. A request through the lobby hook
 * calls show, which marks the current language's toggle; a press then travels from the toggle
 * group's OnChange through onToggleChanged to setLanguage. Toggle and language are matched by name
 * through one table, used in both directions.
 */
#include "ui/LanguageView.hpp"

#include <array>
#include <utility>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Toggle.hpp"
#include "lobby/ScreenHooks.hpp"
#include "ui/BetterToggleGroup.hpp"
#include "ui/LanguageController.hpp"
#include "ui/PopupAnimation.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::ui {

using engine::Tweens;

LanguageView* LanguageView::instance = nullptr;

namespace {

// On the left the object name of a toggle, on the right the element name looked up in the language
// file. Both are compared exactly, so renaming either one alone breaks the pair. A further
// language needs a pair here, a toggle with that name and an element in the file.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kToggles{{
    {"EnglishToggle", "English"},
    {"HindiToggle", "Hindi"},
    {"GujaratiToggle", "Gujarati"},
    {"PunjabiToggle", "Punjabi"},
}};

} // namespace

LanguageView::LanguageView() {
    instance = this;
    hook_ = lobby::ScreenHooks::provide(lobby::ScreenHook::LanguageViewShow,
                                        [this](const std::string&) { show(); });
}

LanguageView::~LanguageView() {
    if (instance == this) instance = nullptr;
}

std::optional<std::string> LanguageView::languageOfToggle(std::string_view toggleName) {
    for (const auto& [toggle, language] : kToggles)
        if (toggle == toggleName) return std::string(language);
    return std::nullopt;
}

// An unlisted language gives an empty string, which show takes as a reason to leave the toggles as
// they are.
std::string LanguageView::toggleOfLanguage(std::string_view language) {
    for (const auto& [toggle, name] : kToggles)
        if (name == language) return std::string(toggle);
    return {};
}

void LanguageView::awake() {
    wireButtons();
}

void LanguageView::wireButtons() {
    if (backButton && !backClick_.active())
        backClick_ = backButton->onClick.add([this] { backButtonClick(); });
    if (continueButton && !continueClick_.active())
        continueClick_ = continueButton->onClick.add([this] { continueButtonClick(); });
}

// Subscribed on each enable and dropped on each disable, so toggle changes made while the screen
// is hidden load no language.
void LanguageView::onEnable() {
    if (selectLanguageToggleGroup)
        change_ = selectLanguageToggleGroup->OnChange.add([this](engine::Toggle* t) { onToggleChanged(t); });
}

void LanguageView::onDisable() {
    change_.reset();
}

void LanguageView::show() {
    if (SoundManager::instance) SoundManager::instance->popUpMusic();
    // The current language's toggle is set before listening, so showing loads nothing.
    if (selectLanguageToggleGroup && LanguageController::instance) {
        const std::string toggle = toggleOfLanguage(LanguageController::instance->getLanguageName());
        if (!toggle.empty()) selectLanguageToggleGroup->select(toggle);
    }
    gameObject().setActive(true);
    wireButtons();
    if (!popUp) return;
    // A tween left over from an earlier show or hide would work against the new sequence on the
    // same scale.
    Tweens::kill(popUp->transform());
    engine::Sequence s = Tweens::sequence();
    s.append(Tweens::scale(popUp->transform(), 0.0f, PopupAnimation::stepSeconds))
        .append(Tweens::scale(popUp->transform(), 1.2f, PopupAnimation::stepSeconds))
        .append(Tweens::scale(popUp->transform(), 1.0f, PopupAnimation::stepSeconds));
}

void LanguageView::hide() {
    if (SoundManager::instance) SoundManager::instance->buttonClickMusic();
    if (popUp)
        PopupAnimation::popOut(*popUp, gameObject());
    else
        gameObject().setActive(false);
}

// Closes without the pop-out animation, so a tween still running on the panel is stopped first
// rather than left to work on a hidden screen.
void LanguageView::continueButtonClick() {
    if (popUp) Tweens::kill(popUp->transform());
    gameObject().setActive(false);
}

// The group passes on its active toggle, which is null when none is on, so null is ignored. An
// unlisted toggle or an absent controller is logged and the language stays as it was.
void LanguageView::onToggleChanged(engine::Toggle* toggle) {
    if (!toggle) return;
    const auto language = languageOfToggle(toggle->gameObject().name());
    if (!language) {
        engine::Log::warn("The language screen has no language for the toggle {}",
                          toggle->gameObject().name());
        return;
    }
    if (!LanguageController::instance) {
        engine::Log::warn("No language controller runs; {} is not loaded", *language);
        return;
    }
    LanguageController::instance->setLanguage(*language);
}

} // namespace ludo::ui
