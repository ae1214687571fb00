/*
 * Turns one option text into a change of an account's daily bonus state. The text is split and
 * each part checked before anything is written, so a refused option leaves the account as it was.
 * Errors come back as text, and an empty result means success.
 */
#include "server/DevBonus.hpp"

#include <charconv>
#include <cstdio>
#include <ctime>

#include <spdlog/spdlog.h>

#include "server/Database.hpp"

namespace ludo::server {

namespace {
constexpr int kMaxDay = 10000;

bool isDate(const std::string& d) {
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
    std::tm tm{};
    int y = 0, m = 0, day = 0;
    if (std::sscanf(d.c_str(), "%4d-%2d-%2d", &y, &m, &day) != 3) return false;
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = day;
    const std::time_t t = timegm(&tm);
    std::tm back{};
    gmtime_r(&t, &back);
    // A date that normalises to another one (2026-02-30) is no date.
    return back.tm_year == y - 1900 && back.tm_mon == m - 1 && back.tm_mday == day;
}
} // namespace

std::string DevBonus::apply(Database& db, const std::string& spec) {
    // Splitting from the right leaves extra colons in the e-mail: "a:b:3:" gives e-mail "a:b", day
    // 3 and an empty date.
    const auto last = spec.rfind(':');
    // With last at 0, last - 1 would wrap around to npos and search the whole text again.
    const auto middle =
        last == std::string::npos || last == 0 ? std::string::npos : spec.rfind(':', last - 1);
    if (middle == std::string::npos || middle == 0) return "wants email:LAST_DAY:LAST_CLAIM_DATE";
    const std::string email = spec.substr(0, middle);
    const std::string dayText = spec.substr(middle + 1, last - middle - 1);
    const std::string date = spec.substr(last + 1);
    int day = -1;
    const auto [end, ec] = std::from_chars(dayText.data(), dayText.data() + dayText.size(), day);
    // from_chars stops at the first non-digit, so "3x" parses as 3; comparing end with the end of
    // the text refuses it.
    if (ec != std::errc() || end != dayText.data() + dayText.size() || day < 0 || day > kMaxDay)
        return "LAST_DAY must be a whole number from 0 to " + std::to_string(kMaxDay);
    if (!date.empty() && !isDate(date)) return "LAST_CLAIM_DATE must be a date as YYYY-MM-DD (or empty)";
    const auto account = db.accountByUserName(email);
    if (!account) return "no account " + email;
    db.setDailyBonus(account->id, day, date);
    spdlog::info("daily bonus of {}: last day {}, claimed {}", email, day, date.empty() ? "never" : date);
    return {};
}

} // namespace ludo::server
