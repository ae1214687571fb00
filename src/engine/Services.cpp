/*
 * Keeps the process-wide set of platform services and builds its two ready-made forms. The set
 * sits in a static pointer that starts null: instance() fills it on first use and install() swaps
 * it. Both builders and install() go through fillMissing(), so a set is complete by the time it
 * goes into place.
 */
#include "engine/Services.hpp"

#include "engine/DesktopDeviceInfo.hpp"
#include "engine/DesktopUrlOpener.hpp"
#include "engine/DesktopVibrationService.hpp"
#include "engine/HeadlessAdService.hpp"
#include "engine/HeadlessAnalyticsService.hpp"
#include "engine/HeadlessAudioService.hpp"
#include "engine/HeadlessDeepLinkService.hpp"
#include "engine/HeadlessDeviceInfo.hpp"
#include "engine/HeadlessImagePickerService.hpp"
#include "engine/HeadlessPushService.hpp"
#include "engine/HeadlessReviewService.hpp"
#include "engine/HeadlessScreenService.hpp"
#include "engine/HeadlessScreenshotService.hpp"
#include "engine/HeadlessShareService.hpp"
#include "engine/HeadlessSignInService.hpp"
#include "engine/HeadlessUrlOpener.hpp"
#include "engine/HeadlessVibrationService.hpp"
#include "engine/HeadlessWebViewService.hpp"
#include "engine/JsonLinesAnalytics.hpp"

namespace ludo::engine {
namespace {

// Callers name only Impl; Interface is deduced from the member. A member already set is kept,
// which lets fillMissing() run twice on one set without harm.
template <class Impl, class Interface> void fill(std::unique_ptr<Interface>& member) {
    if (!member) member = std::make_unique<Impl>();
}

std::unique_ptr<Services>& slot() {
    static std::unique_ptr<Services> current;
    return current;
}

} // namespace

void Services::fillMissing() {
    fill<HeadlessAudioService>(audio);
    fill<HeadlessVibrationService>(vibration);
    fill<HeadlessUrlOpener>(urlOpener);
    fill<HeadlessScreenshotService>(screenshot);
    fill<HeadlessDeviceInfo>(device);
    fill<HeadlessScreenService>(screen);
    fill<HeadlessAnalyticsService>(analytics);
    fill<HeadlessAdService>(adverts);
    fill<HeadlessPushService>(push);
    fill<HeadlessSignInService>(signIn);
    fill<HeadlessImagePickerService>(imagePicker);
    fill<HeadlessShareService>(share);
    fill<HeadlessReviewService>(review);
    fill<HeadlessWebViewService>(webView);
    fill<HeadlessDeepLinkService>(deepLinks);
}

std::unique_ptr<Services> Services::headless() {
    auto s = std::make_unique<Services>();
    s->fillMissing();
    return s;
}

// The desktop's own services must be set before fillMissing(), which then supplies only what is
// still empty.
std::unique_ptr<Services> Services::desktop(const std::filesystem::path& dataDir, std::string version) {
    auto s = std::make_unique<Services>();
    s->vibration = std::make_unique<DesktopVibrationService>();
    s->urlOpener = std::make_unique<DesktopUrlOpener>();
    s->device = std::make_unique<DesktopDeviceInfo>(dataDir, std::move(version));
    s->analytics = std::make_unique<JsonLinesAnalytics>(dataDir);
    s->fillMissing();
    return s;
}

Services& Services::instance() {
    auto& current = slot();
    if (!current) current = headless();
    return *current;
}

// Ownership of the old set passes to the caller, so references taken through instance() last only
// as long as the returned pointer is held. The result is null if no set was in place. After
// install(nullptr) the next instance() call builds a fresh headless set.
std::unique_ptr<Services> Services::install(std::unique_ptr<Services> services) {
    if (services) services->fillMissing();
    auto previous = std::move(slot());
    slot() = std::move(services);
    return previous;
}

} // namespace ludo::engine
