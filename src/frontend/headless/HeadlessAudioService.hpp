// HeadlessAudioService: plays nothing and records every request, for tests and the headless client.
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "engine/services/AudioService.hpp"

namespace ludo::frontend {

class HeadlessAudioService final : public engine::AudioService {
public:
    enum class Op { Play, Stop, Volume };
    struct Call {
        Op op;
        engine::AudioPlay request; ///< for Stop and Volume only the source and volume are filled
    };

    void play(const engine::AudioPlay& request) override {
        engine::AudioPlay p = request;
        p.volume = std::clamp(p.volume, 0.0f, 1.0f);
        calls.push_back({Op::Play, p});
        playing_[p.source] = p;
    }
    void stop(std::string_view source) override {
        calls.push_back({Op::Stop, {std::string(source), {}, false, 0.0f}});
        if (const auto it = playing_.find(source); it != playing_.end()) playing_.erase(it);
    }
    void setVolume(std::string_view source, float volume) override {
        volume = std::clamp(volume, 0.0f, 1.0f);
        calls.push_back({Op::Volume, {std::string(source), {}, false, volume}});
        if (const auto it = playing_.find(source); it != playing_.end()) it->second.volume = volume;
    }
    bool isPlaying(std::string_view source) const override { return playing_.find(source) != playing_.end(); }

    /// What the source plays now, or null when it is silent.
    const engine::AudioPlay* current(std::string_view source) const {
        const auto it = playing_.find(source);
        return it == playing_.end() ? nullptr : &it->second;
    }
    /// Ends a clip as if it had played to its end (a looping clip never ends by itself).
    void finish(std::string_view source) {
        if (const auto it = playing_.find(source); it != playing_.end() && !it->second.loop)
            playing_.erase(it);
    }

    std::vector<Call> calls; ///< every request, oldest first

private:
    std::map<std::string, engine::AudioPlay, std::less<>> playing_;
};

} // namespace ludo::frontend
