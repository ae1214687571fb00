#include "app/App.hpp"

#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <exception>
#include <iostream>

#include "app/AutomationDriver.hpp"
#include "app/HeadlessHost.hpp"
#include "app/StdioTransport.hpp"
#include "app/TcpTransport.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/storage/ProtectedStore.hpp"
#include "frontend/desktop/DesktopAdService.hpp"
#include "frontend/desktop/DesktopPlatformServices.hpp"
#include "frontend/desktop/DesktopServices.hpp"
#include "frontend/desktop/DesktopWebViewService.hpp"
#include "frontend/desktop/InstanceChannel.hpp"
#include "frontend/headless/HeadlessBackend.hpp"
#include "frontend/headless/HeadlessDeepLinkService.hpp"
#include "frontend/headless/HeadlessServices.hpp"
#include "frontend/headless/HeadlessWebViewService.hpp"
#include "lobby/LobbyView.hpp"
#include "net/WireTrace.hpp"
#include "scenes/SceneRegistry.hpp"
#include "session/ServerManager.hpp"

#ifdef LUDO_HAVE_SDL
#include "app/WindowHost.hpp"
#include "frontend/sdl/SdlAudioService.hpp"
#include "frontend/sdl/SdlBackend.hpp"
#include "frontend/sdl/SdlClipboardService.hpp"
#endif

#ifndef LUDO_GENERATED_ASSETS_DIR
#define LUDO_GENERATED_ASSETS_DIR "assets"
#endif

