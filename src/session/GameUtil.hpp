// Small helpers several screens share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "session/ApiClient.hpp"

namespace ludo::engine {
class Image;
class Transform;
} // namespace ludo::engine

namespace ludo::session {

class GameUtil {
public:
    /// Shows the signed-in player's picture in `image`: an address ("http://", "https://") is
    /// downloaded by the hub, which then calls `action`; any other text names the built-in avatar
    /// "Avtar/<text>", shown at once, and `action` is not called. `url` is not read.
    static void loadProfile(const std::string& url, engine::Image* image,
                            ApiClient::SpriteAction action = nullptr);

    /// Destroys every child object of the container (at the end of the frame) and returns it.
    static engine::Transform& Clear(engine::Transform& transform);

    /// Now as whole seconds since 1970-01-01 00:00 UTC, times 1000 (the last three digits are 0).
    static std::int64_t milliSecond();
    /// Now as the frame clock sees it, in the same form: the wall clock when the program started plus
    /// the frame clock's real time since. In the window that is the wall clock; headless, it moves
    /// with the virtual clock, so a driven run can sit out a cool-down.
    static std::int64_t frameClockMilliSecond();

    /// Whether `strIn` is an acceptable e-mail address: a whole-text, case-insensitive match of the
    /// address pattern (local part of letters, digits, "_", "-", "."; domain labels or a bracketed
    /// IPv4 prefix; a top-level part of 2-4 letters or 1-3 digits).
    static bool IsValidEmail(std::string_view strIn);

    /// Longest text the address check looks at: no real address is longer, and the regular
    /// expression engine recurses per character, so a huge pasted text must not reach it.
    static constexpr std::size_t maxEmailLength = 254;
};

} // namespace ludo::session
