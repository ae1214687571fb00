// Number fields of requests: the whole text in plain decimal, within range, or nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "server/StrictNumber.hpp"

namespace {

using ludo::server::StrictNumber;

// Runs tables of texts through StrictNumber and compares each result with the expected number, or
// with no value for a refusal. The limits are passed with each call and belong to the range: 1000
// passes and 1001 does not. Leading zeros are accepted and still read as decimal, so "007" is 7.
TEST(StrictNumberTest, IntegersAreWholeDecimalTextsInRange) {
    constexpr std::int64_t lo = -100, hi = 1000;
    const struct {
        std::string text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"16", 16},
        {"0", 0},
        {"-7", -7},
        {"1000", 1000},
        {"007", 7},
        {"0x10", {}},
        {"2abc", {}},
        {"1e2", {}},
        {" 16", {}},
        {"16 ", {}},
        {"+16", {}},
        {"16.0", {}},
        {"", {}},
        {"-", {}},
        {"1001", {}},
        {"-101", {}},
        {"1,5", {}},
        {"٣", {}},
        {std::string("1\0", 2), {}},
        {"99999999999999999999", {}},
        {std::string(40, '1'), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrictNumber::integer(c.text, lo, hi), c.value) << '"' << c.text << '"';
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    // The largest 64-bit value must pass and the next one must be refused rather than wrap round
    // or be cut to the limit.
    EXPECT_EQ(StrictNumber::integer("9223372036854775807", 0, max), max);
    EXPECT_EQ(StrictNumber::integer("9223372036854775808", 0, max), std::nullopt);
}

TEST(StrictNumberTest, DecimalsHaveDigitsOnBothSidesOfTheirPointAndNothingElse) {
    const struct {
        std::string text;
        std::optional<double> value;
    } cases[] = {
        {"30", 30},    {"12.5", 12.5}, {"1", 1},     {"10000000", 1e7}, {"0001.50", 1.5},    {"0x10", {}},
        {"0x1p4", {}}, {"2abc", {}},   {"1e2", {}},  {"1E2", {}},       {"inf", {}},         {"infinity", {}},
        {"nan", {}},   {" 30", {}},    {"30 ", {}},  {"+30", {}},       {"30.", {}},         {".5", {}},
        {"1.2.3", {}}, {"1,5", {}},    {"0.99", {}}, {"-30", {}},       {"10000000.01", {}}, {"", {}},
        {"-", {}},
    };
    // The range is 1 to 10000000, so "0.99", "-30" and "10000000.01" are refused for their value
    // although their form is right.
    for (const auto& c : cases)
        EXPECT_EQ(StrictNumber::decimal(c.text, 1, 1e7), c.value) << '"' << c.text << '"';
    // With a range that reaches below zero a minus sign is accepted, so the refusal of "-30" above
    // comes from the range.
    EXPECT_EQ(StrictNumber::decimal("-2.5", -10, 10), -2.5);
}

} // namespace
