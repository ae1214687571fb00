/*
 * Runs the set-up panel for a local game: choosing how many play, typing their names and starting
 * the board scene. show() opens it with a pop animation and picks the name fields for single or
 * team play; toggle changes then go through OnPlayerClick, which keeps the choice in the
 * preferences under "PlayerType". Play completes that choice and stores the names before it
 * requests the board scene, while the close button, the back button and the back key all end in
 * hide(). Toggle subscriptions last from onEnable to onDisable, and closing_ ties show() to
 * hide().
 */
#include "offline/LocalPlayerForSingleView.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/tween/Sequence.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/ui/ToggleGroup.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Constants.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::offline {

using engine::Tweens;
using LudoGame::Constants;

LocalPlayerForSingleView* LocalPlayerForSingleView::instance = nullptr;

namespace {
constexpr const char* teamUpToggle = "TeamUpplayerToggle";
}

LocalPlayerForSingleView::LocalPlayerForSingleView() {
    instance = this;
    // The table selection opens this panel through the lobby's hook; it goes with the panel.
    showHook_ = lobby::ScreenHooks::provide(lobby::ScreenHook::LocalPlayerForSingleViewShow,
                                            [this](const std::string&) { show(); });
}

// Clears the slot only while it still points here: if a newer panel has taken it, destroying the
// old one must not unset it.
LocalPlayerForSingleView::~LocalPlayerForSingleView() {
    if (instance == this) instance = nullptr;
}

// Subscriptions are kept in buttons_; a button that is not set is skipped.
void LocalPlayerForSingleView::awake() {
    auto on = [this](engine::Button* b, void (LocalPlayerForSingleView::*fn)()) {
        if (b) buttons_.push_back(b->onClick.add([this, fn] { (this->*fn)(); }));
    };
    on(playButton, &LocalPlayerForSingleView::playButtonClick);
    on(closeButton, &LocalPlayerForSingleView::hide);
    on(backButton, &LocalPlayerForSingleView::backButtonClick);
}

// The object that scales: popUp when set, otherwise the whole panel. hide() still deactivates the
// panel itself, not popUp.
engine::GameObject& LocalPlayerForSingleView::animated() {
    return popUp ? *popUp : gameObject();
}

// Read from the preferences at each call, so a changed mode counts at once; with nothing stored
// the answer is single play.
bool LocalPlayerForSingleView::teamPlay() {
    return engine::Prefs::instance().getString(Constants::PKeys::SINGLE_ORTEAM_UP, "singlePlayerToggle") ==
           teamUpToggle;
}

void LocalPlayerForSingleView::clickSound() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
}

// `number` counts from 1, so the field at index 0 is stored under "LocalPlayerName1".
std::string LocalPlayerForSingleView::nameKey(int number) {
    return "LocalPlayerName" + std::to_string(number);
}

void LocalPlayerForSingleView::showNameFields(int count) {
    for (std::size_t i = 0; i < nameFields.size(); ++i)
        if (nameFields[i]) nameFields[i]->gameObject().setActive(static_cast<int>(i) < count);
}

// Goes through hidden fields too, not just those showNameFields left visible. A field that is
// missing or blank deletes its key, so an earlier name does not linger.
void LocalPlayerForSingleView::storeNames() {
    auto& prefs = engine::Prefs::instance();
    for (std::size_t i = 0; i < nameFields.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        std::string typed = nameFields[i] ? nameFields[i]->text() : std::string();
        // Only what shows: no surrounding blanks, no line breaks.
        std::erase_if(typed, [](char c) { return c == '\n' || c == '\r' || c == '\t'; });
        // Line breaks and tabs are already gone, so blanks beside them are trimmed as well: "  Ann
        // \n" becomes "  Ann ", first is 2, the last non-blank is 4, and 3 characters remain,
        // "Ann".
        const auto first = typed.find_first_not_of(' ');
        typed = first == std::string::npos ? std::string()
                                           : typed.substr(first, typed.find_last_not_of(' ') - first + 1);
        if (typed.empty())
            prefs.deleteKey(nameKey(number));
        else
            prefs.setString(nameKey(number), typed);
    }
}

// 0 means the name is not a player-count toggle; OnPlayerClick then leaves the stored "PlayerType"
// as it was.
int LocalPlayerForSingleView::playerCountOf(const std::string& playerType) {
    if (playerType == "2playerToggle") return 2;
    if (playerType == "3playerToggle") return 3;
    if (playerType == "4playerToggle") return 4;
    return 0;
}

