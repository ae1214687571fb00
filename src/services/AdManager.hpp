// AdManager: the four kinds of advert (bottom banner, middle banner, full-screen advert, rewarded
// video) under the operator's run-time configuration. Only network kind 1 turns adverts on; with any
// other kind every operation does nothing. A watched rewarded video is credited through the game
// server. Lives for the whole run; callers reach `instance`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.hpp"
#include "engine/core/KeptSingleton.hpp"

namespace ludo::engine {
class AdService;
}

namespace ludo::services {

class AdManager : public engine::KeptSingleton<AdManager> {
public:
    /// The advertising network in use; only `network` (the platform's advertising service) shows adverts.
    enum class AdType : std::int32_t { none = 0, network = 1, other = 2 };

    /// A created advert of one kind, named by its unit.
    struct AdHandle {
        std::string unitId;
    };

    /// Raised when a rewarded video has loaded.
    static inline engine::Event<> OnRewardVideoLoaded;

    /// Becomes `instance` and keeps its object across scene loads; a second manager removes itself.
    AdManager();
    ~AdManager() override;

    AdType adType = AdType::none; ///< the scene's value until the configuration arrives
    bool isBottomBanner = true;
    bool isMiddleBanner = true;
    bool isInterstial = true;
    bool isRewardVideo = true;
    std::string bannerID;
    std::string fullScreenAddID;
    std::string rewardAdID;
    std::string appID;
    std::string testDeviceId; ///< this device, when it should get test adverts
    std::vector<std::string> testDeviceIds;

    std::optional<AdHandle> bannerView;
    std::optional<AdHandle> middleBannerView;
    std::optional<AdHandle> fullScreenAd;
    std::optional<AdHandle> rewardAd; ///< created when the configuration arrives
    bool rewardAdLoaded = false;

    void RequestMiddleBanner();
    void showMiddleBanner();
    void HideMiddleBanner();
    void RequestBanner();
    void showBottomBanner();
    void hideBottomBanner();
    void RequestFullScreenAd();
    void ShowFullScreenAd();
    void RequestRewardAd();
    void ShowRewardAd();
    /// Fetches the operator's advert configuration.
    void AdManageApiCall();

    /// Reads a configuration answer (missing or an HTML page: the defaults stay).
    void applyConfiguration(const std::optional<std::string>& body);

    // The rewarded video's callbacks.
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening() {}
    void HandleRewardedAdClosed();
    void HandleUserEarnedReward();

protected:
    void awake() override;
    void start() override;

private:
    bool on() const { return adType == AdType::network; }
    static engine::AdService& service();
    /// Adds why the platform could not show an advert, when it says.
    static std::string because();
    void createRewardAd();

    bool requestingReward_ = false;
    engine::Subscription loaded_, failed_, closed_, earned_;
};

} // namespace ludo::services
