// Options: the command line of `ludo`.
//
//   --headless            no window; frames run on a virtual clock
//   --config FILE         the deployment settings file (beats $LUDO_CONFIG and the user's folder)
//   --data-dir DIR        stored settings, protected store, caches ($XDG_DATA_HOME/ludo by default)
//   --automation SPEC     "stdio" or "tcp:127.0.0.1:PORT": the automation driver
//   --fps N               frame rate (also the length of the fixed step)
//   --assets DIR          the assets folder (the source tree's assets/ by default)
//   --deep-link URL       a link to open (handed to the game already running with this data folder)
//   --renderer MODE       the window's renderer: auto, gl or software
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/AutomationEndpoint.hpp"
#include "app/Environment.hpp"

namespace ludo::app {

struct ParsedOptions;

class Options {
public:
    bool headless = false;
    std::optional<std::filesystem::path> configFile;
    std::filesystem::path dataDir;
    std::optional<AutomationEndpoint> automation;
    int fps = 60;
    std::filesystem::path assetsDir;
    std::optional<std::string> deepLink;
    std::optional<std::filesystem::path> runtimeDir; ///< $XDG_RUNTIME_DIR when absolute
    std::string renderer = "auto";                   ///< auto, gl or software

    /// Parses the command line; help and usage errors are written to `out` / `err`.
    static ParsedOptions parse(int argc, const char* const* argv, const Environment& env, std::ostream& out,
                               std::ostream& err);

    /// $XDG_DATA_HOME/ludo, else ~/.local/share/ludo; none without either variable.
    static std::optional<std::filesystem::path> defaultDataDir(const Environment& env);
    /// The assets folder this build was configured with.
    static std::filesystem::path defaultAssetsDir();
};

struct ParsedOptions {
    std::optional<Options> options; ///< none: stop with exitCode (help printed, or an error)
    int exitCode = 0;
};

} // namespace ludo::app
