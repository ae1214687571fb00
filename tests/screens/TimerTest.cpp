// Timer: the clock in whole seconds, dates from millisecond counts (numbers and text), and the stored
// settings folded into their own file when the component is hidden.
#include "match/Timer.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "frontend/headless/HeadlessServices.hpp"
#include "support/FolderAndLogTest.hpp"

namespace {

using ludo::engine::Prefs;
using ludo::match::Timer;
using namespace std::chrono;
namespace fs = std::filesystem;

/// 2023-11-14 22:13:20 UTC, the instant 1,700,000,000 s after 1970 began.
constexpr auto kNov14 = sys_days{year{2023} / November / 14} + hours{22} + minutes{13} + seconds{20};

TEST(TimerClockTest, MilliSecondIsTheWholeSecondNowTimesAThousand) {
    // The clock is read in whole seconds before and after the call, and the result must lie
    // between the two. This holds even if a second ticks over in the middle, where a single
    // reading could miss by 1000.
    const auto before = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    const std::int64_t now = Timer::milliSecond();
    const auto after = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_EQ(now % 1000, 0);
    EXPECT_GE(now, before * 1000);
    EXPECT_LE(now, after * 1000);
}

TEST(TimerClockTest, DatesFromMillisecondCounts) {
    struct Case {
        std::int64_t count;
        Timer::DateTime expected;
    };
    // The cases cover the epoch, a count whose 123 ms must survive, and -1, which is the last
    // millisecond of 1969 and not an error. 1970 had 365 days, so 366 days of 86,400,000 ms end at
    // 2 January 1971; that product needs 64 bits.
    const Case cases[] = {
        {0, Timer::DateTime(sys_days{year{1970} / January / 1})},
        {1'700'000'000'123, Timer::DateTime(kNov14 + milliseconds{123})},
        {-1, Timer::DateTime(sys_days{year{1969} / December / 31} + hours{23} + minutes{59} + seconds{59} +
                             milliseconds{999})},
        {86'400'000LL * 366, Timer::DateTime(sys_days{year{1971} / January / 2})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(Timer::dateTimeFromMilliSeconds(c.count), c.expected);
        EXPECT_EQ(Timer::dateTimeFromMilliSeconds(std::to_string(c.count)), c.expected) << "the same as text";
    }
}

TEST(TimerClockTest, TextThatIsNotAWholeCountGivesNoDate) {
    // The whole text must be a number: spaces, a plus sign, a hex prefix, a fraction or trailing
    // letters spoil it. A lone "-" has no digits, though "-1" is valid, and the last entry is too
    // large for 64 bits.
    for (const char* text : {"", " 12", "12 ", "12a", "+12", "0x10", "1.5", "-", "99999999999999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Timer::dateTimeFromMilliSeconds(std::string(text)), std::nullopt);
    }
}

class TimerSaveTest : public ludo::testsupport::FolderAndLogTest {
protected:
    void SetUp() override {
        FolderAndLogTest::SetUp();
        // Services and stored settings are installed before the engine is made, and TearDown
        // removes them only after the engine is gone, so its objects can use both for their whole
        // life.
        ludo::engine::Services::install(ludo::frontend::headless::services());
        auto prefs = Prefs::open(dir_ / "data");
        ASSERT_NE(prefs, nullptr);
        Prefs::install(std::move(prefs));
        engine_ = std::make_unique<ludo::engine::Engine>();
    }
    void TearDown() override {
        engine_.reset();
        Prefs::install(nullptr);
        ludo::engine::Services::install(nullptr);
        FolderAndLogTest::TearDown();
    }

    /// What a copy of the store's main file alone holds under `key` (its write-ahead log left behind).
    std::string inMainFile(const std::string& key) {
        // Each call copies into a new numbered folder, so an earlier copy can't influence the
        // result. Opening the copy leaves the live store alone, and the two fallback texts tell a
        // missing key from a file that would not open.
        const fs::path copy = dir_ / ("copy" + std::to_string(copies_++));
        fs::create_directories(copy);
        fs::copy_file(dir_ / "data" / Prefs::fileName, copy / Prefs::fileName);
        auto alone = Prefs::open(copy);
        return alone ? alone->getString(key, "(absent)") : "(unreadable)";
    }

    std::unique_ptr<ludo::engine::Engine> engine_;
    int copies_ = 0;
};

TEST_F(TimerSaveTest, HidingTheTimerFoldsTheStoredSettingsIntoTheirFile) {
    auto& object = engine_->createObject("Timer");
    object.addComponent<Timer>();
    engine_->runFrames(1);
    Prefs::instance().setString("pinColor", "BluePinToggle");
    ASSERT_EQ(inMainFile("pinColor"), "(absent)") << "the write is still in the log alone";

    // Hiding the object is the only step between the two checks, so the change in the main file
    // must come from it.
    object.setActive(false);
    EXPECT_EQ(inMainFile("pinColor"), "BluePinToggle");
}

} // namespace
