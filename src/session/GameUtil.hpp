// Small helpers several screens share.
#pragma once

#include <cstdint>
#include <string_view>

namespace ludo::session {

class GameUtil {
public:
    // loadProfile and Clear arrive with the session hub, which they need.

    /// Now as whole seconds since 1970-01-01 00:00 UTC, times 1000 (the last three digits are 0).
    static std::int64_t milliSecond();

    /// Whether `strIn` is an acceptable e-mail address: a whole-text, case-insensitive match of the
    /// address pattern (local part of letters, digits, "_", "-", "."; domain labels or a bracketed
    /// IPv4 prefix; a top-level part of 2-4 letters or 1-3 digits).
    static bool IsValidEmail(std::string_view strIn);

    /// Longest text the address check looks at: no real address is longer, and the regular
    /// expression engine recurses per character, so a huge pasted text must not reach it.
    static constexpr std::size_t maxEmailLength = 254;
};

} // namespace ludo::session
