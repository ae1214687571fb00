// App: the `ludo` program. Reads the command line and the deployment settings, opens the data
// folder, builds the engine and its scenes, chooses the backend and runs it, with the automation
// driver when asked for.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "app/Config.hpp"
#include "app/CoreDumps.hpp"
#include "app/Options.hpp"

namespace ludo::engine {
class Engine;
}

namespace ludo::app {

class AutomationDriver;
class DriverTransport;

} // namespace ludo::app

namespace ludo::frontend::desktop {
class InstanceChannel;
}

namespace ludo::app {

class App {
public:
    /// `coreDumps`: what start-up did about core dumps, for the log.
    App(Options options, Config config, std::optional<CoreDumps> coreDumps = std::nullopt);
    ~App();

    /// The whole program; returns the exit code (0 after a clean end, 2 for usage and settings
    /// errors, 1 when the program cannot start). Never throws.
    static int main(int argc, const char* const* argv);

    /// Runs until quit, end of input or a stop signal; returns the exit code.
    int run();

    /// The settings handed to the session hub.
    const session::DeploymentSettings& settings() const { return config_.settings; }

private:
    void openDataFolder();
    int runHeadless(engine::Engine& engine);
    int runWindow(engine::Engine& engine);
    /// Answers the lines that arrive within `wait` (zero: only those already there, one at most).
    static void serveDriver(DriverTransport& transport, AutomationDriver& driver,
                            std::chrono::milliseconds wait);
    std::unique_ptr<DriverTransport> openTransport(std::string& why) const;
    /// One game per data folder: hands a link to the running game (the exit code when this start
    /// ends here), or claims the instance socket. None: carry on.
    std::optional<int> claimInstance();
    /// The link of the command line and those of later starts, to the deep-link service.
    void startLinkChannel();

    Options options_;
    Config config_;
    std::optional<CoreDumps> coreDumps_;
    std::unique_ptr<frontend::desktop::InstanceChannel> instance_;
};

} // namespace ludo::app
