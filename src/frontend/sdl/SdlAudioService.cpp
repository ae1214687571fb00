/*
 * Plays game sounds through SDL_mixer, with each request tied to a named source. play() finds the
 * clip's file and picks one of two routes by its size: large files stream through the mixer's
 * single music slot, the others are decoded whole and played on a channel kept for that source.
 * stop(), setVolume() and isPlaying() therefore look at both routes. Loaded sounds stay cached
 * until destruction. If the audio device did not open, open_ stays false and requests do nothing.
 */
#include "frontend/sdl/SdlAudioService.hpp"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "engine/core/Log.hpp"
#include "engine/resources/Resources.hpp"

namespace ludo::frontend {

namespace {

/// While it lives, the process's standard error goes nowhere: the sound libraries under SDL print
/// a line for every device they probe and fail (ALSA prints nine when there is no sound card),
/// while the game says what it needs to in one line of its own log.
class QuietStandardError {
public:
    QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ < 0 || null < 0 || ::dup2(null, STDERR_FILENO) < 0) {
            if (null >= 0) ::close(null);
            // With saved_ at -1 the destructor restores nothing, so a failed redirect leaves
            // standard error as it was.
            if (saved_ >= 0) ::close(saved_);
            saved_ = -1;
            return;
        }
        ::close(null);
    }
    // Flushes first, so text still buffered goes to /dev/null rather than appearing once the
    // descriptor is restored.
    ~QuietStandardError() {
        if (saved_ < 0) return;
        ::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

} // namespace

SdlAudioService::SdlAudioService(std::filesystem::path soundsDir) : dir_(std::move(soundsDir)) {
    bool opened = false;
    {
        // The inner block ends the redirect before the warning below is logged.
        QuietStandardError quiet;
        opened =
            SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    }
    if (!opened) {
        engine::Log::warn("no audio device ({}); the game stays silent", Mix_GetError());
        return;
    }
    Mix_AllocateChannels(16);
    open_ = true;
}

SdlAudioService::~SdlAudioService() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Sounds are freed after playback halts and before the mixer closes. A null entry is a load
    // that failed.
    for (auto& [name, chunk] : clips_)
        if (chunk) Mix_FreeChunk(chunk);
    for (auto& [name, stream] : music_)
        if (stream) Mix_FreeMusic(stream);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Channels are numbered in order of first use and never given back. With 16 allocated, the 17th
// source gets channel 16, and the pool grows to 24.
int SdlAudioService::channelFor(std::string_view source) {
    if (auto it = channels_.find(source); it != channels_.end()) return it->second;
    const int channel = static_cast<int>(channels_.size());
    if (channel >= Mix_AllocateChannels(-1)) Mix_AllocateChannels(channel + 8);
    channels_.emplace(std::string(source), channel);
    return channel;
}

// Returns an empty path for an invalid or missing name; .wav wins over .ogg when both exist.
std::filesystem::path SdlAudioService::fileFor(const std::string& name) const {
    if (!engine::Resources::validPath(name)) return {};
    for (const char* ext : {".wav", ".ogg"}) {
        auto file = dir_ / (name + ext);
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return {};
}

Mix_Chunk* SdlAudioService::clip(const std::string& name, const std::filesystem::path& file) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) engine::Log::warn("sound clip '{}' does not load: {}", name, Mix_GetError());
    // A failed load is cached as null too, so it is neither retried nor logged again.
    clips_[name] = chunk;
    return chunk;
}

Mix_Music* SdlAudioService::music(const std::string& name, const std::filesystem::path& file) {
    if (auto it = music_.find(name); it != music_.end()) return it->second;
    Mix_Music* stream = Mix_LoadMUS(file.c_str());
    if (!stream) engine::Log::warn("music '{}' does not load: {}", name, Mix_GetError());
    music_[name] = stream;
    return stream;
}

void SdlAudioService::play(const engine::AudioPlay& request) {
    if (!open_) return;
    const std::filesystem::path file = fileFor(request.clip);
    if (file.empty()) {
        if (warned_.insert(request.clip).second) engine::Log::warn("no sound clip '{}'", request.clip);
        return;
    }
    const int volume = static_cast<int>(std::lround(std::clamp(request.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A file whose size cannot be read takes the short clip route.
    if (!ec && size > kStreamAboveBytes) {
        Mix_Music* stream = music(request.clip, file);
        if (!stream) return;
        // The source's mixer channel may still hold a short clip it played before.
        if (auto it = channels_.find(request.source); it != channels_.end()) Mix_HaltChannel(it->second);
        Mix_VolumeMusic(volume);
        // Mix_PlayMusic counts plays, so 1 means once, while Mix_PlayChannel below counts repeats,
        // so 0 means once.
        if (Mix_PlayMusic(stream, request.loop ? -1 : 1) != 0) {
            engine::Log::warn("music '{}' does not play: {}", request.clip, Mix_GetError());
            musicSource_.clear();
            return;
        }
        // Starting a stream replaces the one before, so ownership passes to this source even if
        // another held it.
        musicSource_ = request.source;
        return;
    }
    Mix_Chunk* chunk = clip(request.clip, file);
    if (!chunk) return;
    // Without this the source's old stream would go on under the new clip.
    if (playsMusic(request.source)) {
        Mix_HaltMusic();
        musicSource_.clear();
    }
    const int channel = channelFor(request.source);
    Mix_Volume(channel, volume);
    Mix_PlayChannel(channel, chunk, request.loop ? -1 : 0);
}

void SdlAudioService::stop(std::string_view source) {
    if (!open_) return;
    if (playsMusic(source)) {
        Mix_HaltMusic();
        musicSource_.clear();
    }
    if (auto it = channels_.find(source); it != channels_.end()) Mix_HaltChannel(it->second);
}

void SdlAudioService::setVolume(std::string_view source, float volume) {
    if (!open_) return;
    // Maps 0..1 to the mixer's 0..128, so 0.5 gives 64.
    const int level = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    if (playsMusic(source)) Mix_VolumeMusic(level);
    Mix_Volume(channelFor(source), level);
}

bool SdlAudioService::isPlaying(std::string_view source) const {
    if (!open_) return false;
    // musicSource_ stays set when a stream ends by itself, so the mixer is asked as well.
    if (playsMusic(source) && Mix_PlayingMusic() != 0) return true;
    auto it = channels_.find(source);
    return it != channels_.end() && Mix_Playing(it->second) != 0;
}

} // namespace ludo::frontend
