// HeadlessScreenService: remembers the screen settings last asked for.
#pragma once

#include "engine/ScreenService.hpp"

namespace ludo::engine {

class HeadlessScreenService final : public ScreenService {
public:
    void setSleepTimeout(SleepTimeout timeout) override { sleepTimeout = timeout; }
    void setBackgroundMode(BackgroundMode mode) override { backgroundMode = mode; }

    SleepTimeout sleepTimeout = SleepTimeout::SystemSetting;
    BackgroundMode backgroundMode = BackgroundMode::Pause;
};

} // namespace ludo::engine
