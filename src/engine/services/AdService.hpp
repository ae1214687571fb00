// AdService: the advertising network: two banners, a full-screen advert and a rewarded video.
//
// Loading is asynchronous; the rewarded video reports through the events below, on the main thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.hpp"

namespace ludo::engine {

enum class BannerSlot { Bottom, Middle };

class AdService {
public:
    virtual ~AdService() = default;

    /// Starts the network (not waited for); the test devices get test adverts.
    virtual void initialize(std::string_view appId, const std::vector<std::string>& testDevices) = 0;

    /// Creates and loads a banner in the slot, replacing the one there. A bottom banner shows once
    /// loaded, a middle one stays hidden until shown.
    virtual void loadBanner(BannerSlot slot, std::string_view unitId) = 0;
    virtual void showBanner(BannerSlot slot) = 0;
    virtual void hideBanner(BannerSlot slot) = 0;

    virtual void loadInterstitial(std::string_view unitId) = 0;
    virtual bool interstitialLoaded() const = 0;
    virtual void showInterstitial() = 0;

    virtual void loadRewarded(std::string_view unitId) = 0;
    virtual bool rewardedLoaded() const = 0;
    virtual void showRewarded() = 0;
    /// Why no advert can load on this platform at all; empty when adverts may load.
    virtual std::string unavailableReason() const { return {}; }

    Event<> rewardedLoadedEvent;
    Event<std::string> rewardedFailedEvent; ///< the network's reason
    Event<> rewardedClosedEvent;
    Event<> rewardEarnedEvent;
};

} // namespace ludo::engine