void LocalPlayerForSingleView::show() {
    engine::Engine::resetTimeScales();
    closing_ = false;
    gameObject().setActive(true);
    engine::Transform& t = animated().transform();
    // Ends a pop or close animation still running, so that two do not drive the same scale.
    Tweens::kill(t);
    Tweens::sequence()
        .append(Tweens::scale(t, 0.0f, popStepSeconds))
        .append(Tweens::scale(t, 1.2f, popStepSeconds))
        .append(Tweens::scale(t, 1.0f, popStepSeconds));
    const bool team = teamPlay();
    if (teamUpGame) teamUpGame->setActive(team);
    if (singleGame) singleGame->setActive(!team);
    showNameFields(team ? 4 : 2);
}

void LocalPlayerForSingleView::onEnable() {
    if (selectPlayerToggleGroup)
        for (engine::Toggle* t : selectPlayerToggleGroup->toggles()) {
            // The handler checks a weak reference before using the toggle, and ignores the one
            // being switched off, so moving from two to three players is handled once.
            engine::Weak<engine::Toggle> weak(t);
            toggles_.push_back(t->onValueChanged.add([this, weak](bool on) {
                if (auto* toggle = weak.get(); toggle && on) OnPlayerClick(*toggle);
            }));
        }
    // Every opening starts from two players, whatever was chosen before.
    (void)invoke(
        [this] {
            if (!selectPlayerToggleGroup) return;
            for (engine::Toggle* t : selectPlayerToggleGroup->toggles())
                if (t->gameObject().name() == "2playerToggle") {
                    // A toggle that is already on has no change to report, so its handler is
                    // called directly; otherwise setIsOn reaches it through the subscription made
                    // above.
                    if (t->isOn())
                        OnPlayerClick(*t);
                    else
                        t->setIsOn(true);
                }
        },
        selectDelaySeconds);
}

void LocalPlayerForSingleView::onDisable() {
    toggles_.clear();
}

// In team play the name fields stay at four whatever is tapped, and playButtonClick later
// overwrites the stored choice with four players.
void LocalPlayerForSingleView::OnPlayerClick(engine::Toggle& toggle) {
    clickSound();
    const std::string& name = toggle.gameObject().name();
    if (playerCountOf(name) != 0) engine::Prefs::instance().setString("PlayerType", name);
    if (!teamPlay()) showNameFields(playerCountOf(name));
}

void LocalPlayerForSingleView::playButtonClick() {
    auto& prefs = engine::Prefs::instance();
    const bool team = teamPlay();
    if (team) prefs.setString("PlayerType", "4playerToggle");
    storeNames();
    if (ui::SoundManager::instance) ui::SoundManager::instance->stopBackgroundMusic();
    clickSound();
    if (engine::Engine::exists())
        engine::Engine::instance().scenes().loadSceneAsync(Constants::Scene::LOCAL_BOARD_SCENE);
    auto& analytics = engine::Services::instance().analytics;
    if (!analytics) return;
    if (team)
        analytics->logEvent("Board", "Local_Multiplayer_TeamUp", 4);
    else
        analytics->logEvent("Board", "Local_Multiplayer_Single",
                            playerCountOf(prefs.getString("PlayerType", "2playerToggle")));
}

void LocalPlayerForSingleView::hide() {
    // A second call during the closing animation would restart it and repeat the click sound;
    // show() clears the flag.
    if (closing_) return;
    closing_ = true;
    engine::Engine::resetTimeScales();
    clickSound();
    engine::Transform& t = animated().transform();
    Tweens::kill(t);
    // The panel may be destroyed before the animation ends, so the callback looks it up again
    // instead of holding a plain pointer.
    engine::Weak<engine::GameObject> self(gameObject());
    Tweens::sequence()
        .append(Tweens::scale(t, 1.0f, popStepSeconds))
        .append(Tweens::scale(t, 0.0f, popStepSeconds))
        .appendCallback([self] {
            if (engine::GameObject* o = self.get()) o->setActive(false);
        });
}

void LocalPlayerForSingleView::backButtonClick() {
    hide();
}

void LocalPlayerForSingleView::update() {
    // Held keys repeat every frame; hide() ignores repeats while it closes.
    if (engine::Engine::exists() && engine::Engine::instance().backKeyDown()) backButtonClick();
}

} // namespace ludo::offline
