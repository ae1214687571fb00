// The desktop frontend's platform services.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/services/Services.hpp"
#include "frontend/desktop/DesktopSignInService.hpp"

namespace ludo::frontend::desktop {

/// The desktop's: vibration as a log line, addresses through xdg-open, device facts of this
/// computer, analytics appended to analytics.jsonl in `dataDir`, Google and Facebook sign-in in the
/// browser with `signIn`'s keys, pictures from the desktop's file chooser; the rest from the registered
/// filler until a window backend (audio, screenshots, screen) or a plug-in fills them in.
std::unique_ptr<engine::Services> services(const std::filesystem::path& dataDir, std::string version,
                                           DesktopSignInSettings signIn = {});

} // namespace ludo::frontend::desktop
