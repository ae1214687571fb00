/*
 * Compares Base64 with the coreutils base64 tool in both directions, then checks that decode is
 * strict about its input. The tests need that tool to be available.
 */
#include "net/Base64.hpp"

#include <gtest/gtest.h>

#include "ShellRun.hpp"

namespace ludo::net {
namespace {

using test::runTool;

std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i)
        s += static_cast<char>(i);
    return s;
}

TEST(Base64Test, MatchesCoreutilsBothWays) {
    // Lengths 0..3 mod 3 exercise every padding; the long one would be wrapped by a lenient encoder.
    const std::string cases[] = {
        "", "f", "fo", "foo", "foob", allBytes(), std::string(5000, '\x9c') + "tail"};
    for (const auto& bytes : cases) {
        const std::string ours = Base64::encode(bytes);
        // The option -w0 switches off the tool's line wrapping; by default it would break the
        // longer outputs and the comparison would fail.
        const auto theirs = runTool("base64 -w0", bytes);
        ASSERT_TRUE(theirs.has_value());
        EXPECT_EQ(ours, *theirs) << "length " << bytes.size();
        EXPECT_EQ(ours.find('\n'), std::string::npos);
        const auto decodedByTool = runTool("base64 -d", ours);
        ASSERT_TRUE(decodedByTool.has_value());
        EXPECT_EQ(*decodedByTool, bytes);
        const auto decodedByUs = Base64::decode(*theirs);
        ASSERT_TRUE(decodedByUs.has_value());
        EXPECT_EQ(*decodedByUs, bytes);
    }
}

TEST(Base64Test, RefusesWhatIsNotPaddedBase64) {
    // Covers a missing pad, whitespace at either end, padding in the middle or in excess, and
    // foreign characters. The empty text is valid and decodes to empty.
    const char* bad[] = {
        "Zm9", "Zm9v\n", " Zm9v", "Zm=v", "Zm9v====", "Z===", "Zm9v!A==", "{\"_URI\":1}", "===="};
    for (const char* text : bad)
        EXPECT_FALSE(Base64::decode(text).has_value()) << text;
    EXPECT_EQ(Base64::decode("Zm8="), std::optional<std::string>("fo"));
    EXPECT_EQ(Base64::decode(""), std::optional<std::string>(""));
}

} // namespace
} // namespace ludo::net
