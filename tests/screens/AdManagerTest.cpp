// The advert manager over a scripted advertising service, with the real hub fetching its configuration
// from a real HTTPS server and crediting rewards through a scripted game-server peer.
#include "services/AdManager.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "frontend/desktop/DesktopAdService.hpp"
#include "frontend/headless/HeadlessAdService.hpp"
#include "session/HubFixture.hpp"

namespace {

using ludo::engine::Prefs;
using ludo::frontend::HeadlessAdService;
using ludo::services::AdManager;
using ludo::testsupport::HubFixture;
using ludo::testsupport::Reply;
using ludo::testsupport::ScriptedPeer;
using Call = HeadlessAdService::Call;
namespace json = boost::json;

// Builds the JSON body the configuration request is answered with. Only adtype varies. The unit
// ids all begin with "unit-", unlike the "scene-" and "settings-" values used elsewhere, so an
// assertion on an id also tells which source won.
std::string configuration(int adtype) {
    json::object data{{"id", 3},
                      {"bannerAd", "unit-banner-7"},
                      {"interstitialAd", "unit-full-7"},
                      {"rewardedAd", "unit-reward-7"},
                      {"adtype", adtype}};
    return json::serialize(json::object{{"status", true}, {"message", "ok"}, {"data", data}});
}

// Joins the scripted configuration route to a manager created inside the running engine. A test
// first fixes the server's answer, then starts the program, then creates the manager, because the
// manager asks for its configuration as it starts.
class AdManagerTest : public HubFixture {
protected:
    // Must be called before startManager(), which waits for that request. The handler captures
    // body and type by value because it runs long after this call has returned.
    void answerConfiguration(std::string body, std::string type = "application/json") {
        https().route(
            "GET", "/api/v1/ludoquilladmanage",
            [body, type](const ludo::testsupport::RecordedRequest&) { return Reply(200, body, type); });
    }

    HeadlessAdService& ads() {
        // The cast is to a reference, so it throws std::bad_cast when a test has installed another
        // kind of service. Tests that replace the adverts service therefore keep their own handle
        // to it or judge by the log.
        return dynamic_cast<HeadlessAdService&>(*ludo::engine::Services::instance().adverts);
    }

    /// A manager as a scene sets it up, started once the hub runs; waits for its configuration request.
    AdManager& startManager() {
        auto& m = engine_->createObject("AdManager").addComponent<AdManager>();
        // These fields are set before any frame runs, so the manager finds them filled when it
        // starts. That is how "app-1" reaches the initialize call.
        m.adType = AdManager::AdType::network;
        m.bannerID = "scene-banner";
        m.appID = "app-1";
        // Seeing the request is not enough, since its answer may still be on the way; the wait
        // also needs the hub to be idle. One more frame then runs before a test reads the
        // manager's fields.
        EXPECT_TRUE(runUntil([&] { return !requestsTo("/api/v1/ludoquilladmanage").empty() && hubIdle(); }));
        runFrames(1);
        return m;
    }

    /// Every advert operation a screen can call.
    static void callEverything(AdManager& m) {
        // Goes through all three advert kinds, middle and bottom banner, full-screen and rewarded,
        // so an empty call list afterwards speaks for every one of them.
        m.RequestMiddleBanner();
        m.showMiddleBanner();
        m.HideMiddleBanner();
        m.RequestBanner();
        m.showBottomBanner();
        m.hideBottomBanner();
        m.RequestFullScreenAd();
        m.ShowFullScreenAd();
        m.RequestRewardAd();
        m.ShowRewardAd();
    }