namespace ludo::app {
namespace {

// The web page companion: $LUDO_WEBVIEW, then next to this program, then where the build put it,
// then on PATH.
std::string webViewProgram() {
    if (const char* env = std::getenv("LUDO_WEBVIEW"); env && *env) return env;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = self.parent_path() / "ludo-webview";
        if (std::filesystem::is_regular_file(beside, ec)) return beside.string();
    }
#ifdef LUDO_WEBVIEW_BUILD_PATH
    if (std::filesystem::is_regular_file(LUDO_WEBVIEW_BUILD_PATH, ec)) return LUDO_WEBVIEW_BUILD_PATH;
#endif
    return "ludo-webview";
}

// Set by SIGINT / SIGTERM; the loops look at it between frames and commands.
std::atomic<bool> stopRequested{false};

extern "C" void onStopSignal(int) {
    stopRequested.store(true);
}

void installSignalHandlers() {
    // A client that goes away must not kill the program through a write.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a waiting poll() returns at once
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

} // namespace

App::App(Options options, Config config, std::optional<CoreDumps> coreDumps)
    : options_(std::move(options)), config_(std::move(config)), coreDumps_(std::move(coreDumps)) {}

App::~App() = default;

std::optional<int> App::claimInstance() {
    using frontend::desktop::InstanceChannel;
    if (options_.deepLink) {
        // Only the game's own links: "<scheme>:" in any case, then no control characters.
        const std::string& link = *options_.deepLink;
        const std::string& scheme = config_.settings.link_scheme;
        const bool ours = link.size() > scheme.size() && link[scheme.size()] == ':' &&
                          std::equal(scheme.begin(), scheme.end(), link.begin(), [](char a, char b) {
                              return std::tolower(static_cast<unsigned char>(a)) ==
                                     std::tolower(static_cast<unsigned char>(b));
                          });
        if (!ours || link.size() > InstanceChannel::kMaxLink ||
            std::any_of(link.begin(), link.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
            std::cerr << "ludo: --deep-link: not a link of this game (it must start with \"" << scheme
                      << ":\")\n";
            return 2;
        }
    }
    if (!options_.runtimeDir) {
        engine::Log::warn("no XDG_RUNTIME_DIR: links of later starts cannot reach this game");
        return std::nullopt;
    }
    const auto socket = InstanceChannel::socketPath(*options_.runtimeDir, options_.dataDir);
    if (options_.deepLink) {
        switch (InstanceChannel::handOver(socket, *options_.deepLink)) {
        case InstanceChannel::HandOver::Delivered:
            std::cerr << "ludo: the link went to the game already running\n";
            return 0;
        case InstanceChannel::HandOver::Failed:
            std::cerr << "ludo: the game already running did not take the link\n";
            return 1;
        case InstanceChannel::HandOver::NoneRunning:
            break;
        }
    }
    std::string why;
    instance_ = InstanceChannel::listen(socket, why);
    if (!instance_) engine::Log::warn("links of later starts cannot reach this game: {}", why);
    return std::nullopt;
}

void App::startLinkChannel() {
    if (!instance_) return;
    // The service may be replaced later (tests do); each link goes to the one of the moment.
    instance_->pumpEveryFrame([](const std::string& link) {
        engine::Log::info("a later start handed over a link");
        if (auto& links = engine::Services::instance().deepLinks) links->linkEvent.raise(link);
    });
}

int App::main(int argc, const char* const* argv) {
    try {
        const Environment env = Environment::system();
        // Before anything secret is read: the settings file is the first.
        CoreDumps coreDumps = CoreDumps::restrict(env);
        installSignalHandlers();
        auto parsed = Options::parse(argc, argv, env, std::cout, std::cerr);
        if (!parsed.options) return parsed.exitCode;
        Options& options = *parsed.options;
        // Standard output carries the driver's answers; nothing else may write there.
        if (options.automation && options.automation->kind == AutomationEndpoint::Kind::Stdio)
            engine::Log::useStderr(true);

        auto loaded = Config::load(options.configFile, env);
        if (!loaded.config) {
            std::cerr << "ludo: " << loaded.error << "\n";
            return 2;
        }
        App app(std::move(options), std::move(*loaded.config), std::move(coreDumps));
        return app.run();
    } catch (const std::exception& e) {
        // Messages of our own never carry settings values, so this one is safe to show.
        std::cerr << "ludo: stopped by an unexpected error: " << e.what() << "\n";
        return 1;
    } catch (...) {
        std::cerr << "ludo: stopped by an unexpected error\n";
        return 1;
    }
}

void App::openDataFolder() {
    if (auto prefs = engine::Prefs::open(options_.dataDir)) {
        engine::Prefs::install(std::move(prefs));
    } else {
        engine::Log::error("stored settings in {} cannot be used; this run keeps them in memory only",
                           options_.dataDir.string());
    }
    if (auto store = engine::ProtectedStore::open(options_.dataDir)) {
        engine::ProtectedStore::install(std::move(store));
    } else {
        engine::Log::error(
            "the protected store in {} cannot be used; this run keeps credentials in memory only",
            options_.dataDir.string());
    }
}

std::unique_ptr<DriverTransport> App::openTransport(std::string& why) const {
    const AutomationEndpoint& ep = *options_.automation;
    if (ep.kind == AutomationEndpoint::Kind::Stdio) return std::make_unique<StdioTransport>();
    auto tcp = TcpTransport::listen(ep, why);
    if (!tcp) return nullptr;
    AutomationEndpoint bound = ep;
    bound.port = tcp->port();
    engine::Log::info("automation: listening on {}", bound.describe());
    return tcp;
}

void App::serveDriver(DriverTransport& transport, AutomationDriver& driver, std::chrono::milliseconds wait) {
    while (!driver.quitRequested() && !stopRequested.load()) {
        auto line = transport.nextLine(wait);
        if (!line) return;
        transport.send(line->tooLong ? driver.overlongLineAnswer() : driver.handle(line->text));
        // One command per look in real time, so a burst of commands never starves the frames.
        if (wait.count() == 0) return;
    }
}

int App::runHeadless(engine::Engine& engine) {
    auto services = frontend::headless::services();
    services->cacheDir = options_.dataDir / "cache";
    if (auto* links = dynamic_cast<frontend::HeadlessDeepLinkService*>(services->deepLinks.get()))
        links->launch = options_.deepLink;
    startLinkChannel();
    engine::Services::install(std::move(services));
    frontend::HeadlessBackend backend(engine);
    // The first scene is live before anything (the driver included) looks at the program.
    backend.frame();
    if (!options_.automation) {
        backend.runRealtime([] { return !stopRequested.load(); });
        return 0;
    }
    std::string why;
    auto transport = openTransport(why);
    if (!transport) {
        std::cerr << "ludo: --automation " << options_.automation->describe() << ": " << why << "\n";
        return 1;
    }
    HeadlessHost host(backend);
    AutomationDriver driver(engine, host);
    // Virtual time: frames run only inside commands; between them the program just waits.
    while (!stopRequested.load() && !driver.quitRequested() && !transport->finished()) {
        serveDriver(*transport, driver, std::chrono::milliseconds(200));
        // Between commands no frame runs; a later start still gets its answer.
        if (instance_) instance_->serviceIo();
    }
    transport->flush(std::chrono::seconds(2));
    return 0;
}

int App::runWindow(engine::Engine& engine) {
#ifdef LUDO_HAVE_SDL
    frontend::SdlOptions windowOptions;
    windowOptions.fps = options_.fps;
    windowOptions.renderer =
        frontend::parseRendererMode(options_.renderer).value_or(frontend::RendererMode::Auto);
    std::string error;
    auto window = frontend::SdlBackend::open(engine, windowOptions, error);
    if (!window) {
        std::cerr << "ludo: cannot open the window (" << error << "); pass --headless to run without one\n";
        return 1;
    }
    const auto& cfg = config_.settings;
    frontend::desktop::DesktopSignInSettings signIn;
    signIn.google = {cfg.google_client_id, cfg.google_authorize_url, cfg.google_token_url,
                     cfg.google_userinfo_url};
    signIn.facebook = {cfg.facebook_app_id, cfg.facebook_authorize_url, cfg.facebook_token_url,
                       cfg.facebook_graph_url};
    signIn.caFile = cfg.ca_file;
    auto services = frontend::desktop::services(options_.dataDir, cfg.version, std::move(signIn));
    services->screenshot = window->screenshotService();
    std::filesystem::path sounds = options_.assetsDir / "sounds";
    std::error_code ec;
    if (!std::filesystem::is_directory(sounds, ec))
        sounds = std::filesystem::path(LUDO_GENERATED_ASSETS_DIR) / "sounds";
    services->audio = std::make_unique<frontend::SdlAudioService>(sounds);
    services->clipboard = std::make_unique<frontend::SdlClipboardService>();
    // No advert network on the desktop; the service says so and the advert manager logs why.
    services->adverts = std::make_unique<frontend::DesktopAdService>();
    frontend::DesktopWebViewSettings web;
    web.program = webViewProgram();
    web.caFile = cfg.ca_file;
    web.place = [w = window.get()](const engine::WebFrame& f) -> std::optional<frontend::ScreenRect> {
        const auto r = w->screenRect(f.x, f.y, f.width, f.height);
        if (!r) return std::nullopt;
        return frontend::ScreenRect{(*r)[0], (*r)[1], (*r)[2], (*r)[3]};
    };
    services->webView = std::make_unique<frontend::DesktopWebViewService>(std::move(web));
    services->cacheDir = options_.dataDir / "cache";
    // The desktop has no push source; under the automation driver the driver is one (headless push).
    if (!options_.automation) services->push = std::make_unique<frontend::desktop::DesktopPushService>();
    services->review = std::make_unique<frontend::desktop::DesktopReviewService>();
    services->deepLinks = std::make_unique<frontend::desktop::DesktopDeepLinkService>(options_.deepLink);
    frontend::SdlBackend* shown = window.get();
    services->notifications =
        std::make_unique<frontend::desktop::DesktopNotificationService>([shown] { return shown->focused(); });
    services->share = std::make_unique<frontend::desktop::DesktopShareService>(
        [clipboard = services->clipboard.get()](const std::string& text) { return clipboard->copy(text); });
    startLinkChannel();
    engine::Services::install(std::move(services));
    // The page goes before the window it is placed over.
    struct CloseWebView {
        ~CloseWebView() {
            engine::Services::instance().webView = std::make_unique<frontend::HeadlessWebViewService>();
        }
    } closeWebView;

    window->frame();
    if (!options_.automation) {
        window->run([] { return !stopRequested.load(); });
        return 0;
    }
    std::string why;
    auto transport = openTransport(why);
    if (!transport) {
        std::cerr << "ludo: --automation " << options_.automation->describe() << ": " << why << "\n";
        return 1;
    }
    WindowHost host(*window);
    AutomationDriver driver(engine, host);
    // Real time: the window keeps drawing; commands are looked at between frames without waiting.
    window->run([&] {
        if (stopRequested.load() || driver.quitRequested() || transport->finished()) return false;
        serveDriver(*transport, driver, std::chrono::milliseconds(0));
        return !driver.quitRequested();
    });
    transport->flush(std::chrono::seconds(2));
    return 0;
#else
    (void)engine;
    std::cerr << "ludo: this build has no window; pass --headless\n";
    return 2;
#endif
}

int App::run() {
    for (const auto& w : config_.warnings)
        engine::Log::warn("{}", w);
    engine::Log::info("{}", config_.describeSafe());
    if (coreDumps_) {
        if (coreDumps_->failure.empty())
            engine::Log::info("{}", coreDumps_->describe());
        else
            engine::Log::warn("{}", coreDumps_->describe());
    }
    if (auto code = claimInstance()) return *code;
    engine::Log::info("ludo {} starting {} at {} frames per second; data folder {}", config_.settings.version,
                      options_.headless ? "headless" : "with a window", options_.fps,
                      options_.dataDir.string());
    openDataFolder();
    engine::Resources::instance().setRoot(options_.assetsDir);
    // The driver's "net" reads this record; without a driver nobody would drain it.
    if (options_.automation) net::WireTrace::process().setEnabled(true);
    // The lobby's exit panel ends the program as a stop signal would.
    auto quitFromLobby = lobby::LobbyView::QuitRequested.add([] { stopRequested.store(true); });

    // The hub is built by the first scene and reads the settings then.
    session::ServerManager::configure(config_.settings);

    int code = 0;
    {
        engine::Engine engine(engine::EngineConfig{1.0 / options_.fps});
        scenes::registerAll(engine.scenes());
        engine.scenes().loadSceneAsync(scenes::firstScene);
        code = options_.headless ? runHeadless(engine) : runWindow(engine);
    }
    engine::Services::install(nullptr);
    if (stopRequested.load()) engine::Log::info("stopping on a signal");
    engine::Prefs::instance().save();
    engine::Log::info("ludo ends");
    return code;
}

} // namespace ludo::app
