// SoundManager: the one sound player of the run. Every effect reads its stored switch at the moment
// it is asked for, so a change in the settings takes effect at the next sound.
#pragma once

#include <string_view>

#include "engine/core/KeptSingleton.hpp"

namespace ludo::ui {

class SoundManager : public engine::KeptSingleton<SoundManager> {
public:
    /// The live sound player, or null.
    // Source names; the window's synthesised clips carry the same names.
    static constexpr const char* backGroundAudioSource = "backGroundAudioSource";
    static constexpr const char* buttonClick = "buttonClick";
    static constexpr const char* popUp = "popUp";
    static constexpr const char* winnerScreen = "winnerScreen";
    static constexpr const char* lossScreen = "lossScreen";
    static constexpr const char* roomLocked = "roomLocked";
    static constexpr const char* playerWin = "playerWin";
    static constexpr const char* pinMove = "pinMove";
    static constexpr const char* homeEnterPin = "homeEnterPin";
    static constexpr const char* diceClick = "diceClick";
    static constexpr const char* claimReward = "claimReward";
    static constexpr const char* biteSound = "biteSound";

    /// Becomes `instance` and keeps its object across scene loads; a second player removes itself.
    SoundManager();
    ~SoundManager() override;

    /// Starts the looping music when "MUSIC" is 1, stops it otherwise.
    void backgroundMusic();
    void buttonClickMusic() { effect(buttonClick); }
    void popUpMusic() { effect(popUp); }
    void WinnerScreenMusic() { effect(winnerScreen); }
    void lossScreenMusic() { effect(lossScreen); }
    void roomLockedMusic() { effect(roomLocked); }
    void playerWinMusic() { effect(playerWin); }
    void pinMoveMusic() { effect(pinMove); }
    void homeEnterPinMusic() { effect(homeEnterPin); }
    void diceClickMusic() { effect(diceClick); }
    void claimRewardMusic() { effect(claimReward); }
    void biteSoundMusic() { effect(biteSound); }
    /// One buzz when "VIBRATE" is 1.
    void vibration();

    /// Stops the music source (screens that enter a match call this before loading the board).
    void stopBackgroundMusic();

    /// Whether effects are on now ("AUDIO", default 1).
    static bool effectsOn();
    static bool musicOn();
    static bool vibrationOn();

protected:
    void awake() override;
    void start() override;

private:
    /// (Re)starts `source` from the beginning when effects are on.
    static void effect(const char* source);
};

} // namespace ludo::ui