    static ScriptedPeer::Options greetingPeer() {
        ScriptedPeer::Options o;
        o.greet = true;
        return o;
    }
};

// Kind 2 in the configuration becomes AdType::other, replacing the network kind that
// startManager() set.
TEST_F(AdManagerTest, KindTwoTurnsEveryAdvertOperationOff) {
    answerConfiguration(configuration(2));
    startProgram();
    auto& m = startManager();
    EXPECT_EQ(m.adType, AdManager::AdType::other);
    // Drops whatever was recorded while the manager started, so that the list holds only what the
    // operations below cause.
    ads().calls.clear();
    callEverything(m);
    ads().finishRewardedLoad(false, "no fill"); // not even a failure retries
    runFrames(2);
    // front() on an empty vector is undefined, so the message picks an empty text when there is no
    // call to name.
    EXPECT_TRUE(ads().calls.empty()) << "first call: " << (ads().calls.empty() ? "" : ads().calls.front().op);
}

TEST_F(AdManagerTest, KindOneLoadsTheConfiguredUnitsAndShowsOnlyWhatLoaded) {
    answerConfiguration(configuration(1));
    startProgram();
    auto& m = startManager();
    // Initialisation has to come before any load, hence the check on the first recorded call. It
    // is an ASSERT because the rest means little if the service was set up wrongly.
    ASSERT_EQ(ads().calls.front(), (Call{"initialize", "app-1"}));
    EXPECT_EQ(m.bannerID, "unit-banner-7");
    EXPECT_EQ(m.fullScreenAddID, "unit-full-7");
    // The optional must hold a value before the next line dereferences it; a plain EXPECT would
    // carry on into undefined behaviour.
    ASSERT_TRUE(m.rewardAd.has_value());
    EXPECT_EQ(m.rewardAd->unitId, "unit-reward-7");
    ads().calls.clear();
    // The online board's start: both banners and the full-screen advert; the bottom banner shows.
    m.RequestMiddleBanner();
    m.RequestBanner();
    m.RequestFullScreenAd();
    // Both banners load the same configured unit and differ just in the slot named before the
    // colon.
    EXPECT_EQ(ads().calls, (std::vector<Call>{{"loadBanner", "Middle:unit-banner-7"},
                                              {"loadBanner", "Bottom:unit-banner-7"},
                                              {"loadInterstitial", "unit-full-7"}}));
    // Index 0 is the bottom slot and index 1 the middle one. RequestBanner() shows its banner at
    // once, while RequestMiddleBanner() loads without showing.
    EXPECT_TRUE(ads().bannerShown[0]);
    EXPECT_FALSE(ads().bannerShown[1]);
    // The lobby's start hides the bottom banner the board showed.
    m.hideBottomBanner();
    EXPECT_FALSE(ads().bannerShown[0]);

    ads().calls.clear();
    // interstitialReady is still false here although a load was requested, so the manager must log
    // and make no service call. Once the flag is set, the same call goes through.
    m.ShowFullScreenAd();
    EXPECT_TRUE(ads().calls.empty());
    EXPECT_TRUE(logMentions("fullScreenAd is not loaded"));
    ads().interstitialReady = true;
    m.ShowFullScreenAd();
    EXPECT_EQ(ads().calls, (std::vector<Call>{{"showInterstitial", ""}}));

    // The support chat switches the bottom banner off until it closes.
    m.isBottomBanner = false;
    // With the flag off, neither a request nor a show may reach the service, so the list stays
    // empty.
    ads().calls.clear();
    m.RequestBanner();
    m.showBottomBanner();
    EXPECT_TRUE(ads().calls.empty());
}

TEST_F(AdManagerTest, AnHtmlOrMissingConfigurationLeavesTheDefaults) {
    // Neither body is a usable configuration: one is markup, the other has no content at all. Both
    // must leave the manager as the scene set it up.
    for (const std::string body : {"<!DOCTYPE html><html>maintenance</html>", ""}) {
        SCOPED_TRACE(body.empty() ? "empty" : "html");
        answerConfiguration(body, "text/html");
        startProgram();
        auto& m = startManager();
        EXPECT_EQ(m.adType, AdManager::AdType::network);
        EXPECT_EQ(m.bannerID, "scene-banner");
        EXPECT_FALSE(m.rewardAd.has_value());
        // Rebuilds the fixture by hand so the second body meets a fresh engine and manager. The
        // calls still balance, because the framework's own SetUp precedes the first pass and its
        // TearDown follows the last.
        TearDown();
        SetUp();
    }
}

TEST_F(AdManagerTest, RewardedVideoCallbacksAndImmediateRetries) {
    answerConfiguration(configuration(1));
    startProgram();
    auto& m = startManager();
    bool raised = false;
    // The event belongs to the class rather than to m, and the handler writes to a local variable,
    // so the subscription is kept for the length of the test.
    auto sub = AdManager::OnRewardVideoLoaded.add([&] { raised = true; });
    ads().calls.clear();

    // One request and two failures give three loads of the same unit. No frame runs in between, so
    // a failure reported outside the request is retried at once, within the failure callback.
    m.RequestRewardAd();
    ads().finishRewardedLoad(false, "no fill");
    ads().finishRewardedLoad(false, "timeout");
    EXPECT_EQ(ads().calls, (std::vector<Call>{{"loadRewarded", "unit-reward-7"},
                                              {"loadRewarded", "unit-reward-7"},
                                              {"loadRewarded", "unit-reward-7"}}));
    EXPECT_TRUE(logMentions("timeout"));
    EXPECT_FALSE(m.rewardAdLoaded);

    ads().finishRewardedLoad(true);
    EXPECT_TRUE(m.rewardAdLoaded);
    EXPECT_TRUE(raised);
    ads().calls.clear();
    m.rewardAdLoaded = false; // the get-coins button clears it before showing
    m.ShowRewardAd();
    EXPECT_EQ(ads().calls, (std::vector<Call>{{"showRewarded", ""}}));
    // Set back to true so that the false expected below can only come from the video closing.
    m.rewardAdLoaded = true;
    ads().finishRewarded(false);
    EXPECT_FALSE(m.rewardAdLoaded) << "closed";
    EXPECT_FALSE(Prefs::instance().hasKey("RewardVideo")) << "closed early: no reward";
}

/// A network that refuses a rewarded video from inside the load call itself, a given number of times.
class RefusingAdService final : public ludo::engine::AdService {
public:
    void initialize(std::string_view, const std::vector<std::string>&) override {}
    void loadBanner(ludo::engine::BannerSlot, std::string_view) override {}
    void showBanner(ludo::engine::BannerSlot) override {}
    void hideBanner(ludo::engine::BannerSlot) override {}
    void loadInterstitial(std::string_view) override {}
    bool interstitialLoaded() const override { return false; }
    void showInterstitial() override {}
    // Reports its result before returning, so the manager's handler runs while its own request is
    // still on the call stack.
    void loadRewarded(std::string_view) override {
        ++loads;
        if (refusals > 0) {
            // Counted down before the event is raised, so a handler that asked again from inside
            // it would see the new number. With 3 refusals such nested retries would end at the
            // fourth load, all within one request.
            --refusals;
            rewardedFailedEvent.raise("refused");
        } else {
            rewardedLoadedEvent.raise();
        }
    }
    bool rewardedLoaded() const override { return false; }
    void showRewarded() override {}
    int refusals = 3;
    int loads = 0;
};

TEST_F(AdManagerTest, AFailureReportedInsideTheRequestIsRetriedOnTheNextFrame) {
    auto owned = std::make_unique<RefusingAdService>();
    // The reference is taken before ownership moves to Services. The object keeps its address, so
    // the counter stays readable as long as Services holds it.
    RefusingAdService& network = *owned;
    ludo::engine::Services::instance().adverts = std::move(owned);
    answerConfiguration(configuration(1));
    startProgram();
    auto& m = startManager();
    m.RequestRewardAd();
    // Nested retries would already have made this 4. A value of 1 shows that the retry was put off
    // until the request had returned.
    EXPECT_EQ(network.loads, 1) << "the retry ran inside the failing request";
    runFrames(1);
    EXPECT_EQ(network.loads, 2);
    // Loads three and four happen in the first two of these frames. The fourth succeeds, so the
    // last frame has nothing to retry and the count stays at 4.
    runFrames(3);
    EXPECT_EQ(network.loads, 4) << "three refusals, then the fourth request loads";
    EXPECT_TRUE(m.rewardAdLoaded);
}

TEST_F(AdManagerTest, AWatchedVideoStoresTheRewardAndSendsExactlyOneClaim) {
    ScriptedPeer peer(greetingPeer());
    answerConfiguration(configuration(1));
    // Takes the place of startProgram() here, because the reward claim needs a live connection to
    // the peer.
    connectTo(peer);
    auto& m = startManager();
    m.RequestRewardAd();
    ads().finishRewardedLoad(true);
    ads().finishRewarded(true);
    EXPECT_EQ(Prefs::instance().getString("RewardVideo"), "True");
    EXPECT_FALSE(m.rewardAdLoaded);
    // Gives the manager and the hub frames in which to send the claim before the peer is asked for
    // it.
    runFrames(2);
    auto claim = peer.nextRequest();
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->command, "BonusClaimRequest");
    EXPECT_EQ(json::serialize(claim->param), R"({"id":5})");
    runFrames(10);
    // Waits up to 300 ms for a further request after ten more frames. Other commands may arrive;
    // only another BonusClaimRequest fails the test.
    auto more = peer.nextRequest(std::chrono::milliseconds(300));
    EXPECT_FALSE(more && more->command == "BonusClaimRequest") << "a second claim went out";
}

