/*
 * Completes a set of engine services by putting a headless object into each empty slot. services()
 * passes a fresh set through fillMissing(), and the initialiser at the end of the file gives that
 * same function to the engine as its filler. Slots that already hold a service are left alone, so
 * a frontend can install its own first and have just the rest filled.
 */
#include "frontend/headless/HeadlessServices.hpp"

#include "frontend/headless/HeadlessAdService.hpp"
#include "frontend/headless/HeadlessAnalyticsService.hpp"
#include "frontend/headless/HeadlessAudioService.hpp"
#include "frontend/headless/HeadlessClipboardService.hpp"
#include "frontend/headless/HeadlessDeepLinkService.hpp"
#include "frontend/headless/HeadlessDeviceInfo.hpp"
#include "frontend/headless/HeadlessImagePickerService.hpp"
#include "frontend/headless/HeadlessPushService.hpp"
#include "frontend/headless/HeadlessReviewService.hpp"
#include "frontend/headless/HeadlessScreenService.hpp"
#include "frontend/headless/HeadlessScreenshotService.hpp"
#include "frontend/headless/HeadlessShareService.hpp"
#include "frontend/headless/HeadlessSignInService.hpp"
#include "frontend/headless/HeadlessSystemNotificationService.hpp"
#include "frontend/headless/HeadlessUrlOpener.hpp"
#include "frontend/headless/HeadlessVibrationService.hpp"
#include "frontend/headless/HeadlessWebViewService.hpp"

namespace ludo::frontend::headless {
namespace {

// The caller names Impl, and Interface is deduced from the slot. The assignment compiles only if
// Impl's pointer converts to Interface's, so a wrong pairing below is a build error.
template <class Impl, class Interface> void fill(std::unique_ptr<Interface>& member) {
    if (!member) member = std::make_unique<Impl>();
}

} // namespace

// A repeated call changes nothing, because the first one left these slots full. A service added to
// engine::Services needs a line here as well, or this function leaves its slot empty.
void fillMissing(engine::Services& s) {
    fill<HeadlessAudioService>(s.audio);
    fill<HeadlessVibrationService>(s.vibration);
    fill<HeadlessUrlOpener>(s.urlOpener);
    fill<HeadlessScreenshotService>(s.screenshot);
    fill<HeadlessDeviceInfo>(s.device);
    fill<HeadlessScreenService>(s.screen);
    fill<HeadlessAnalyticsService>(s.analytics);
    fill<HeadlessAdService>(s.adverts);
    fill<HeadlessPushService>(s.push);
    fill<HeadlessSignInService>(s.signIn);
    fill<HeadlessImagePickerService>(s.imagePicker);
    fill<HeadlessShareService>(s.share);
    fill<HeadlessReviewService>(s.review);
    fill<HeadlessWebViewService>(s.webView);
    fill<HeadlessDeepLinkService>(s.deepLinks);
    fill<HeadlessSystemNotificationService>(s.notifications);
    fill<HeadlessClipboardService>(s.clipboard);
}

std::unique_ptr<engine::Services> services() {
    auto s = std::make_unique<engine::Services>();
    fillMissing(*s);
    return s;
}

} // namespace ludo::frontend::headless

// Registers the filler when the program starts. The build names this symbol as undefined for every
// program that links the headless frontend, so the linker keeps this file even where nothing else
// of it is called.
extern "C" const bool ludo_frontend_headless_filler =
    (ludo::engine::Services::setFiller(&ludo::frontend::headless::fillMissing), true);
