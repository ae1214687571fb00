#include "app/App.hpp"

#include <atomic>
#include <csignal>
#include <exception>
#include <iostream>

#include "app/AutomationDriver.hpp"
#include "app/HeadlessHost.hpp"
#include "app/StdioTransport.hpp"
#include "app/TcpTransport.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Prefs.hpp"
#include "engine/ProtectedStore.hpp"
#include "frontend/headless/HeadlessBackend.hpp"
#include "scenes/SceneRegistry.hpp"

namespace ludo::app {
namespace {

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

// The window backend joins the build with the SDL room; until then every run is headless.
bool windowBackendAvailable() {
    return false;
}

} // namespace

App::App(Options options, Config config) : options_(std::move(options)), config_(std::move(config)) {}

int App::main(int argc, const char* const* argv) {
    try {
        installSignalHandlers();
        const Environment env = Environment::system();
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
        App app(std::move(options), std::move(*loaded.config));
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

int App::run() {
    for (const auto& w : config_.warnings)
        engine::Log::warn("{}", w);
    engine::Log::info("{}", config_.describeSafe());

    if (!options_.headless && !windowBackendAvailable()) {
        std::cerr << "ludo: this build has no window yet; running headless (pass --headless to choose that "
                     "yourself)\n";
    }
    engine::Log::info("ludo {} starting headless at {} frames per second; data folder {}",
                      config_.settings.version, options_.fps, options_.dataDir.string());
    openDataFolder();

    engine::Engine engine(engine::EngineConfig{1.0 / options_.fps});
    scenes::registerAll(engine.scenes());
    engine.scenes().loadSceneAsync(scenes::firstScene);
    frontend::HeadlessBackend backend(engine);
    // The first scene is live before anything (the driver included) looks at the program.
    backend.frame();

    int code = 0;
    if (!options_.automation) {
        backend.runRealtime([] { return !stopRequested.load(); });
    } else {
        std::string why;
        auto transport = openTransport(why);
        if (!transport) {
            std::cerr << "ludo: --automation " << options_.automation->describe() << ": " << why << "\n";
            code = 1;
        } else {
            HeadlessHost host(backend);
            AutomationDriver driver(engine, host);
            // Virtual time: frames run only inside commands; between them the program just waits.
            while (!stopRequested.load() && !driver.quitRequested()) {
                auto line = transport->nextLine(std::chrono::milliseconds(200));
                if (!line) {
                    if (transport->finished()) break;
                    continue;
                }
                transport->send(line->tooLong ? driver.overlongLineAnswer() : driver.handle(line->text));
            }
            transport->flush(std::chrono::seconds(2));
        }
    }
    if (stopRequested.load()) engine::Log::info("stopping on a signal");
    engine::Prefs::instance().save();
    engine::Log::info("ludo ends");
    return code;
}

} // namespace ludo::app