TEST_F(AdManagerTest, ARewardEarnedWithoutAConnectionIsStoredForLater) {
    answerConfiguration(configuration(1));
    startProgram(); // the settings name no server
    auto& m = startManager();
    // Checks the precondition itself: without a null pvs the test would not be exercising the
    // unconnected case.
    ASSERT_EQ(hub().pvs, nullptr);
    m.RequestRewardAd();
    // No load was reported as finished, so storing the reward does not depend on rewardAdLoaded.
    ads().finishRewarded(true);
    EXPECT_EQ(Prefs::instance().getString("RewardVideo"), "True");
}

TEST_F(AdManagerTest, TheDesktopServiceLoadsNothingAndTheLogSaysWhy) {
    ludo::engine::Services::instance().adverts = std::make_unique<ludo::frontend::DesktopAdService>();
    // Kind 1 keeps the operations switched on, so the show calls get as far as asking the service
    // and logging its reason.
    answerConfiguration(configuration(1));
    startProgram();
    auto& m = startManager();
    m.RequestFullScreenAd();
    m.ShowFullScreenAd();
    m.RequestRewardAd();
    m.ShowRewardAd();
    EXPECT_TRUE(logMentions("fullScreenAd is not loaded (this desktop build has no advertising network"));
    EXPECT_TRUE(logMentions("rewardAd is not loaded (this desktop build has no advertising network"));
}

