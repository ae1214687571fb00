/*
 * Shows and closes the message dialog. Showing activates the object before the panel animates;
 * hiding leaves deactivation to the pop-out's end, or does it at once when there is no panel.
 */
#include "ui/MessageView.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "ui/PopupAnimation.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::ui {

MessageView* MessageView::instance = nullptr;

MessageView::MessageView() {
    instance = this;
}

MessageView::~MessageView() {
    if (instance == this) instance = nullptr;
}

void MessageView::awake() {
    wireButtons();
}

// Runs from both awake() and show(); the active() test keeps a second call from making one click
// hide twice.
void MessageView::wireButtons() {
    if (closeButton && !closeClick_.active()) closeClick_ = closeButton->onClick.add([this] { hide(); });
}

void MessageView::show(const std::string& msg) {
    if (SoundManager::instance) SoundManager::instance->popUpMusic();
    gameObject().setActive(true);
    wireButtons();
    if (message) message->text = msg;
    if (popUp) PopupAnimation::popIn(*popUp);
}

void MessageView::hide() {
    if (SoundManager::instance) SoundManager::instance->buttonClickMusic();
    if (popUp)
        PopupAnimation::popOut(*popUp, gameObject());
    else
        gameObject().setActive(false);
}

} // namespace ludo::ui
