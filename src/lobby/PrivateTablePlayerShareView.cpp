/*
 * Fills and empties one seat of a private table, using the picture's active flag as the record of
 * whether the seat is taken. fill() and clear() change that flag and then have the table view
 * recount its seats, which decides whether the start button can be pressed.
 */
#include "lobby/PrivateTablePlayerShareView.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "lobby/PrivateTableShareView.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Constants.hpp"
#include "session/ServerManager.hpp"

namespace ludo::lobby {

void PrivateTablePlayerShareView::awake() {
    if (shareButton) shareClick_ = shareButton->onClick.add([this] { shareClick(); });
}

void PrivateTablePlayerShareView::clear() {
    if (fullName) fullName->text.clear();
    if (playerImage) playerImage->gameObject().setActive(false);
    if (shareButton) shareButton->gameObject().setActive(true);
    // Must follow the hiding of the picture, because the recount asks filled() of the slots.
    if (PrivateTableShareView::instance) PrivateTableShareView::instance->updateStart();
}

void PrivateTablePlayerShareView::fill(const std::string& name, const std::string& image) {
    if (fullName) fullName->text = name;
    // Somebody sits here: the invitation is done.
    if (shareButton) shareButton->gameObject().setActive(false);
    // Without a picture object filled() stays false, so there is nothing to recount.
    if (!playerImage) return;
    playerImage->gameObject().setActive(true);
    // The seat counts from the active flag, so the recount need not wait for the picture itself.
    if (PrivateTableShareView::instance) PrivateTableShareView::instance->updateStart();
    if (image.find("http://") != std::string::npos || image.find("https://") != std::string::npos)
        session::ServerManager::loadImage(image, playerImage, nullptr);
    else
        playerImage->sprite = engine::Resources::instance().sprite("Avtar/" + image);
}

bool PrivateTablePlayerShareView::filled() const {
    return playerImage && playerImage->gameObject().activeSelf();
}

void PrivateTablePlayerShareView::shareClick() {
    // Read at the click, so a code stored after the slot was filled is the one shared.
    const std::string code = engine::Prefs::instance().getString(LudoGame::Constants::PKeys::CODE);
    ScreenHooks::run(ScreenHook::DeviceShareViewShareSocialMedia, code);
}

} // namespace ludo::lobby
