// SdlAudioService: the audio sources through SDL_mixer. Each named source owns one mixer channel;
// clips are files under <assets>/sounds/<clip>.wav (or .ogg), loaded once. A long clip (the music)
// is not decoded into memory but streamed from its file through the mixer's one music stream, which
// belongs to the source that played it last. Without an audio device it stays silent and says so
// once in the log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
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
    /// Files above this size are streamed: decoded whole, a minute of music would take 11 MB.
    static constexpr std::uintmax_t kStreamAboveBytes = 1024 * 1024;

    int channelFor(std::string_view source);
    std::filesystem::path fileFor(const std::string& name) const;
    Mix_Chunk* clip(const std::string& name, const std::filesystem::path& file);
    Mix_Music* music(const std::string& name, const std::filesystem::path& file);
    bool playsMusic(std::string_view source) const { return !musicSource_.empty() && musicSource_ == source; }

    std::filesystem::path dir_;
    bool open_ = false;
    std::map<std::string, int, std::less<>> channels_;
    std::map<std::string, Mix_Chunk*, std::less<>> clips_;
    std::map<std::string, Mix_Music*, std::less<>> music_;
    std::set<std::string, std::less<>> warned_; ///< clips found missing, said once
    std::string musicSource_;                   ///< the source the music stream plays for; empty when none
};

} // namespace ludo::frontend
