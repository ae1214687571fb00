/*
 * Keeps one process-wide logger behind a mutex and sends each line to standard output or standard
 * error, then to an optional hook. The spdlog logger is built by the first line written, and
 * useStderr merely drops it so that the next write builds one for the chosen stream. The on/off
 * switch is atomic and read before the lock, so a disabled log takes no lock.
 */
#include "engine/core/Log.hpp"

#include <atomic>
#include <memory>
#include <mutex>

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace ludo::engine {
namespace {

struct LogState {
    std::atomic<bool> enabled{true};
    std::mutex mutex;
    Log::Hook hook;
    std::shared_ptr<spdlog::logger> logger;
    bool toStderr = false;

    // Call with the mutex held: the test and the creation of the logger have no locking of their
    // own.
    spdlog::logger& get() {
        if (!logger) {
            if (toStderr) {
                logger = std::make_shared<spdlog::logger>("ludo",
                                                          std::make_shared<spdlog::sinks::stderr_sink_mt>());
            } else {
                logger = std::make_shared<spdlog::logger>("ludo",
                                                          std::make_shared<spdlog::sinks::stdout_sink_mt>());
            }
            logger->set_pattern("%H:%M:%S.%e %^%l%$ %v");
        }
        return *logger;
    }
};

LogState& state() {
    static LogState s;
    return s;
}

} // namespace

void Log::setEnabled(bool on) {
    state().enabled = on;
}
bool Log::enabled() {
    return state().enabled;
}

void Log::write(LogLevel level, std::string_view line) {
    auto& s = state();
    if (!s.enabled) return;
    std::lock_guard lock(s.mutex);
    switch (level) {
    case LogLevel::Info:
        // The line is an argument, not the format string, so braces in it are printed unchanged.
        s.get().info("{}", line);
        break;
    case LogLevel::Warn:
        s.get().warn("{}", line);
        break;
    case LogLevel::Error:
        s.get().error("{}", line);
        break;
    }
    // Runs under the mutex, which is not recursive, so a hook must not write an enabled log line
    // or call setHook or useStderr.
    if (s.hook) s.hook(level, line);
}

void Log::setHook(Hook hook) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.hook = std::move(hook);
}

void Log::useStderr(bool on) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
    s.logger.reset();
}

} // namespace ludo::engine
