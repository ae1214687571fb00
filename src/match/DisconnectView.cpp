/*
 * Raises and lowers a message overlay whose button loads the lobby scene. show() activates the
 * object and then calls awake() to wire the button, and the active() check there keeps repeated
 * showings from stacking click handlers.
 */
#include "match/DisconnectView.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "model/Constants.hpp"

namespace ludo::match {

DisconnectView* DisconnectView::instance = nullptr;

DisconnectView::DisconnectView() {
    instance = this;
}

DisconnectView::~DisconnectView() {
    // A later view may hold the slot by now; its pointer must survive this one.
    if (instance == this) instance = nullptr;
}

void DisconnectView::awake() {
    if (button && !click_.active()) click_ = button->onClick.add([this] { backButton(); });
}

void DisconnectView::show(const std::string& msg) {
    if (message) message->text = msg;
    gameObject().setActive(true);
    awake();
}

void DisconnectView::hide() {
    gameObject().setActive(false);
}

void DisconnectView::backButton() {
    if (engine::Engine::exists())
        engine::Engine::instance().scenes().loadSceneAsync(LudoGame::Constants::Scene::LOBBY_SCENE);
}

} // namespace ludo::match
