// HeadlessVibrationService: remembers how often the device was asked to vibrate.
#pragma once

#include "engine/VibrationService.hpp"

namespace ludo::engine {

class HeadlessVibrationService final : public VibrationService {
public:
    void vibrate() override { ++vibrations; }

    int vibrations = 0;
};

} // namespace ludo::engine
