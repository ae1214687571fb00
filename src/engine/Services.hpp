// Services: the platform services the screens reach, one of each, process-wide.
//
// Until the app installs its own, every member is the headless implementation, which records what
// was asked of it; tests install a set of their own and read those records. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/AdService.hpp"
#include "engine/AnalyticsService.hpp"
#include "engine/AudioService.hpp"
#include "engine/DeepLinkService.hpp"
#include "engine/DeviceInfo.hpp"
#include "engine/ImagePickerService.hpp"
#include "engine/PushService.hpp"
#include "engine/ReviewService.hpp"
#include "engine/ScreenService.hpp"
#include "engine/ScreenshotService.hpp"
#include "engine/ShareService.hpp"
#include "engine/SignInService.hpp"
#include "engine/UrlOpener.hpp"
#include "engine/VibrationService.hpp"
#include "engine/WebViewService.hpp"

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

    /// Every service headless.
    static std::unique_ptr<Services> headless();
    /// The desktop's: vibration as a log line, addresses through xdg-open, device facts of this
    /// computer, analytics appended to analytics.jsonl in `dataDir`; the rest headless until a
    /// window backend (audio, screenshots, screen) or a plug-in fills them in.
    static std::unique_ptr<Services> desktop(const std::filesystem::path& dataDir, std::string version);

    /// Fills every empty member with the headless implementation.
    void fillMissing();

    /// The process-wide set; headless until one is installed.
    static Services& instance();
    /// Makes `services` the process-wide set (empty members filled with headless ones) and hands
    /// back the previous one; null restores the headless default.
    static std::unique_ptr<Services> install(std::unique_ptr<Services> services);
};

} // namespace ludo::engine
