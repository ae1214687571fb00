// DesktopAdService: the advertising service of a desktop build, which has no advertising network. It
// loads nothing, reports every advert as not loaded and says why, so the manager's log explains the
// missing adverts instead of pretending to show them. What it was asked goes to the service record,
// in the headless service's shape.
#pragma once

#include "engine/services/AdService.hpp"
#include "engine/services/ServiceRecord.hpp"

namespace ludo::frontend {

class DesktopAdService final : public engine::AdService {
public:
    void initialize(std::string_view appId, const std::vector<std::string>& testDevices) override {
        boost::json::array devices;
        for (const auto& d : testDevices)
            devices.emplace_back(d);
        note("initialize", {{"appId", appId}, {"testDevices", std::move(devices)}});
    }
    void loadBanner(engine::BannerSlot slot, std::string_view unitId) override {
        note("loadBanner", {{"slot", slotName(slot)}, {"unitId", unitId}});
    }
    void showBanner(engine::BannerSlot slot) override { note("showBanner", {{"slot", slotName(slot)}}); }
    void hideBanner(engine::BannerSlot slot) override { note("hideBanner", {{"slot", slotName(slot)}}); }
    void loadInterstitial(std::string_view unitId) override {
        note("loadInterstitial", {{"unitId", unitId}});
    }
    bool interstitialLoaded() const override { return false; }
    void showInterstitial() override { note("showInterstitial", {}); }
    void loadRewarded(std::string_view unitId) override { note("loadRewarded", {{"unitId", unitId}}); }
    bool rewardedLoaded() const override { return false; }
    void showRewarded() override { note("showRewarded", {}); }
    std::string unavailableReason() const override {
        return "this desktop build has no advertising network; no advert is loaded";
    }

private:
    static const char* slotName(engine::BannerSlot s) {
        return s == engine::BannerSlot::Bottom ? "bottom" : "middle";
    }
    static void note(const char* op, boost::json::object fields) {
        engine::ServiceRecord::process().record("adverts", op, std::move(fields));
    }
};

} // namespace ludo::frontend
