#include "session/GameUtil.hpp"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

using ludo::session::GameUtil;

namespace {

TEST(GameUtilTest, IsValidEmailFollowsTheAddressPattern) {
    struct Case {
        std::string address;
        bool valid;
    };
    const Case cases[] = {
        {"amy@example.com", true},
        {"Amy.Smith_1-x@Mail.Example.CO", true}, // letter case is ignored throughout
        {"AMY@EXAMPLE.COM", true},
        {"a@b.info", true},           // top-level part of 4 letters
        {"a@b.museum", false},        // 5 letters
        {"a@b.c", false},             // 1 letter
        {"a+tag@example.com", false}, // plus sign in the local part
        {"a@[192.168.0.1]", true},    // bracketed IPv4 address
        {"a@[192.168.0.1", true},     // the closing bracket is optional
        {"a@192.168.0.1", true},      // labels of digits, top-level part of 1-3 digits
        {"a@[1234.1.1.1]", false},
        {"a@example.1234", false},
        {"a@sub.example.org", true},
        {"a@-x.org", true},   // hyphens may start a label in this pattern
        {"a@example", false}, // no top-level part
        {"@example.com", false},
        {"a@@example.com", false},
        {"a b@example.com", false},
        {" amy@example.com", false}, // whole text: no blanks around
        {"amy@example.com\n", false},
        {"amy@example.com.", false},
        {"caf\xc3\xa9@example.com", false}, // only ASCII letters
        {"", false},
        {std::string(240, 'a') + "@example.com", true},
        {std::string(250, 'a') + "@example.com", false}, // longer than any real address
        {std::string(100000, 'a') + "@example.com", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.substr(0, 60));
        EXPECT_EQ(GameUtil::IsValidEmail(c.address), c.valid);
    }
}

TEST(GameUtilTest, MilliSecondIsWholeSecondsOfTheSystemClock) {
    using namespace std::chrono;
    std::int64_t before = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    std::int64_t ms = GameUtil::milliSecond();
    std::int64_t after = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_EQ(ms % 1000, 0);
    EXPECT_GE(ms / 1000, before);
    EXPECT_LE(ms / 1000, after);
}

} // namespace
