// DesktopVibrationService: a desktop has no vibrator; each request becomes a log line.
#pragma once

#include "engine/services/VibrationService.hpp"

namespace ludo::frontend {

class DesktopVibrationService final : public engine::VibrationService {
public:
    void vibrate() override;
};

} // namespace ludo::frontend
