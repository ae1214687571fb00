// The lobby's rewarded-video button in the real lobby scene, with the headless advert network and a
// scripted game-server peer: the clock, the cool-down, the pulse and the credit.
#include "lobby/rewardVideoOnLobbyView.hpp"

#include <string>

#include <gmock/gmock.h>

#include "LobbyScreensFixture.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "frontend/headless/HeadlessAdService.hpp"
#include "services/AdManager.hpp"
#include "session/GameUtil.hpp"

namespace {

using ludo::lobby::rewardVideoOnLobbyView;
using ludo::session::GameUtil;
using ::testing::AnyOf;
namespace json = boost::json;

constexpr const char* kWidget = "LobbyView/rewardVideoOnLobbyView";
constexpr const char* kButton = "LobbyView/rewardVideoOnLobbyView/getCoinsButton";
constexpr const char* kClock = "LobbyView/rewardVideoOnLobbyView/ClockBadge/rewardText";

// Only the seconds are padded. Parts of a second are cut off, so 179999 ms reads 0:2:59, and
// 3725000 ms is one hour, two minutes and five seconds. Negative time reads as zero.
TEST(RewardVideoClockTest, TheClockShowsHoursMinutesAndTwoDigitSeconds) {
    struct Case {
        std::int64_t ms;
        const char* text;
    };
    const Case cases[] = {{180000, "0:3:00"},  {125000, "0:2:05"}, {179999, "0:2:59"},
                          {3725000, "1:2:05"}, {0, "0:0:00"},      {-5000, "0:0:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(rewardVideoOnLobbyView::clockText(c.ms), c.text) << c.ms;
}

// Drives the widget by ending advert loads and showings by hand through the headless network, so
// each test decides when a video becomes ready and whether it was watched.
class RewardVideoTest : public ludo::testsupport::LobbyScreensFixture {
protected:
    void SetUp() override {
        // The operator announces the platform's network, so the manager makes its rewarded video.
        https().route("GET", "/api/v1/ludoquilladmanage", [](const ludo::testsupport::RecordedRequest&) {
            return ludo::testsupport::Reply(
                200,
                R"({"status":true,"message":"","data":{"id":1,"bannerAd":"b","interstitialAd":"i",)"
                R"("rewardedAd":"unit-reward","adtype":1}})",
                "application/json");
        });
        // The route above has to stand before the base class starts the lobby. The wait after it
        // matters as well: until the manager has its rewardAd, the tests have no video to load or
        // show.
        LobbyScreensFixture::SetUp();
        ASSERT_TRUE(runUntil([] { return ludo::services::AdManager::instance->rewardAd.has_value(); }));
    }
    ludo::frontend::HeadlessAdService& network() {
        // The cast is to a reference, so it throws if another advert service is installed instead
        // of handing back null.
        return dynamic_cast<ludo::frontend::HeadlessAdService&>(*ludo::engine::Services::instance().adverts);
    }
    rewardVideoOnLobbyView& widget() { return *rewardVideoOnLobbyView::instance; }
    bool usable() { return widget().getCoinsButton->isInteractableNow(); }
    // Counts from the whole call log, which is not cleared here, so the number covers the test so
    // far.
    int rewardedLoads() {
        int n = 0;
        for (const auto& c : network().calls)
            if (c.op == "loadRewarded") ++n;
        return n;
    }
};

// Uses a fixed current time, so the results don't depend on the real clock.
TEST_F(RewardVideoTest, TheStoredStartReadsAsZeroWhenItIsNoNumberOrInTheFuture) {
    auto& prefs = ludo::engine::Prefs::instance();
    const std::int64_t now = 1'800'000'000'000;
    struct Case {
        std::string stored;
        std::int64_t start;
        std::int64_t remaining;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"soon", 0, 0},
        {"1799999940000x", 0, 0},
        {std::to_string(now + 60000), 0, 0}, // a clock set back must not lock the button for longer
        {std::to_string(now), now, 180000},
        {std::to_string(now - 60000), now - 60000, 120000},
        {std::to_string(now - 500000), now - 500000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs.setString("lastTimeOnLobby", c.stored);
        EXPECT_EQ(rewardVideoOnLobbyView::lastVideoStart(now), c.start);
        EXPECT_EQ(rewardVideoOnLobbyView::remainingAt(now), c.remaining);
    }
}

TEST_F(RewardVideoTest, AWatchedVideoIsClaimedOnceAndTheButtonWaitsThreeMinutes) {
    EXPECT_FALSE(shown(kWidget)) << "nobody signed in";
    signIn(7, "Asha");
    ASSERT_TRUE(shown(kWidget));
    runFrames(2);
    EXPECT_GE(rewardedLoads(), 1) << "the cool-down is over and no video is loaded: one is asked for";
    EXPECT_FALSE(usable());
    network().finishRewardedLoad(true);
    runFrames(2);
    ASSERT_TRUE(usable()) << "a loaded video and no cool-down";
    (void)sent();

    // The clock is in whole seconds and the tap's frame may cross into the next one: the stored
    // start lies between the clock before the tap and after it.
    const std::int64_t before = GameUtil::frameClockMilliSecond();
    ASSERT_TRUE(tap(kButton));
    const std::int64_t after = GameUtil::frameClockMilliSecond();
    EXPECT_FALSE(usable());
    EXPECT_EQ(network().calls.back().op, "showRewarded");
    const std::string stored = ludo::engine::Prefs::instance().getString("lastTimeOnLobby");
    ASSERT_FALSE(stored.empty());
    const std::int64_t started = std::stoll(stored);
    EXPECT_GE(started, before);
    EXPECT_LE(started, after);
    EXPECT_TRUE(shown("LobbyView/rewardVideoOnLobbyView/ClockBadge"));
    EXPECT_EQ(textAt(kClock), "0:3:00");

    network().finishRewarded(true);
    auto claims = sentOf("BonusClaimRequest");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].param.at("id").to_number<int>(), 5);
    EXPECT_EQ(ludo::engine::Prefs::instance().getString("RewardVideo"), "True");

    engine_->advance(1.0);
    // The clock ticks every 0.95 s on whole seconds, so a reading may lag by up to a second.
    EXPECT_THAT(textAt(kClock), AnyOf("0:2:59", "0:3:00"));
    engine_->advance(60.0);
    EXPECT_THAT(textAt(kClock), AnyOf("0:1:59", "0:2:00"));
    network().finishRewardedLoad(true); // the next video is there long before the cool-down ends
    engine_->advance(117.5);
    EXPECT_FALSE(usable()) << "still cooling down at 2:58.5";
    engine_->advance(4.0); // the clock's last tick comes within two seconds of the end
    EXPECT_TRUE(usable()) << "usable again after three minutes";
    EXPECT_FALSE(shown("LobbyView/rewardVideoOnLobbyView/ClockBadge"));
    EXPECT_TRUE(sentOf("BonusClaimRequest").empty()) << "no second claim";
}

TEST_F(RewardVideoTest, AStartAMinuteAgoLeavesTwoMinutesAndLogoutHidesTheButton) {
    // Stored before signing in, so the widget finds a running cool-down when it first appears, as
    // after a restart.
    ludo::engine::Prefs::instance().setString("lastTimeOnLobby",
                                              std::to_string(GameUtil::frameClockMilliSecond() - 60000));
    signIn(7, "Asha");
    runFrames(1);
    EXPECT_THAT(textAt(kClock), AnyOf("0:2:00", "0:1:59"));
    // With the video loaded, the button can only be held back by the two minutes that are left.
    network().finishRewardedLoad(true);
    runFrames(3);
    EXPECT_FALSE(usable());
    ASSERT_TRUE(push("_logout", {{"status", true}, {"message", "bye"}, {"reason", ""}},
                     [&] { return !shown(kWidget); }));
}

} // namespace
