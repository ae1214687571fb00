// HeadlessVibrationService: remembers how often the device was asked to vibrate.
#pragma once

#include "engine/services/VibrationService.hpp"

namespace ludo::frontend {

class HeadlessVibrationService final : public engine::VibrationService {
public:
    void vibrate() override { ++vibrations; }

    int vibrations = 0;
};

} // namespace ludo::frontend
