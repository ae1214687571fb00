#include "session/GameUtil.hpp"

#include <chrono>
#include <regex>

namespace ludo::session {

std::int64_t GameUtil::milliSecond() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() * 1000;
}

bool GameUtil::IsValidEmail(std::string_view strIn) {
    if (strIn.size() > maxEmailLength) return false;
    try {
        static const std::regex pattern(
            R"(^([a-zA-Z0-9_\-\.]+)@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.)|(([a-zA-Z0-9\-]+\.)+))([a-zA-Z]{2,4}|[0-9]{1,3})(\]?)$)",
            std::regex::ECMAScript | std::regex::icase);
        return std::regex_match(strIn.begin(), strIn.end(), pattern);
    } catch (const std::regex_error&) {
        // Only the engine's own limits can end up here; such a text is no address.
        return false;
    }
}

} // namespace ludo::session
