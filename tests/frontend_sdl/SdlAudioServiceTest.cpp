// Plays the synthesised clips through SDL_mixer on SDL's dummy audio driver, which needs no sound
// card but decodes and mixes for real.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <SDL.h>

#include "frontend/sdl/SdlAudioService.hpp"

using ludo::frontend::SdlAudioService;

namespace {

const std::filesystem::path kSounds = std::filesystem::path(LUDO_BINARY_DIR) / "assets" / "sounds";

TEST(SdlAudioServiceTest, EveryClipOfTheSoundPlayerLoadsAndPlaysOnItsOwnSource) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL reads the driver's name when audio is initialised, so the variable has to be set before
    // open().
    SdlAudioService audio(kSounds);
    ASSERT_TRUE(audio.open());
    for (const char* clip :
         {"backGroundAudioSource", "buttonClick", "popUp", "winnerScreen", "lossScreen", "roomLocked",
          "playerWin", "pinMove", "homeEnterPin", "diceClick", "claimReward", "biteSound"}) {
        audio.play({clip, clip, false, 1.0f});
        EXPECT_TRUE(audio.isPlaying(clip)) << clip;
    }
    audio.stop("diceClick");
    EXPECT_FALSE(audio.isPlaying("diceClick"));
    // Either one will do, because a short click may have ended by now.
    EXPECT_TRUE(audio.isPlaying("buttonClick") || audio.isPlaying("backGroundAudioSource"));
}

TEST(SdlAudioServiceTest, UnknownOrUnsafeClipNamesStaySilent) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudioService audio(kSounds);
    ASSERT_TRUE(audio.open());
    // The second name leads back into the sounds folder, to a clip the other test plays, so its
    // silence shows that a name with a path is refused and not merely missing.
    for (const char* clip : {"noSuchClip", "../sounds/diceClick", "/etc/passwd"}) {
        audio.play({"fx", clip, false, 1.0f});
        EXPECT_FALSE(audio.isPlaying("fx")) << clip;
    }
}

} // namespace
