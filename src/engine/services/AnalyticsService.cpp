/*
 * Each log call packs its arguments into one event and passes it to submit, which checks the names
 * and hands good events to record. A bad name drops the whole event with a warning, and the caller
 * gets no sign of it.
 */
#include "engine/services/AnalyticsService.hpp"

#include "engine/core/Log.hpp"

namespace ludo::engine {

bool AnalyticsService::validName(std::string_view name) {
    // Forty characters pass and 41 do not; "level_2" is valid, "2_level" is not, because a letter
    // must come first.
    if (name.empty() || name.size() > 40) return false;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(name.front())) return false;
    for (const char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    return true;
}

void AnalyticsService::logEvent(std::string_view name) {
    submit({std::string(name), {}, {}, {}});
}

void AnalyticsService::logEvent(std::string_view name, std::string_view parameter, std::int64_t value) {
    submit({std::string(name), std::string(parameter), value, {}});
}

void AnalyticsService::logSignUp(std::string_view parameter, std::string_view value) {
    submit({signUpEvent, std::string(parameter), {}, std::string(value)});
}

void AnalyticsService::logLogin() {
    submit({loginEvent, {}, {}, {}});
}

void AnalyticsService::submit(AnalyticsEvent event) {
    // The parameter name is checked only when a value comes with it, since plain events leave it
    // empty.
    const bool hasValue = event.number || event.text;
    if (!validName(event.name) || (hasValue && !validName(event.parameter))) {
        // The names come from our own code; printing them helps whoever mistyped one.
        Log::warn("Analytics: dropped an event with a bad name (\"{}\", \"{}\")", event.name.substr(0, 64),
                  event.parameter.substr(0, 64));
        return;
    }
    record(event);
}

} // namespace ludo::engine
