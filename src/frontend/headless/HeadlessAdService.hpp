// HeadlessAdService: shows nothing, records every request, and lets tests and the automation driver
// play the network's part.
#pragma once

#include <string>
#include <vector>

#include "engine/services/AdService.hpp"
#include "engine/services/ServiceRecord.hpp"

namespace ludo::frontend {

// Stands in for an advert network: requests change only flags and are logged, and nothing is
// loaded or displayed. Each request goes through note(), which adds it to calls and to the
// process-wide service record. Loads do not complete by themselves; the finish... methods play the
// network's answer, setting the ready flags and raising the rewarded events. A typical rewarded
// run is loadRewarded, finishRewardedLoad(true), showRewarded, finishRewarded(true).
class HeadlessAdService final : public engine::AdService {
public:
    /// One request, as "op" plus its argument ("loadBanner", "Middle:unit-1").
    struct Call {
        std::string op;
        std::string argument;
        friend bool operator==(const Call&, const Call&) = default;
    };

    void initialize(std::string_view appId, const std::vector<std::string>& testDevices) override {
        boost::json::array devices;
        for (const auto& d : testDevices)
            devices.emplace_back(d);
        note("initialize", std::string(appId), {{"appId", appId}, {"testDevices", std::move(devices)}});
    }
    void loadBanner(engine::BannerSlot slot, std::string_view unitId) override {
        note("loadBanner", name(slot) + ":" + std::string(unitId),
             {{"slot", slotName(slot)}, {"unitId", unitId}});
        // A bottom banner counts as shown as soon as it is loaded, while a middle one stays hidden
        // until showBanner(). Loading the middle slot again therefore hides it.
        bannerShown[index(slot)] = slot == engine::BannerSlot::Bottom;
    }
    void showBanner(engine::BannerSlot slot) override {
        note("showBanner", name(slot), {{"slot", slotName(slot)}});
        bannerShown[index(slot)] = true;
    }
    void hideBanner(engine::BannerSlot slot) override {
        note("hideBanner", name(slot), {{"slot", slotName(slot)}});
        bannerShown[index(slot)] = false;
    }
    void loadInterstitial(std::string_view unitId) override {
        note("loadInterstitial", std::string(unitId), {{"unitId", unitId}});
        // A new load withdraws an advert that was ready, until finishInterstitialLoad() is called.
        interstitialReady = false;
    }
    bool interstitialLoaded() const override { return interstitialReady; }
    void showInterstitial() override {
        note("showInterstitial", {}, {});
        // One load serves one show. The request is noted even when nothing was ready, so a test
        // can see a premature show.
        interstitialReady = false;
    }
    void loadRewarded(std::string_view unitId) override {
        note("loadRewarded", std::string(unitId), {{"unitId", unitId}});
        rewardedReady = false;
    }
    bool rewardedLoaded() const override { return rewardedReady; }
    void showRewarded() override {
        note("showRewarded", {}, {});
        // Uses up the loaded advert but raises no event; the reward and the closing come from
        // finishRewarded().
        rewardedReady = false;
    }

    /// The network's answers, as a test wants them.
    void finishRewardedLoad(bool ok, const std::string& reason = "no fill") {
        // The flag is set before the event, so a listener that asks rewardedLoaded() or shows the
        // advert at once sees the new state.
        rewardedReady = ok;
        if (ok)
            rewardedLoadedEvent.raise();
        else
            rewardedFailedEvent.raise(reason);
    }
    void finishRewarded(bool earned) {
        // The reward comes before the closing, so a listener to the closing already knows whether
        // one was earned. With false, only the closing is raised.
        if (earned) rewardEarnedEvent.raise();
        rewardedClosedEvent.raise();
    }
    /// The full-screen advert has loaded; the next show goes ahead.
    void finishInterstitialLoad() { interstitialReady = true; }

    std::vector<Call> calls;
    // Index it through index(slot), so that it does not depend on the enum's own values.
    bool bannerShown[2] = {false, false}; ///< by slot: bottom, middle
    bool interstitialReady = false;
    bool rewardedReady = false;

private:
    // Keeps two views of a request: a short text in calls for simple comparison, and named JSON
    // fields in the service record.
    void note(const char* op, std::string argument, boost::json::object fields) {
        calls.push_back({op, std::move(argument)});
        engine::keepLast(calls);
        engine::ServiceRecord::process().record("adverts", op, std::move(fields));
    }
    // Lower case is for the JSON fields, whereas name() gives the capitalised form used in calls.
    // Loading "unit-1" in the middle slot records slot "middle" but lists "Middle:unit-1".
    static const char* slotName(engine::BannerSlot s) {
        return s == engine::BannerSlot::Bottom ? "bottom" : "middle";
    }
    static int index(engine::BannerSlot s) { return s == engine::BannerSlot::Bottom ? 0 : 1; }
    static std::string name(engine::BannerSlot s) {
        return s == engine::BannerSlot::Bottom ? "Bottom" : "Middle";
    }
};

} // namespace ludo::frontend
