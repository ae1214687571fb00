#include "app/Options.hpp"

#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

#ifndef LUDO_DEFAULT_ASSETS_DIR
#define LUDO_DEFAULT_ASSETS_DIR "assets"
#endif

namespace ludo::app {

std::optional<std::filesystem::path> Options::defaultDataDir(const Environment& env) {
    // Relative XDG values are invalid by the XDG rules and are ignored.
    if (auto xdg = env.get("XDG_DATA_HOME"); xdg && std::filesystem::path(*xdg).is_absolute())
        return std::filesystem::path(*xdg) / "ludo";
    if (auto home = env.get("HOME")) return std::filesystem::path(*home) / ".local" / "share" / "ludo";
    return std::nullopt;
}

std::filesystem::path Options::defaultAssetsDir() {
    // Installed (bin/ludo beside share/ludo/assets, wherever the tree was put) the assets are found
    // from the program's own place; a build runs from the source tree's.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed =
            self.parent_path().parent_path() / "share" / "ludo" / "assets";
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return LUDO_DEFAULT_ASSETS_DIR;
}

ParsedOptions Options::parse(int argc, const char* const* argv, const Environment& env, std::ostream& out,
                             std::ostream& err) {
    Options o;
    o.assetsDir = defaultAssetsDir();
    std::string config, dataDir, automation, assets, deepLink;

    CLI::App cli{"ludo: the Ludo game client", "ludo"};
    cli.add_flag("--headless", o.headless, "Run without a window, on a virtual clock");
    cli.add_option("--config", config, "Deployment settings file (TOML)");
    cli.add_option("--data-dir", dataDir,
                   "Folder of stored settings and caches (default $XDG_DATA_HOME/ludo)");
    cli.add_option("--automation", automation, "Automation driver: stdio or tcp:127.0.0.1:PORT");
    cli.add_option("--fps", o.fps, "Frame rate")->check(CLI::Range(1, 1000))->capture_default_str();
    cli.add_option("--assets", assets, "Assets folder")->default_str(o.assetsDir.string());
    // No value is no link: the desktop entry runs "ludo --deep-link %u", and %u is empty from a menu.
    cli.add_option("--deep-link", deepLink, "A link to open (given to the game already running, if any)")
        ->expected(0, 1);
    cli.add_option("--renderer", o.renderer,
                   "Window renderer: auto (GL on a graphics device, else software), gl or software")
        ->check(CLI::IsMember({"auto", "gl", "software"}))
        ->capture_default_str();

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = cli.exit(e, out, err);
        // Usage errors share the conventional code 2; help and version stay 0.
        return {std::nullopt, code == 0 ? 0 : 2};
    }

    if (!config.empty()) o.configFile = config;
    if (!assets.empty()) o.assetsDir = assets;
    if (!deepLink.empty()) o.deepLink = deepLink;
    if (auto run = env.get("XDG_RUNTIME_DIR"); run && std::filesystem::path(*run).is_absolute())
        o.runtimeDir = std::filesystem::path(*run);
    if (!automation.empty()) {
        std::string why;
        o.automation = AutomationEndpoint::parse(automation, why);
        if (!o.automation) {
            err << "ludo: --automation " << automation << ": " << why << "\n";
            return {std::nullopt, 2};
        }
    }
    if (!dataDir.empty()) {
        o.dataDir = dataDir;
    } else if (auto d = defaultDataDir(env)) {
        o.dataDir = *d;
    } else {
        err << "ludo: no data folder: neither XDG_DATA_HOME nor HOME is set; pass --data-dir DIR\n";
        return {std::nullopt, 2};
    }
    return {std::move(o), 0};
}

} // namespace ludo::app
