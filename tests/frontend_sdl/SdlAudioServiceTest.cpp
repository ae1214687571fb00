// Plays the synthesised clips through SDL_mixer on SDL's dummy audio driver, which needs no sound
// card but decodes and mixes for real.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <SDL.h>
#include <SDL_mixer.h>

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

// The minute-long music is streamed from its file: the process does not grow by the decoded clip
// (11 MB at the mixer's rate), and a short clip on the music's source takes the source over.
TEST(SdlAudioServiceTest, TheMusicStreamsFromItsFileAndItsSourceCanTakeAShortClip) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudioService audio(kSounds);
    ASSERT_TRUE(audio.open());
    const auto music = kSounds / "backGroundAudioSource.wav";
    ASSERT_GT(std::filesystem::file_size(music), 4u * 1024 * 1024);

    const auto residentKiB = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return 0L;
    };
    const long before = residentKiB();
    audio.play({"music", "backGroundAudioSource", true, 0.5f});
    EXPECT_TRUE(audio.isPlaying("music"));
    EXPECT_LT(residentKiB() - before, 4 * 1024) << "the music was decoded into memory";

    audio.setVolume("music", 0.2f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 26); // 0.2 of 128, rounded
    audio.play({"music", "buttonClick", false, 1.0f});
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_TRUE(audio.isPlaying("music"));

    audio.play({"music", "backGroundAudioSource", true, 1.0f});
    audio.stop("music");
    EXPECT_FALSE(audio.isPlaying("music"));
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

} // namespace