TEST_F(AdManagerTest, ASecondManagerGivesWayToTheRegisteredOne) {
    answerConfiguration(configuration(1));
    startProgram();
    auto& first = startManager();
    engine_->createObject("SecondAdManager").addComponent<AdManager>();
    // The second manager gets its frames to notice the registered one and remove its whole object,
    // not just the component.
    runFrames(2);
    EXPECT_EQ(AdManager::instance, &first);
    EXPECT_EQ(engine_->find("SecondAdManager"), nullptr);
}

} // namespace

namespace {

// A build whose settings name the advertising account.
class AdManagerSettingsTest : public AdManagerTest {
protected:
    // Starts from the base fixture's settings and changes only the advertising fields, so the
    // server addresses the other helpers rely on stay in place.
    ludo::session::DeploymentSettings deploymentSettings() override {
        auto s = AdManagerTest::deploymentSettings();
        s.ad_app_id = "ca-app-pub-1~2";
        s.ad_test_device_id = "TEST-DEVICE-9";
        s.ad_banner_id = "settings-banner";
        s.ad_interstitial_id = "settings-full";
        s.ad_rewarded_id = "settings-reward";
        return s;
    }
};

TEST_F(AdManagerSettingsTest, TheAdvertisingAccountComesFromTheSettingsUntilTheOperatorNamesUnits) {
    // An unusable answer means the operator names no units, which leaves the settings to compete
    // with the scene's values alone.
    answerConfiguration("<!DOCTYPE html><html>down</html>", "text/html");
    startProgram();
    auto& m = startManager();
    ASSERT_FALSE(ads().calls.empty());
    // The scene's "app-1" loses to the settings.
    EXPECT_EQ(ads().calls.front(), (Call{"initialize", "ca-app-pub-1~2"}));
    // The device from the settings comes first and "SIMULATOR" follows it; the comparison fixes
    // that order too.
    EXPECT_EQ(m.testDeviceIds, (std::vector<std::string>{"TEST-DEVICE-9", "SIMULATOR"}));
    EXPECT_EQ(m.bannerID, "settings-banner") << "the settings' unit, not the scene's";
    EXPECT_EQ(m.fullScreenAddID, "settings-full");
    EXPECT_EQ(m.rewardAdID, "settings-reward");
    ads().calls.clear();
    m.RequestBanner();
    EXPECT_EQ(ads().calls, (std::vector<Call>{{"loadBanner", "Bottom:settings-banner"}}));
}

TEST_F(AdManagerSettingsTest, TheOperatorsUnitsReplaceTheSettingsOnes) {
    answerConfiguration(configuration(1));
    startProgram();
    auto& m = startManager();
    EXPECT_EQ(m.bannerID, "unit-banner-7");
    ASSERT_TRUE(m.rewardAd.has_value());
    EXPECT_EQ(m.rewardAd->unitId, "unit-reward-7");
    // The configuration carries unit ids but no application id, so this value still comes from the
    // settings after the units were replaced.
    EXPECT_EQ(m.appID, "ca-app-pub-1~2");
}

} // namespace
