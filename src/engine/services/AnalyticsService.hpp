// AnalyticsService: named events with at most one parameter, and the standard sign-up and login
// events.
//
// Names follow the common analytics rules (1 to 40 letters, digits and underscores, starting
// with a letter); an event with a bad name is dropped with a log line in every implementation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ludo::engine {

struct AnalyticsEvent {
    std::string name;
    std::string parameter;              ///< empty when the event has none
    std::optional<std::int64_t> number; ///< the parameter's value when it is a number
    std::optional<std::string> text;    ///< the parameter's value when it is a text
    friend bool operator==(const AnalyticsEvent&, const AnalyticsEvent&) = default;
};

class AnalyticsService {
public:
    static constexpr const char* signUpEvent = "sign_up";
    static constexpr const char* loginEvent = "login";

    virtual ~AnalyticsService() = default;

    void logEvent(std::string_view name);
    void logEvent(std::string_view name, std::string_view parameter, std::int64_t value);
    /// The standard sign-up event, with one text parameter (the sign-up method).
    void logSignUp(std::string_view parameter, std::string_view value = {});
    /// The standard login event.
    void logLogin();

    static bool validName(std::string_view name);

protected:
    /// Receives only events whose names passed the check.
    virtual void record(const AnalyticsEvent& event) = 0;

private:
    void submit(AnalyticsEvent event);
};

} // namespace ludo::engine
