/*
 * Writes a log line for each vibration request, nothing more.
 */
#include "frontend/desktop/DesktopVibrationService.hpp"

#include "engine/core/Log.hpp"

namespace ludo::frontend {

void DesktopVibrationService::vibrate() {
    engine::Log::info("Vibrate");
}

} // namespace ludo::frontend
