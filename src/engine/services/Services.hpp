// Services: the platform services the screens reach, one of each, process-wide.
//
// The engine knows only the interfaces. A frontend registers the filler that supplies a member nobody
// set (the headless frontend's recording services, whenever it is linked); the app and the tests
// install a set of their own and read what was asked of it. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/services/AdService.hpp"
#include "engine/services/AnalyticsService.hpp"
#include "engine/services/AudioService.hpp"
#include "engine/services/ClipboardService.hpp"
#include "engine/services/DeepLinkService.hpp"
#include "engine/services/DeviceInfo.hpp"
#include "engine/services/ImagePickerService.hpp"
#include "engine/services/PushService.hpp"
#include "engine/services/ReviewService.hpp"
#include "engine/services/ScreenService.hpp"
#include "engine/services/ScreenshotService.hpp"
#include "engine/services/ShareService.hpp"
#include "engine/services/SignInService.hpp"
#include "engine/services/SystemNotificationService.hpp"
#include "engine/services/UrlOpener.hpp"
#include "engine/services/VibrationService.hpp"
#include "engine/services/WebViewService.hpp"

namespace ludo::engine {

struct Services {
    std::unique_ptr<AudioService> audio;
    std::unique_ptr<VibrationService> vibration;
    std::unique_ptr<UrlOpener> urlOpener;
    std::unique_ptr<ScreenshotService> screenshot;
    std::unique_ptr<DeviceInfo> device;
    std::unique_ptr<ScreenService> screen;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<AdService> adverts;
    std::unique_ptr<PushService> push;
    std::unique_ptr<SignInService> signIn;
    std::unique_ptr<ImagePickerService> imagePicker;
    std::unique_ptr<ShareService> share;
    std::unique_ptr<ReviewService> review;
    std::unique_ptr<WebViewService> webView;
    std::unique_ptr<DeepLinkService> deepLinks;
    std::unique_ptr<SystemNotificationService> notifications;
    /// The app's folder for temporary files (the shared screenshot); empty: the system's temporary folder.
    std::filesystem::path cacheDir;
    std::unique_ptr<ClipboardService> clipboard;

    /// Supplies every member that is still empty.
    using Filler = void (*)(Services&);
    /// Makes `filler` the one that fillMissing() runs; set once, by a frontend, before main().
    static void setFiller(Filler filler);

    /// Fills every empty member through the registered filler (none registered: they stay empty).
    void fillMissing();

    /// The process-wide set; until one is installed, a set made entirely by the filler.
    static Services& instance();
    /// Makes `services` the process-wide set (empty members filled) and hands back the previous
    /// one; null restores the default set.
    static std::unique_ptr<Services> install(std::unique_ptr<Services> services);
};

} // namespace ludo::engine
