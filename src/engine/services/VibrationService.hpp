// VibrationService: one short buzz of the device.
#pragma once

namespace ludo::engine {

class VibrationService {
public:
    virtual ~VibrationService() = default;
    virtual void vibrate() = 0;
};

} // namespace ludo::engine
