/*
 * Builds the desktop's service set: it fills the slots this frontend has its own classes for, then
 * has the remaining ones filled, and hands the whole set to the caller.
 */
#include "frontend/desktop/DesktopServices.hpp"

#include "frontend/desktop/DesktopDeviceInfo.hpp"
#include "frontend/desktop/DesktopImagePickerService.hpp"
#include "frontend/desktop/DesktopSignInService.hpp"
#include "frontend/desktop/DesktopUrlOpener.hpp"
#include "frontend/desktop/DesktopVibrationService.hpp"
#include "frontend/desktop/JsonLinesAnalytics.hpp"

namespace ludo::frontend::desktop {

std::unique_ptr<engine::Services> services(const std::filesystem::path& dataDir, std::string version,
                                           DesktopSignInSettings signIn) {
    auto s = std::make_unique<engine::Services>();
    s->vibration = std::make_unique<DesktopVibrationService>();
    s->urlOpener = std::make_unique<DesktopUrlOpener>();
    s->device = std::make_unique<DesktopDeviceInfo>(dataDir, std::move(version));
    s->analytics = std::make_unique<JsonLinesAnalytics>(dataDir);
    // No opener is passed, so a sign-in uses the one in the process-wide Services at that moment,
    // not `s->urlOpener` directly.
    s->signIn = std::make_unique<DesktopSignInService>(std::move(signIn));
    s->imagePicker = std::make_unique<DesktopImagePickerService>(dataDir / "cache");
    // Comes last, once the slots above are taken.
    s->fillMissing();
    return s;
}

} // namespace ludo::frontend::desktop
