/*
 * Writes one info line to the log for each request.
 */
#include "engine/DesktopVibrationService.hpp"

#include "engine/Log.hpp"

namespace ludo::engine {

void DesktopVibrationService::vibrate() {
    Log::info("Vibrate");
}

} // namespace ludo::engine
