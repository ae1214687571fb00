// AudioService: named audio sources that play one clip each (the sound player's effects and music).
#pragma once

#include <string>
#include <string_view>

namespace ludo::engine {

/// What to play on a source: the clip by name, whether it repeats, and its volume in 0..1.
struct AudioPlay {
    std::string source;
    std::string clip;
    bool loop = false;
    float volume = 1.0f;
};

class AudioService {
public:
    virtual ~AudioService() = default;
    /// (Re)starts the source from the beginning of the clip; a source never plays two clips at once.
    virtual void play(const AudioPlay& request) = 0;
    /// Stops the source; harmless when it is silent.
    virtual void stop(std::string_view source) = 0;
    /// Changes the volume (0..1) of the source, playing or not.
    virtual void setVolume(std::string_view source, float volume) = 0;
    virtual bool isPlaying(std::string_view source) const = 0;
};

} // namespace ludo::engine
