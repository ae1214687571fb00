// ScreenService: whether the screen may sleep and whether the client keeps running when hidden.
#pragma once

namespace ludo::engine {

enum class SleepTimeout { SystemSetting, NeverSleep };
enum class BackgroundMode { Pause, KeepRunning };

class ScreenService {
public:
    virtual ~ScreenService() = default;
    virtual void setSleepTimeout(SleepTimeout timeout) = 0;
    virtual void setBackgroundMode(BackgroundMode mode) = 0;
};

} // namespace ludo::engine
