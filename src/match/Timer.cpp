/*
 * Gives the board scenes a whole-second clock and conversions from a millisecond count to a date,
 * the text form parsing first and then handing its number to the integer form.
 */
#include "match/Timer.hpp"

#include <charconv>

#include "engine/core/Log.hpp"
#include "engine/storage/Prefs.hpp"

namespace ludo::match {

std::int64_t Timer::milliSecond() {
    using namespace std::chrono;
    // The cast to seconds drops the fraction before the multiplication, so 1234567 ms becomes 1234
    // s and then 1234000.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() * 1000;
}

Timer::DateTime Timer::dateTimeFromMilliSeconds(std::int64_t milliSeconds) {
    return DateTime(std::chrono::milliseconds(milliSeconds));
}

std::optional<Timer::DateTime> Timer::dateTimeFromMilliSeconds(std::string_view milliSeconds) {
    std::int64_t value = 0;
    const char* end = milliSeconds.data() + milliSeconds.size();
    const auto [stop, ec] = std::from_chars(milliSeconds.data(), end, value);
    // Parsing stops at the first character that does not fit, so "12a" yields 12 with no error;
    // only the end check rejects it.
    if (milliSeconds.empty() || ec != std::errc() || stop != end) {
        engine::Log::warn("Timer: a text of {} characters is not a count of milliseconds; no date",
                          milliSeconds.size());
        return std::nullopt;
    }
    return dateTimeFromMilliSeconds(value);
}

void Timer::onDisable() {
    engine::Prefs::instance().save();
}

} // namespace ludo::match
