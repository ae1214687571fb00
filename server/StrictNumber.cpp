#include "server/StrictNumber.hpp"

#include <charconv>
#include <system_error>

namespace ludo::server {
namespace {

// Longer texts are no amount or id anyone types; refusing them early keeps parsing cheap.
constexpr std::size_t kMaxChars = 32;

std::size_t digitsFrom(std::string_view text, std::size_t at) {
    std::size_t n = 0;
    while (at + n < text.size() && text[at + n] >= '0' && text[at + n] <= '9')
        ++n;
    return n;
}

} // namespace

std::optional<std::int64_t> StrictNumber::integer(std::string_view text, std::int64_t min, std::int64_t max) {
    if (text.empty() || text.size() > kMaxChars) return std::nullopt;
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes base-10 digits and one leading '-' only; the whole text must be used.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    if (ec != std::errc() || ptr != end || value < min || value > max) return std::nullopt;
    return value;
}

std::optional<double> StrictNumber::decimal(std::string_view text, double min, double max) {
    if (text.empty() || text.size() > kMaxChars) return std::nullopt;
    // Check the shape first: from_chars alone would take "inf", "nan" and exponents.
    std::size_t at = text[0] == '-' ? 1 : 0;
    const std::size_t whole = digitsFrom(text, at);
    if (whole == 0) return std::nullopt;
    at += whole;
    if (at < text.size()) {
        if (text[at] != '.') return std::nullopt;
        const std::size_t fraction = digitsFrom(text, at + 1);
        if (fraction == 0 || at + 1 + fraction != text.size()) return std::nullopt;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || !(value >= min) || !(value <= max)) return std::nullopt;
    return value;
}

} // namespace ludo::server
