// Where the window tests write their pictures: $LUDO_SCREENSHOT_DIR (scripts/screenshots.sh points it
// at docs/screens), else screens/ in the build tree; made when missing.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace ludo::testsupport {

inline std::filesystem::path screenshotDir() {
    const char* wanted = std::getenv("LUDO_SCREENSHOT_DIR");
    const std::filesystem::path dir = wanted && *wanted ? std::filesystem::path(wanted)
                                                        : std::filesystem::path(LUDO_BINARY_DIR) / "screens";
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace ludo::testsupport
