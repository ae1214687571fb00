// HeadlessAdService: shows nothing, records every request, and lets tests and the automation driver
// play the network's part.
#pragma once

#include <string>
#include <vector>

#include "engine/AdService.hpp"
#include "engine/ServiceRecord.hpp"

namespace ludo::engine {

// Stands in for an advert network: requests go through note() into calls and the process's service
// record, while simple flags hold what is shown or ready. A load never completes by itself; the
// finish methods set the flags and raise the events a real network would. Showing an advert only
// clears its ready flag, so the caller must follow showRewarded() with finishRewarded() to get the
// closing event.
class HeadlessAdService final : public AdService {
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
        // The test devices appear only in the service record; the Call keeps just the app id.
        note("initialize", std::string(appId), {{"appId", appId}, {"testDevices", std::move(devices)}});
    }
    void loadBanner(BannerSlot slot, std::string_view unitId) override {
        note("loadBanner", name(slot) + ":" + std::string(unitId),
             {{"slot", slotName(slot)}, {"unitId", unitId}});
        // A bottom banner counts as shown as soon as it is loaded, whereas loading the middle one
        // hides it until showBanner().
        bannerShown[index(slot)] = slot == BannerSlot::Bottom;
    }
    void showBanner(BannerSlot slot) override {
        note("showBanner", name(slot), {{"slot", slotName(slot)}});
        bannerShown[index(slot)] = true;
    }
    void hideBanner(BannerSlot slot) override {
        note("hideBanner", name(slot), {{"slot", slotName(slot)}});
        bannerShown[index(slot)] = false;
    }
    void loadInterstitial(std::string_view unitId) override {
        note("loadInterstitial", std::string(unitId), {{"unitId", unitId}});
        // A new load discards an earlier ready advert until finishInterstitialLoad() is called.
        interstitialReady = false;
    }
    bool interstitialLoaded() const override { return interstitialReady; }
    void showInterstitial() override {
        note("showInterstitial", {}, {});
        interstitialReady = false;
    }
    void loadRewarded(std::string_view unitId) override {
        note("loadRewarded", std::string(unitId), {{"unitId", unitId}});
        rewardedReady = false;
    }
    bool rewardedLoaded() const override { return rewardedReady; }
    void showRewarded() override {
        note("showRewarded", {}, {});
        rewardedReady = false;
    }

    /// The network's answers, as a test wants them.
    void finishRewardedLoad(bool ok, const std::string& reason = "no fill") {
        // Set before the event is raised, so a handler that asks rewardedLoaded() already sees the
        // new state.
        rewardedReady = ok;
        if (ok)
            rewardedLoadedEvent.raise();
        else
            rewardedFailedEvent.raise(reason);
    }
    void finishRewarded(bool earned) {
        // The reward comes before the close, so a close handler can tell whether one was earned.
        if (earned) rewardEarnedEvent.raise();
        rewardedClosedEvent.raise();
    }
    /// The full-screen advert has loaded; the next show goes ahead.
    void finishInterstitialLoad() { interstitialReady = true; }

    std::vector<Call> calls;
    bool bannerShown[2] = {false, false}; ///< by slot: bottom, middle
    bool interstitialReady = false;
    bool rewardedReady = false;

private:
    // Takes the argument for the Call and the fields for the service record separately, since the
    // two differ: a middle banner is "Middle:unit-1" in the Call, but slot "middle" and unitId
    // "unit-1" in the record.
    void note(const char* op, std::string argument, boost::json::object fields) {
        calls.push_back({op, std::move(argument)});
        keepLast(calls);
        ServiceRecord::process().record("adverts", op, std::move(fields));
    }
    static const char* slotName(BannerSlot s) { return s == BannerSlot::Bottom ? "bottom" : "middle"; }
    // Must match the order of bannerShown.
    static int index(BannerSlot s) { return s == BannerSlot::Bottom ? 0 : 1; }
    static std::string name(BannerSlot s) { return s == BannerSlot::Bottom ? "Bottom" : "Middle"; }
};

} // namespace ludo::engine
