// Timer: a small time utility of the board scenes. The clock in whole seconds (as milliseconds since
// 1970-01-01 00:00 UTC), the date and time of a millisecond count, and, when the component is hidden,
// the stored settings folded into their file.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/Component.hpp"

namespace ludo::match {

class Timer : public engine::Component {
public:
    using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

    /// The current UTC time in whole seconds since 1970-01-01 00:00, times 1000.
    static std::int64_t milliSecond();
    /// The date and time `milliSeconds` after 1970-01-01 00:00 UTC.
    static DateTime dateTimeFromMilliSeconds(std::int64_t milliSeconds);
    /// The same from decimal text (an optional minus sign, then digits only); none when the text is
    /// not such a number or does not fit 64 bits.
    static std::optional<DateTime> dateTimeFromMilliSeconds(std::string_view milliSeconds);

protected:
    void onDisable() override;
};

} // namespace ludo::match
