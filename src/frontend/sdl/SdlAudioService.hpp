// SdlAudioService: the audio sources through SDL_mixer. Each named source owns one mixer channel;
// clips are files under <assets>/sounds/<clip>.wav (or .ogg), loaded once. Without an audio device
// it stays silent and says so once in the log.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include <SDL_mixer.h>

#include "engine/services/AudioService.hpp"

namespace ludo::frontend {

class SdlAudioService : public engine::AudioService {
public:
    explicit SdlAudioService(std::filesystem::path soundsDir);
    ~SdlAudioService() override;

    void play(const engine::AudioPlay& request) override;
    void stop(std::string_view source) override;
    void setVolume(std::string_view source, float volume) override;
    bool isPlaying(std::string_view source) const override;

    bool open() const { return open_; }

private:
    int channelFor(std::string_view source);
    Mix_Chunk* clip(const std::string& name);

    std::filesystem::path dir_;
    bool open_ = false;
    std::map<std::string, int, std::less<>> channels_;
    std::map<std::string, Mix_Chunk*, std::less<>> clips_;
};

} // namespace ludo::frontend
