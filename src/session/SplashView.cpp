/*
 * Runs the start-up scene as independent strands launched by start(): the bar animation, a timed
 * load of the lobby, a request for the server settings and, until one has succeeded, an install
 * report. Both requests go out through the live ServerManager and are skipped when there is none.
 * Their callbacks capture nothing of this object, so an answer may safely come after the scene is
 * gone. A usable settings answer is stored in Application::server and then starts the hub's
 * connection, while a successful report sets the preference that stops further reports.
 */
#include "session/SplashView.hpp"

#include <charconv>
#include <cmath>
#include <map>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/DeviceInfo.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "model/GameSettingData.hpp"
#include "model/RecordCodec.hpp"
#include "session/GameUtil.hpp"
#include "session/ServerManager.hpp"

namespace ludo::session {

using engine::Log;
using LudoGame::Constants;

SplashView* SplashView::instance = nullptr;

SplashView::SplashView() {
    instance = this;
}

SplashView::~SplashView() {
    // Clears the pointer only if it still refers to this object; a newer screen may already have
    // replaced it.
    if (instance == this) instance = nullptr;
}

void SplashView::start() {
    auto& prefs = engine::Prefs::instance();
    prefs.setInt(Constants::PKeys::ONLINE_PLAYER, 0);
    (void)startRoutine(progressRoutine());
    // The lobby opens on time whatever the network does; nothing here waits for an answer.
    (void)invoke([] { engine::Engine::instance().scenes().loadSceneAsync(Constants::Scene::LOBBY_SCENE); },
                 kLobbyDelaySeconds);
    requestServerSettings();
    prefs.setString(Constants::PKeys::CallToAppSettingApi, "true");
    // A missing flag reads as "false", so a fresh install reports. Only the report's success
    // callback writes "true", which is why an undelivered report is tried again at the next start.
    if (prefs.getString(Constants::PKeys::oldUser, "false") != "true") reportInstall();
}

void SplashView::update() {
    // The rays turn slowly: they step at the decorative rate, not every frame.
    const engine::Time& clock = engine::Engine::instance().time();
    if (auto* logo = LogoBgEffect.get(); logo && clock.decorativeFrame) {
        // The step uses the decorative delta, matching the frames on which it runs: at 50 degrees
        // per second, a delta of 0.1 s turns the image by 5 degrees.
        const double dt = clock.decorativeDeltaTime;
        logo->transform().localRotation += static_cast<float>(dt) * kLogoDegreesPerSecond;
    }
}

engine::Routine SplashView::progressRoutine() {
    engine::Slider* bar = gameTarnelAnimSlider.get();
    if (!bar) co_return;
    // The fill starts from the bar's present value, not from zero. Starting at 0.2, after 0.75 of
    // the 1.5 seconds t is 0.5 and the bar shows 0.2 + 0.8 * 0.5 = 0.6.
    const float from = bar->value();
    double elapsed = 0;
    for (;;) {
        const double t = std::min(1.0, elapsed / kProgressSeconds);
        // The weak reference is read again after every wait, because the bar may be destroyed
        // while the routine is suspended.
        if (auto* b = gameTarnelAnimSlider.get()) b->setValue(from + (1.0f - from) * static_cast<float>(t));
        if (t >= 1.0) co_return;
        // The bar only passes the time: it fills at the decorative rate, like the rays.
        do {
            co_await engine::nextFrame();
            // Time is added on every frame, including those that do not redraw. The loop also ends
            // once the full duration has passed, so the final step to 1 does not wait for a
            // decorative frame.
            elapsed += engine::Engine::instance().time().deltaTime;
        } while (!engine::Engine::instance().time().decorativeFrame && elapsed < kProgressSeconds);
    }
}

// --- server settings ------------------------------------------------------------------------------

std::optional<Ludo::model::App> SplashView::chooseServer(std::string_view reply) {
    // The marker is searched for in the whole text, so a reply containing "<!" anywhere is refused
    // before decoding.
    if (reply.find("<!") != std::string_view::npos) {
        Log::warn("Server settings: the answer is an HTML page; no game server this run");
        return std::nullopt;
    }
    auto settings = Ludo::model::RecordCodec::decode<Ludo::model::GameSettingData>(reply);
    if (!settings) {
        Log::warn("Server settings: the answer is not a settings record; no game server this run");
        return std::nullopt;
    }
    for (const auto& server : settings->data.servers)
        if (server.name == kServerName) return server;
    Log::warn("Server settings: no server named \"{}\"; no game server this run", kServerName);
    return std::nullopt;
}

void SplashView::onServerSettings(const std::string& reply) {
    auto server = chooseServer(reply);
    if (!server) return;
    // The server must be stored before Init(), which builds the connection from
    // Application::server. When no server was chosen, the earlier value stays untouched.
    LudoGame::Application::server = std::move(*server);
    if (auto* hub = ServerManager::Instance)
        hub->Init();
    else
        Log::error("Server settings arrived after the hub went away; no connection is made");
}

void SplashView::requestServerSettings() {
    auto* hub = ServerManager::Instance;
    if (!hub) {
        Log::error("SplashView: no session hub in the start-up scene; no game server this run");
        return;
    }
    // No error callback: a failed request simply leaves the run without a game server.
    hub->wsGet(Constants::SiteUrl::DOMAIN_SETTING_URL(), &SplashView::onServerSettings, nullptr);
}

// --- install report -------------------------------------------------------------------------------

std::string SplashView::versionCode(std::string_view version) {
    double number = 0;
    const auto [end, ec] = std::from_chars(version.data(), version.data() + version.size(), number);
    // The whole text must be one finite number. "1.2.3" stops parsing after "1.2" and gives "0",
    // as do an empty text, trailing letters and "inf" or "nan", which from_chars accepts.
    if (ec != std::errc() || end != version.data() + version.size() || !std::isfinite(number)) return "0";
    // 1.2 * 100 is 120.00000000000001 in binary; the code is meant as the decimal product.
    const double code = std::round(number * 100.0 * 1e6) / 1e6;
    char buffer[64];
    const auto [last, err] = std::to_chars(buffer, buffer + sizeof buffer, code);
    if (err != std::errc()) return "0";
    // to_chars writes no terminating null, so the string is built from the written range.
    return std::string(buffer, last);
}

// Depends only on its arguments, with the clock reading passed in. The list order is the order of
// the request body, so new fields must be placed deliberately. For version "1.0" the name is sent
// as "1.0" and the code as "100".
SplashView::FieldList SplashView::installReportFields(const engine::DeviceInfo& device,
                                                      const std::string& version,
                                                      std::int64_t nowMilliseconds) {
    using P = Constants::Param;
    const std::string now = std::to_string(nowMilliseconds);
    return {
        {P::appName, kProductName},
        {P::versionCode, versionCode(version)},
        {P::versionName, version},
        {P::androidVersion, device.system()},
        {P::phoneModel, device.model()},
        {P::deviceId, device.uniqueIdentifier()},
        {P::referrerUrl, ""},
        {P::referrerClickTime, now},
        {P::appInstallTime, now},
        {P::instantExperienceLaunched, "false"},
    };
}

void SplashView::reportInstall() {
    auto* hub = ServerManager::Instance;
    if (!hub) return;
    const engine::DeviceInfo& device = *engine::Services::instance().device;
    // The hub's configured version wins; the device's version is used only when that one is empty.
    const std::string version = hub->version().empty() ? device.version() : hub->version();
    const FieldList fields = installReportFields(device, version, GameUtil::milliSecond());
    hub->wsPostInOrder(
        Constants::SiteUrl::INSTALL_REFERRER_URL(), fields,
        [](const std::string&) { engine::Prefs::instance().setString(Constants::PKeys::oldUser, "true"); },
        [](const std::string&) {
            Log::info("Install report not delivered; it is sent again at the next start");
        });
}

} // namespace ludo::session
