/*
 * Drives the adverts through the platform's AdService. start fills the ids from the session hub,
 * initializes the service and asks the hub for the operator's configuration; applyConfiguration
 * then replaces the unit ids, sets the network kind and binds the rewarded video's events. While
 * adType is not network, the request, show and hide methods return early. A request records a
 * handle and starts a load, and the matching show needs that handle; the rewarded handle comes
 * from the configuration instead. Results of rewarded videos return through the Handle methods,
 * which keep rewardAdLoaded and pass on the reward.
 */
#include "services/AdManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/AdService.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "model/Constants.hpp"
#include "model/Model.hpp"
#include "model/RecordCodec.hpp"
#include "net/PvObject.hpp"
#include "net/PvServer.hpp"
#include "session/ServerManager.hpp"

namespace ludo::services {

using engine::BannerSlot;
using engine::Log;
using LudoGame::Constants;

AdManager::AdManager() : KeptSingleton(this) {}

AdManager::~AdManager() = default;

engine::AdService& AdManager::service() {
    return *engine::Services::instance().adverts;
}

// The text goes straight behind a log message, so it brings its own leading space and brackets,
// and is empty when the service gives no reason.
std::string AdManager::because() {
    std::string why = service().unavailableReason();
    return why.empty() ? std::string() : " (" + why + ")";
}

void AdManager::awake() {
    // The running manager stays the registered one; a scene's second copy goes.
    dropIfDuplicate();
}

void AdManager::start() {
    if (isDuplicate()) return;
    // The advertising account comes from the deployment settings; the operator's advert settings may
    // name other units later.
    // name other units later. A setting left empty keeps the scene's value.
    if (const auto* hub = session::ServerManager::Instance) {
        auto take = [](std::string& field, const std::string& setting) {
            if (!setting.empty()) field = setting;
        };
        take(appID, hub->adAppId());
        take(testDeviceId, hub->adTestDeviceId());
        take(bannerID, hub->adBannerId());
        take(fullScreenAddID, hub->adInterstitialId());
        take(rewardAdID, hub->adRewardedId());
    }
    // The list is rebuilt on each call: a testDeviceId of "abc" gives "abc", "SIMULATOR"; an empty
    // one gives the simulator entry alone.
    testDeviceIds.clear();
    if (!testDeviceId.empty()) testDeviceIds.push_back(testDeviceId);
    testDeviceIds.emplace_back("SIMULATOR");
    // Initialization comes before the configuration is fetched, so the service already knows the
    // app and its test devices when the answer brings the units.
    service().initialize(appID, testDeviceIds);
    if (std::string why = service().unavailableReason(); !why.empty()) Log::info("AdManager: {}", why);
    AdManageApiCall();
}

// --- configuration ----------------------------------------------------------------------------------

void AdManager::AdManageApiCall() {
    auto* hub = session::ServerManager::Instance;
    if (!hub) {
        Log::warn("AdManager: no session hub; the advert configuration keeps its defaults");
        return;
    }
    // The answer may come after this manager has gone; the weak reference then yields null and the
    // answer is dropped.
    engine::Weak<AdManager> self(this);
    hub->wsGetQuill(Constants::SiteUrl::AD_MANAGE_URL(), [self](std::optional<std::string> body) {
        if (AdManager* m = self.get()) m->applyConfiguration(body);
    });
}

void AdManager::applyConfiguration(const std::optional<std::string>& body) {
    // The marker is looked for anywhere in the body, so an HTML doctype behind leading blanks or
    // line breaks is caught too.
    if (!body || body->find("<!") != std::string::npos) {
        Log::warn("AdManager: no usable advert configuration; the defaults stay");
        return;
    }
    // Decoding is complete before a field is written, so a body that fails here leaves the unit
    // ids and adType as they were.
    auto config = Ludo::model::RecordCodec::decode<Ludo::model::Model::AdManageData>(*body);
    if (!config) {
        Log::warn("AdManager: the advert configuration could not be read; the defaults stay");
        return;
    }
    bannerID = config->data.bannerAd;
    fullScreenAddID = config->data.interstitialAd;
    rewardAdID = config->data.rewardedAd;
    // A number without an enumerator, say 7, is kept as it is; it differs from network, so on()
    // stays false.
    adType = static_cast<AdType>(config->data.adtype);
    Log::info("AdManager: advert network kind {}", config->data.adtype);
    // This must follow the assignments above, because the rewarded handle copies rewardAdID.
    createRewardAd();
}

// Names the rewarded unit and binds its events but loads nothing; the load waits for
// RequestRewardAd.
void AdManager::createRewardAd() {
    rewardAd = AdHandle{rewardAdID};
    rewardAdLoaded = false;
    auto& ads = service();
    // The handlers hold a bare this, so the subscriptions must not outlive the manager; they are
    // kept as its own members.
    loaded_ = ads.rewardedLoadedEvent.add([this] { HandleRewardedAdLoaded(); });
    failed_ = ads.rewardedFailedEvent.add([this](std::string m) { HandleRewardedAdFailedToLoad(m); });
    closed_ = ads.rewardedClosedEvent.add([this] { HandleRewardedAdClosed(); });
    earned_ = ads.rewardEarnedEvent.add([this] { HandleUserEarnedReward(); });
}

// --- banners and full-screen adverts ----------------------------------------------------------------

void AdManager::RequestMiddleBanner() {
    if (!isMiddleBanner || !on()) return;
    // The handle means that a banner was asked for, not that it has arrived. Showing and hiding do
    // nothing until it exists.
    middleBannerView = AdHandle{bannerID};
    service().loadBanner(BannerSlot::Middle, bannerID);
}

void AdManager::showMiddleBanner() {
    if (!on() || !middleBannerView || !isMiddleBanner) return;
    service().showBanner(BannerSlot::Middle);
}

void AdManager::HideMiddleBanner() {
    // isMiddleBanner is not tested here, so a banner requested earlier can still be hidden after
    // that flag is switched off.
    if (!on() || !middleBannerView) return;
    service().hideBanner(BannerSlot::Middle);
}

void AdManager::RequestBanner() {
    if (!isBottomBanner || !on()) return;
    bannerView = AdHandle{bannerID};
    service().loadBanner(BannerSlot::Bottom, bannerID);
}

void AdManager::showBottomBanner() {
    if (!on() || !bannerView || !isBottomBanner) return;
    service().showBanner(BannerSlot::Bottom);
}

void AdManager::hideBottomBanner() {
    if (!on() || !bannerView) return;
    service().hideBanner(BannerSlot::Bottom);
}

void AdManager::RequestFullScreenAd() {
    if (!isInterstial || !on()) return;
    fullScreenAd = AdHandle{fullScreenAddID};
    service().loadInterstitial(fullScreenAddID);
}

void AdManager::ShowFullScreenAd() {
    if (!on() || !isInterstial || !fullScreenAd) return;
    // The request merely started a load, so readiness is asked of the service at the moment of
    // showing.
    if (service().interstitialLoaded())
        service().showInterstitial();
    else
        Log::info("fullScreenAd is not loaded{}", because());
}

// --- rewarded video ---------------------------------------------------------------------------------

void AdManager::RequestRewardAd() {
    // Without a configuration there is no rewardAd, and the request ends here.
    if (!isRewardVideo || !on() || !rewardAd) return;
    // Set just for the duration of the call, so the failure handler can tell a failure reported
    // from inside loadRewarded from one that arrives later.
    requestingReward_ = true;
    // The unit comes from the handle, so a later change of rewardAdID has no effect until
    // createRewardAd runs again.
    service().loadRewarded(rewardAd->unitId);
    requestingReward_ = false;
}

void AdManager::ShowRewardAd() {
    if (!on() || !isRewardVideo || !rewardAd) return;
    if (service().rewardedLoaded())
        service().showRewarded();
    else
        Log::info("rewardAd is not loaded{}", because());
}

void AdManager::HandleRewardedAdLoaded() {
    // Set before the event is raised, so listeners that read the flag already see true.
    rewardAdLoaded = true;
    OnRewardVideoLoaded.raise();
}

void AdManager::HandleRewardedAdFailedToLoad(const std::string& message) {
    Log::warn("AdManager: rewarded video failed to load: {}", message);
    rewardAdLoaded = false;
    if (!isRewardVideo || !on()) return;
    if (requestingReward_) {
        // Failed inside the request itself: asking again from here would never return to the frame.
        invoke([this] { RequestRewardAd(); }, 0.0);
        return;
    }
    // This failure arrived outside a request, so asking again directly does not nest one request
    // in another.
    RequestRewardAd();
}

void AdManager::HandleRewardedAdClosed() {
    rewardAdLoaded = false;
}

void AdManager::HandleUserEarnedReward() {
    // Stored first: a credit the server never got is claimed later by the lobby.
    engine::Prefs::instance().setString(Constants::PKeys::RewardVideo, "True");
    auto* hub = session::ServerManager::Instance;
    // Without a connection no claim is sent, and the mark stored above is what remains of the
    // reward.
    if (hub && hub->pvs && hub->pvs->isConnected()) {
        net::PvObject param;
        param.PutInt(Constants::Param::id, 5);
        hub->BonusClaimRequest(param);
    }
    // The close handler clears the flag as well, so the order in which the service reports reward
    // and closing does not matter.
    rewardAdLoaded = false;
}

} // namespace ludo::services
