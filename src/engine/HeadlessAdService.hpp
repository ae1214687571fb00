// HeadlessAdService: shows nothing, records every request, and lets tests play the network's part.
#pragma once

#include <string>
#include <vector>

#include "engine/AdService.hpp"

namespace ludo::engine {

class HeadlessAdService final : public AdService {
public:
    /// One request, as "op" plus its argument ("loadBanner", "Middle:unit-1").
    struct Call {
        std::string op;
        std::string argument;
        friend bool operator==(const Call&, const Call&) = default;
    };

    void initialize(std::string_view appId, const std::vector<std::string>&) override {
        calls.push_back({"initialize", std::string(appId)});
    }
    void loadBanner(BannerSlot slot, std::string_view unitId) override {
        calls.push_back({"loadBanner", name(slot) + ":" + std::string(unitId)});
        bannerShown[index(slot)] = slot == BannerSlot::Bottom;
    }
    void showBanner(BannerSlot slot) override {
        calls.push_back({"showBanner", name(slot)});
        bannerShown[index(slot)] = true;
    }
    void hideBanner(BannerSlot slot) override {
        calls.push_back({"hideBanner", name(slot)});
        bannerShown[index(slot)] = false;
    }
    void loadInterstitial(std::string_view unitId) override {
        calls.push_back({"loadInterstitial", std::string(unitId)});
        interstitialReady = false;
    }
    bool interstitialLoaded() const override { return interstitialReady; }
    void showInterstitial() override {
        calls.push_back({"showInterstitial", {}});
        interstitialReady = false;
    }
    void loadRewarded(std::string_view unitId) override {
        calls.push_back({"loadRewarded", std::string(unitId)});
        rewardedReady = false;
    }
    bool rewardedLoaded() const override { return rewardedReady; }
    void showRewarded() override {
        calls.push_back({"showRewarded", {}});
        rewardedReady = false;
    }

    /// The network's answers, as a test wants them.
    void finishRewardedLoad(bool ok, const std::string& reason = "no fill") {
        rewardedReady = ok;
        if (ok)
            rewardedLoadedEvent.raise();
        else
            rewardedFailedEvent.raise(reason);
    }
    void finishRewarded(bool earned) {
        if (earned) rewardEarnedEvent.raise();
        rewardedClosedEvent.raise();
    }

    std::vector<Call> calls;
    bool bannerShown[2] = {false, false}; ///< by slot: bottom, middle
    bool interstitialReady = false;
    bool rewardedReady = false;

private:
    static int index(BannerSlot s) { return s == BannerSlot::Bottom ? 0 : 1; }
    static std::string name(BannerSlot s) { return s == BannerSlot::Bottom ? "Bottom" : "Middle"; }
};

} // namespace ludo::engine
