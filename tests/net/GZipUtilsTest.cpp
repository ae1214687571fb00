#include "net/GZipUtils.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellRun.hpp"
#include "engine/core/Log.hpp"
#include "net/Base64.hpp"

namespace ludo::net {
namespace {

using test::runTool;

struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        engine::Log::setHook([this](engine::LogLevel, std::string_view l) { lines.emplace_back(l); });
    }
    ~LogCapture() { engine::Log::setHook(nullptr); }
    int count(std::string_view prefix) const {
        int n = 0;
        for (const auto& l : lines)
            n += l.starts_with(prefix) ? 1 : 0;
        return n;
    }
};

TEST(GZipUtilsTest, GzipToolReadsWhatWeWriteAndWeReadWhatItWrites) {
    const std::string texts[] = {"", "{\"_URI\":\"_logout\",\"PARAM\":{}}",
                                 "Ludo \xe2\x82\xb9 100 \xf0\x9f\x8e\xb2", std::string(100000, 'a') + "b"};
    for (const auto& t : texts) {
        const auto viaTool = runTool("gzip -d -c", GZipUtils::zipBytes(t));
        ASSERT_TRUE(viaTool.has_value());
        EXPECT_EQ(*viaTool, t);
        const auto fromTool = runTool("gzip -c -9", t);
        ASSERT_TRUE(fromTool.has_value());
        EXPECT_EQ(GZipUtils::UnZip(Base64::encode(*fromTool)), t);
        EXPECT_EQ(GZipUtils::UnZip(GZipUtils::zip(t)), t);
    }
}

TEST(GZipUtilsTest, EmptyTextIsAValidGzipStream) {
    const std::string gz = GZipUtils::zipBytes("");
    ASSERT_GE(gz.size(), 18u); // header and trailer
    EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(gz[1]), 0x8b);
    EXPECT_EQ(runTool("gzip -d -c", gz), std::optional<std::string>(""));
}

TEST(GZipUtilsTest, FailuresGiveTheEmptyTextAndOneLogLine) {
    const std::string good = GZipUtils::zipBytes("hello there");
    std::string truncated = good.substr(0, good.size() - 5);
    std::string corrupt = good;
    corrupt[12] ^= 0x55;
    const std::string cases[] = {
        "not base64 at all!",    Base64::encode("plain text, no gzip"),  Base64::encode(truncated),
        Base64::encode(corrupt), Base64::encode(good + "trailing junk"), ""};
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(GZipUtils::UnZip(c), "");
        EXPECT_EQ(log.count("Unzip Exception:"), 1) << c;
    }
}

TEST(GZipUtilsTest, ConcatenatedMembersAreOneStream) {
    EXPECT_EQ(GZipUtils::UnZip(Base64::encode(GZipUtils::zipBytes("ab") + GZipUtils::zipBytes("cd"))),
              "abcd");
}

TEST(GZipUtilsTest, DecompressedSizeIsCapped) {
    // 64 MiB of zeros squeeze into a few kilobytes: a bomb for a client without a cap.
    const std::string bomb = GZipUtils::zipBytes(std::string(64u << 20, '\0'));
    ASSERT_LT(bomb.size(), 200000u);
    std::string why;
    EXPECT_FALSE(GZipUtils::unzipBytes(bomb, 1u << 20, &why).has_value());
    EXPECT_NE(why.find("exceeds"), std::string::npos);
    LogCapture log;
    EXPECT_EQ(GZipUtils::UnZip(Base64::encode(bomb)), "");
    EXPECT_EQ(log.count("Unzip Exception:"), 1);
    // Inflating stops at the cap: half of the bomb inflates to 32 MiB, and it is refused for its size
    // long before the cut would show.
    why.clear();
    EXPECT_FALSE(GZipUtils::unzipBytes(bomb.substr(0, bomb.size() / 2), 1u << 20, &why).has_value());
    EXPECT_NE(why.find("exceeds"), std::string::npos) << why;
    // The default cap is a few MiB: ample for the operator's 64 KiB frames, no room for a bomb.
    EXPECT_EQ(GZipUtils::kDefaultMaxUnzipped, 4u << 20);
    EXPECT_TRUE(GZipUtils::unzipBytes(GZipUtils::zipBytes(std::string(4u << 20, ' '))).has_value());
    EXPECT_FALSE(GZipUtils::unzipBytes(GZipUtils::zipBytes(std::string((4u << 20) + 1, ' '))).has_value());
    // Exactly at the cap is still fine.
    EXPECT_EQ(GZipUtils::unzipBytes(GZipUtils::zipBytes(std::string(1000, 'x')), 1000)->size(), 1000u);
    EXPECT_FALSE(GZipUtils::unzipBytes(GZipUtils::zipBytes(std::string(1001, 'x')), 1000).has_value());
}

} // namespace
} // namespace ludo::net
