// DesktopAdService: the advertising service of a desktop build, which has no advertising network. It
// loads nothing, reports every advert as not loaded and says why, so the manager's log explains the
// missing adverts instead of pretending to show them.
#pragma once

#include "engine/AdService.hpp"

namespace ludo::services {

class DesktopAdService final : public engine::AdService {
public:
    void initialize(std::string_view, const std::vector<std::string>&) override {}
    void loadBanner(engine::BannerSlot, std::string_view) override {}
    void showBanner(engine::BannerSlot) override {}
    void hideBanner(engine::BannerSlot) override {}
    void loadInterstitial(std::string_view) override {}
    bool interstitialLoaded() const override { return false; }
    void showInterstitial() override {}
    void loadRewarded(std::string_view) override {}
    bool rewardedLoaded() const override { return false; }
    void showRewarded() override {}
    std::string unavailableReason() const override {
        return "this desktop build has no advertising network; no advert is loaded";
    }
};

} // namespace ludo::services
