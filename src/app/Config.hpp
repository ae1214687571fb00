// Config: finds and reads the deployment settings.
//
// Search order: --config FILE, then $LUDO_CONFIG, then $XDG_CONFIG_HOME/ludo/ludo.toml (or
// ~/.config/ludo/ludo.toml), then the built-in development values, which point at the reference
// operator on loopback. A file named on the command line or in $LUDO_CONFIG must exist; the user's
// file is optional. The development values apply only when there is no file at all: a file must give
// every secret and every address (leaving one out is an error naming it), a file without a pin has
// the API's certificate checked by the certificate authorities (one warning), and its other keys
// default to neutral values (one warning names them). Unknown keys are a warning; a wrong type or an
// unusable value is an error that names the key and never shows a value, since several keys are
// secrets.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Environment.hpp"
#include "session/DeploymentSettings.hpp"

namespace ludo::app {

enum class ConfigSource { CommandLine, EnvironmentVariable, UserFolder, BuiltIn };

struct ConfigLoad;

class Config {
public:
    session::DeploymentSettings settings;
    ConfigSource source = ConfigSource::BuiltIn;
    std::filesystem::path file;        ///< empty for the built-in values
    std::vector<std::string> warnings; ///< lines for the log (unknown keys, keys left out); no values

    /// Runs the search order above.
    static ConfigLoad load(const std::optional<std::filesystem::path>& commandLine, const Environment& env);
    static ConfigLoad fromFile(const std::filesystem::path& file, ConfigSource source);
    /// Parses TOML text; `name` labels messages and `baseDir` anchors a relative ca_file.
    static ConfigLoad fromText(std::string_view text, const std::string& name,
                               const std::filesystem::path& baseDir);
    /// The built-in development values.
    static Config developmentDefaults();
    /// $XDG_CONFIG_HOME/ludo/ludo.toml, else ~/.config/ludo/ludo.toml; none without either variable.
    static std::optional<std::filesystem::path> userFile(const Environment& env);

    /// Whether a key's value must never be shown.
    static bool isSecret(std::string_view key);
    /// The keys of the settings file, in their documented order.
    static const std::vector<std::string_view>& keys();

    /// One line for the log: where the settings came from and every value, secrets masked.
    std::string describeSafe() const;
};

/// A config, or the error that stops the program (exit code 2).
struct ConfigLoad {
    std::optional<Config> config;
    std::string error;
};

const char* toString(ConfigSource source);

} // namespace ludo::app
