// HeadlessScreenService: remembers the screen settings last asked for.
#pragma once

#include "engine/services/ScreenService.hpp"

namespace ludo::frontend {

// Each setter overwrites one public field and does nothing else, so a test reads the latest value,
// or the default below if the setter was never called.
class HeadlessScreenService final : public engine::ScreenService {
public:
    void setSleepTimeout(engine::SleepTimeout timeout) override { sleepTimeout = timeout; }
    void setBackgroundMode(engine::BackgroundMode mode) override { backgroundMode = mode; }

    engine::SleepTimeout sleepTimeout = engine::SleepTimeout::SystemSetting;
    engine::BackgroundMode backgroundMode = engine::BackgroundMode::Pause;
};

} // namespace ludo::frontend
