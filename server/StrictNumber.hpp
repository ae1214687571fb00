// StrictNumber: numbers from request fields, read strictly: the whole text in plain decimal and within
// a range, or no value. No spaces, signs other than a leading '-', hexadecimal, exponents, "inf" or
// trailing text ("2abc" is not 2, "0x10" is not 16).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ludo::server {

class StrictNumber {
public:
    /// Digits with an optional leading '-', in [min, max].
    static std::optional<std::int64_t> integer(std::string_view text, std::int64_t min, std::int64_t max);
    /// Digits with an optional leading '-' and an optional fraction ("12", "12.5"), in [min, max].
    static std::optional<double> decimal(std::string_view text, double min, double max);
};

} // namespace ludo::server
