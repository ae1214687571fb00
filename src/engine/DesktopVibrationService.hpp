// DesktopVibrationService: a desktop has no vibrator; each request becomes a log line.
#pragma once

#include "engine/VibrationService.hpp"

namespace ludo::engine {

class DesktopVibrationService final : public VibrationService {
public:
    void vibrate() override;
};

} // namespace ludo::engine
