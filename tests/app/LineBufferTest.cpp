/*
 * Checks how a stream of text is cut into lines: chunks go in through append(), finished lines
 * come out through take(), and takeRest() hands over an unfinished last line. A line over the
 * limit given to the constructor must come out marked tooLong, without disturbing the line after
 * it.
 */
#include <gtest/gtest.h>

#include "app/LineBuffer.hpp"

namespace ludo::app {
namespace {

std::vector<LineBuffer::Line> all(LineBuffer& b, bool atEnd = false) {
    std::vector<LineBuffer::Line> out;
    while (auto l = atEnd ? b.takeRest() : b.take())
        out.push_back(*l);
    return out;
}

TEST(LineBufferTest, SplitsLinesWhateverTheChunking) {
    const std::string stream = "{\"cmd\":\"scene\"}\r\n\n{\"a\":1}\nlast";
    // Every way of cutting the stream in two gives the same lines.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        LineBuffer b;
        b.append(stream.substr(0, cut));
        b.append(stream.substr(cut));
        const auto lines = all(b);
        ASSERT_EQ(lines.size(), 3u) << cut;
        EXPECT_EQ(lines[0].text, "{\"cmd\":\"scene\"}") << "carriage return dropped";
        EXPECT_EQ(lines[1].text, "");
        EXPECT_EQ(lines[2].text, "{\"a\":1}");
        const auto rest = b.takeRest();
        ASSERT_TRUE(rest);
        EXPECT_EQ(rest->text, "last");
        EXPECT_FALSE(b.takeRest());
    }
}

TEST(LineBufferTest, AnOverlongLineIsReportedOnceAndTheNextLineSurvives) {
    struct Case {
        std::vector<std::string> chunks;
    };
    const std::string longPart(40, 'x');
    // 40 characters against a limit of 16: whole in one chunk, then with the limit passed in the
    // second chunk, then already in the first. Each way must give one report.
    const Case cases[] = {
        {{longPart + "\nok\n"}},
        {{longPart.substr(0, 10), longPart.substr(10), "\nok\n"}},
        {{longPart.substr(0, 20), longPart.substr(20) + "\n", "ok\n"}},
    };
    for (const auto& c : cases) {
        LineBuffer b(16);
        for (const auto& chunk : c.chunks)
            b.append(chunk);
        const auto lines = all(b);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(lines[0].tooLong);
        EXPECT_TRUE(lines[0].text.empty());
        EXPECT_FALSE(lines[1].tooLong);
        EXPECT_EQ(lines[1].text, "ok");
    }
}

TEST(LineBufferTest, ALineOfExactlyTheLimitIsKept) {
    LineBuffer b(8);
    // The limit is inclusive: 8 characters pass, 9 do not.
    b.append("12345678\n123456789\n");
    const auto lines = all(b);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "12345678");
    EXPECT_FALSE(lines[0].tooLong);
    EXPECT_TRUE(lines[1].tooLong);
}

TEST(LineBufferTest, AnOverlongUnfinishedLineAtTheEndIsReported) {
    LineBuffer b(4);
    b.append("abcdefgh");
    EXPECT_FALSE(b.take());
    const auto rest = b.takeRest();
    ASSERT_TRUE(rest);
    EXPECT_TRUE(rest->tooLong);
    EXPECT_FALSE(b.takeRest());
}

} // namespace
} // namespace ludo::app
