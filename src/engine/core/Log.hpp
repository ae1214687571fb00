// The platform log: one line per event, switched on and off at run time.
//
// Nothing secret is ever passed here; callers mask credentials before logging. Tests can attach a
// capture to see every line that was written while the log was on.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace ludo::engine {

enum class LogLevel { Info, Warn, Error };

class Log {
public:
    /// Whether lines are written at all (the in-app log switch). On by default.
    static void setEnabled(bool on);
    static bool enabled();

    /// Writes one line when the log is on.
    static void write(LogLevel level, std::string_view line);

    template <class... A> static void info(fmt::format_string<A...> f, A&&... a) {
        if (enabled()) write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A> static void warn(fmt::format_string<A...> f, A&&... a) {
        if (enabled()) write(LogLevel::Warn, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A> static void error(fmt::format_string<A...> f, A&&... a) {
        if (enabled()) write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
    }

    /// Every written line also goes to this hook (tests); pass nullptr to remove it.
    using Hook = std::function<void(LogLevel, std::string_view)>;
    static void setHook(Hook hook);

    /// Sends lines to standard error instead of standard output (the automation driver owns stdout).
    static void useStderr(bool on);
};

} // namespace ludo::engine
