/*
 * Shares an invitation with a picture of the screen. The two share methods set shareFromLobby and
 * start one routine, which waits for the end of the frame, picks the text by that flag, captures
 * the screen and hands the request to the share service. The outcome comes back later through a
 * callback. The private-table hook leads into the same path as a direct call of ShareSocialMedia.
 */
#include "services/DeviceShareView.hpp"

#include <system_error>

#include "engine/core/Log.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Constants.hpp"
#include "ui/MessageView.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::services {

using engine::Log;
using LudoGame::Constants;

DeviceShareView* DeviceShareView::instance = nullptr;

namespace {

void buttonSound() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
}

} // namespace

DeviceShareView::DeviceShareView() {
    instance = this;
    hook_ = lobby::ScreenHooks::provide(lobby::ScreenHook::DeviceShareViewShareSocialMedia,
                                        [this](const std::string& code) { ShareSocialMedia(code); });
}

DeviceShareView::~DeviceShareView() {
    // A newer view may have registered itself before this one is destroyed; its registration must
    // stay.
    if (instance == this) instance = nullptr;
}

std::filesystem::path DeviceShareView::sharedImagePath() {
    std::filesystem::path dir = engine::Services::instance().cacheDir;
    if (dir.empty()) {
        std::error_code ec;
        // The error code form does not throw when there is no temporary directory. It returns an
        // empty path, and the result is then the bare file name, relative to the working
        // directory.
        dir = std::filesystem::temp_directory_path(ec);
    }
    return dir / fileName;
}

void DeviceShareView::ShareSocialMedia(const std::string& code) {
    buttonSound();
    shareFromLobby = false;
    // The fallback to the stored code is settled here, before the routine starts.
    startRoutine(takeScreenshotAndShare(
        code.empty() ? engine::Prefs::instance().getString(Constants::PKeys::CODE) : code));
}

void DeviceShareView::ShareSocialMediaFromLobby() {
    buttonSound();
    shareFromLobby = true;
    // The code is left empty because the lobby text does not use one.
    startRoutine(takeScreenshotAndShare({}));
}

void DeviceShareView::RateMyApp() {
    buttonSound();
    engine::Services::instance().urlOpener->openUrl(Constants::SiteUrl::ShareUrl());
}

// The code is taken by value: the routine goes on after its caller has returned, when a reference
// to the caller's string could dangle.
engine::Routine DeviceShareView::takeScreenshotAndShare(std::string code) {
    // After drawing, so the picture shows the screen the player pressed share on.
    co_await engine::endOfFrame();
    // The flag is read after the wait, so its value at the end of the frame decides. For a code
    // "1234" the text is codeTextStart, "1234", codeTextEnd.
    shareText = shareFromLobby ? std::string(lobbyText) : codeTextStart + code + codeTextEnd;
    auto& services = engine::Services::instance();
    const auto file = sharedImagePath();
    std::error_code ec;
    // A failure does not throw and is not examined; the result of the capture decides whether a
    // picture goes along.
    std::filesystem::create_directories(file.parent_path(), ec);
    engine::ShareRequest request;
    if (services.screenshot && services.screenshot->capture(file))
        request.file = file;
    else
        Log::warn("DeviceShareView: no picture of the screen; the invitation goes without it");
    request.subject = subject;
    request.text = shareText;
    request.url = Constants::SiteUrl::ShareUrl();
    // The callback captures nothing of the view, so it can still run after the view has gone.
    request.done = [](engine::ShareOutcome outcome) {
        Log::info("DeviceShareView: share {}", outcome == engine::ShareOutcome::Handed ? "handed over"
                                               : outcome == engine::ShareOutcome::Clipboard
                                                   ? "on the clipboard"
                                                   : "failed");
        // On the clipboard the invitation goes nowhere until the player pastes it, so this outcome
        // needs a message on the screen.
        if (outcome == engine::ShareOutcome::Clipboard && ui::MessageView::instance)
            ui::MessageView::instance->show(clipboardText);
    };
    services.share->shareFile(request);
}

} // namespace ludo::services
