/*
 * Shows a message dialog whose back button loads the lobby scene. The constructor registers show()
 * as a lobby screen hook, so the dialog can be raised without naming this class; show() then
 * activates the object, wires the button, plays the opening scale and sets the text.
 */
#include "match/RequirePlayerNotFoundView.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "lobby/ScreenHooks.hpp"
#include "match/ResultRows.hpp"
#include "model/Constants.hpp"

namespace ludo::match {

RequirePlayerNotFoundView* RequirePlayerNotFoundView::instance = nullptr;

RequirePlayerNotFoundView::RequirePlayerNotFoundView() {
    instance = this;
    showHook_ = lobby::ScreenHooks::provide(lobby::ScreenHook::RequirePlayerNotFoundViewShow,
                                            [this](const std::string& message) { show(message); });
}

RequirePlayerNotFoundView::~RequirePlayerNotFoundView() {
    if (instance == this) instance = nullptr;
}

void RequirePlayerNotFoundView::awake() {
    if (backButton && !click_.active()) click_ = backButton->onClick.add([this] { backButtonClick(); });
}

void RequirePlayerNotFoundView::show(const std::string& msg) {
    gameObject().setActive(true);
    // awake() skips a button that is already wired, so a repeated show() does not load the lobby
    // twice per press.
    awake();
    results::openAnimation(gameObject());
    if (message) message->text = msg;
}

void RequirePlayerNotFoundView::backButtonClick() {
    if (engine::Engine::exists())
        engine::Engine::instance().scenes().loadSceneAsync(LudoGame::Constants::Scene::LOBBY_SCENE);
}

} // namespace ludo::match
