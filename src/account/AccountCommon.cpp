/*
 * Gives the account screens their shared steps: sounds, loader and messages, the connection and
 * sign-in checks, and the preparation of a picked photo for upload. The interface calls go through
 * singletons that may be absent; a call is then skipped, and a message is logged instead, so
 * callers need no null checks.
 */
#include "account/AccountCommon.hpp"

#include <filesystem>
#include <system_error>

#include "engine/core/Log.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "engine/storage/ProtectedStore.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "net/PvServer.hpp"
#include "session/ServerManager.hpp"
#include "ui/LoaderView.hpp"
#include "ui/MessageView.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::account::common {

void buttonSound() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
}

void popUpSound() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->popUpMusic();
}

void showLoader() {
    if (ui::LoaderView::instance) ui::LoaderView::instance->show(pleaseWait);
}

void showLoader(const std::string& text) {
    if (ui::LoaderView::instance) ui::LoaderView::instance->show(text);
}

void hideLoader() {
    if (ui::LoaderView::instance) ui::LoaderView::instance->hide();
}

void showMessage(const std::string& text) {
    if (ui::MessageView::instance)
        ui::MessageView::instance->show(text);
    else
        engine::Log::info("Message dialog missing: {}", text);
}

bool connected() {
    auto* hub = session::ServerManager::Instance;
    return hub && hub->pvs && hub->pvs->isConnected();
}

// A token that was never stored and one stored as empty look the same to the caller.
std::string accessToken() {
    return engine::ProtectedStore::instance()
        .get(LudoGame::Constants::PKeys::ACCESS_TOKEN)
        .value_or(std::string());
}

bool signedIn() {
    return LudoGame::Application::user.has_value();
}

} // namespace ludo::account::common

namespace ludo::account::common {

// Checks the size, has the hub shrink the picture, then encodes it. Each failure returns early
// with problem set and bytes empty.
PreparedPhoto preparePhoto(const std::string& path, int maxSide) {
    PreparedPhoto out;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        engine::Log::warn("Picked photo cannot be read: {}", ec.message());
        out.problem = notAPictureText;
        return out;
    }
    // The file size is checked before decoding, so an oversized file is never loaded. Exactly
    // 4194304 bytes still pass.
    if (size > maxPhotoBytes) {
        engine::Log::warn("Picked photo has {} bytes, more than {}", size, maxPhotoBytes);
        out.problem = photoTooLargeText;
        return out;
    }
    engine::SpritePtr picture;
    // The callback may write to a local by reference only because it runs before cropImageFile
    // returns. Without a hub, picture stays null and the photo is refused.
    if (auto* hub = session::ServerManager::Instance)
        hub->cropImageFile(path, maxSide, [&picture](engine::SpritePtr p) { picture = std::move(p); });
    // The hub answers at once, and not at all for a file that is no picture.
    if (!picture) {
        out.problem = notAPictureText;
        return out;
    }
    auto jpeg = engine::ImageDecoder::encodeJpeg(engine::ImageDecoder::pixelsOf(*picture), 100);
    if (!jpeg) {
        out.problem = notAPictureText;
        return out;
    }
    out.bytes = std::move(*jpeg);
    return out;
}

} // namespace ludo::account::common
