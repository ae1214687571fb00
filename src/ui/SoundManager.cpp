/*
 * Plays effects, loops the background music and triggers vibration through the engine services.
 * Each request reads its switch from Prefs and nothing is cached. Music already playing reacts to
 * its switch only when backgroundMusic() is called again.
 */
#include "ui/SoundManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "model/Constants.hpp"

namespace ludo::ui {

using LudoGame::Constants;

SoundManager::SoundManager() : KeptSingleton(this) {}

SoundManager::~SoundManager() = default;

void SoundManager::awake() {
    // A scene that brings its own player while one runs already keeps the running one.
    dropIfDuplicate();
}

void SoundManager::start() {
    // A duplicate must stay quiet, or it could restart music that stopBackgroundMusic() had
    // silenced.
    if (!isDuplicate()) backgroundMusic();
}

bool SoundManager::effectsOn() {
    return engine::Prefs::instance().getInt(Constants::PKeys::AUDIO, 1) == 1;
}

bool SoundManager::musicOn() {
    return engine::Prefs::instance().getInt(Constants::PKeys::MUSIC, 1) == 1;
}

bool SoundManager::vibrationOn() {
    // Unlike effects and music, vibration is off until it is turned on: a missing key reads as 0.
    return engine::Prefs::instance().getInt(Constants::PKeys::VIBRATE, 0) == 1;
}

void SoundManager::effect(const char* source) {
    if (!effectsOn()) return;
    engine::Services::instance().audio->play({source, source, false, 1.0f});
}

void SoundManager::backgroundMusic() {
    auto& audio = *engine::Services::instance().audio;
    if (musicOn()) {
        // Asked again while it plays, the music carries on rather than starting over.
        if (!audio.isPlaying(backGroundAudioSource))
            audio.play({backGroundAudioSource, backGroundAudioSource, true, 1.0f});
    } else {
        audio.stop(backGroundAudioSource);
    }
}

void SoundManager::stopBackgroundMusic() {
    // The stored choice is untouched, so a later backgroundMusic() starts the music again if MUSIC
    // is 1.
    engine::Services::instance().audio->stop(backGroundAudioSource);
}

void SoundManager::vibration() {
    if (vibrationOn()) engine::Services::instance().vibration->vibrate();
}

} // namespace ludo::ui
