/*
 * Checks that each sound method starts the audio source of its own name, and that the stored
 * switches decide whether it does. The fixture adds a SoundManager to a running engine, and the
 * tests read the results from the recording audio and vibration services. The switches live in
 * Prefs and are read on each call, so a test changes one and calls again. The last test covers the
 * static instance, which outlives a scene load and turns away a second player.
 */
#include "ui/SoundManager.hpp"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "screens/ScreenFixture.hpp"

namespace {

using ludo::engine::Prefs;
using ludo::frontend::HeadlessAudioService;
using ludo::testsupport::ScreenFixture;
using ludo::ui::SoundManager;

class SoundManagerTest : public ScreenFixture {
protected:
    // The one frame lets the component start, which is when the background music begins. The
    // engine owns the object, so the reference holds only while that object lives.
    SoundManager& make() {
        auto& s = engine_->createObject("SoundManager").addComponent<SoundManager>();
        engine_->runFrames(1);
        return s;
    }
};

// Pairs a method with the source it must start, so one loop can cover the whole set.
struct Effect {
    void (SoundManager::*play)();
    const char* source;
};

const std::vector<Effect> kEffects{
    {&SoundManager::buttonClickMusic, "buttonClick"},   {&SoundManager::popUpMusic, "popUp"},
    {&SoundManager::WinnerScreenMusic, "winnerScreen"}, {&SoundManager::lossScreenMusic, "lossScreen"},
    {&SoundManager::roomLockedMusic, "roomLocked"},     {&SoundManager::playerWinMusic, "playerWin"},
    {&SoundManager::pinMoveMusic, "pinMove"},           {&SoundManager::homeEnterPinMusic, "homeEnterPin"},
    {&SoundManager::diceClickMusic, "diceClick"},       {&SoundManager::claimRewardMusic, "claimReward"},
    {&SoundManager::biteSoundMusic, "biteSound"}};

TEST_F(SoundManagerTest, WithNoStoredSwitchesEffectsAndMusicPlayAndNothingVibrates) {
    auto& s = make();
    ASSERT_EQ(SoundManager::instance, &s);
    const auto* music = audio_->current("backGroundAudioSource");
    ASSERT_NE(music, nullptr) << "the music starts with the sound player";
    EXPECT_TRUE(music->loop);
    EXPECT_EQ(music->clip, "backGroundAudioSource");
    for (const auto& e : kEffects) {
        SCOPED_TRACE(e.source);
        (s.*e.play)();
        const auto* now = audio_->current(e.source);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->clip, e.source) << "the clip carries the source's name";
        EXPECT_FALSE(now->loop);
    }
    // With nothing stored, vibration is off, while effects and music are on.
    s.vibration();
    EXPECT_EQ(vibration_->vibrations, 0);
}

TEST_F(SoundManagerTest, EachCallReadsItsSwitchAtThatMoment) {
    auto& s = make();
    // Drops the record of the background music's start, so the list below holds only effects.
    audio_->calls.clear();
    Prefs::instance().setInt("AUDIO", 0);
    for (const auto& e : kEffects)
        (s.*e.play)();
    EXPECT_TRUE(playedSources().empty()) << "effects play with AUDIO off";
    Prefs::instance().setInt("AUDIO", 1);
    s.buttonClickMusic();
    EXPECT_EQ(playedSources(), (std::vector<std::string>{"buttonClick"}));

    Prefs::instance().setInt("VIBRATE", 1);
    s.vibration();
    EXPECT_EQ(vibration_->vibrations, 1);

    // The stored switch alone does not stop the music; backgroundMusic() has to be called again,
    // and it either stops or starts the source to match.
    Prefs::instance().setInt("MUSIC", 0);
    s.backgroundMusic();
    EXPECT_FALSE(audio_->isPlaying("backGroundAudioSource"));
    Prefs::instance().setInt("MUSIC", 1);
    s.backgroundMusic();
    EXPECT_TRUE(audio_->isPlaying("backGroundAudioSource"));
}

TEST_F(SoundManagerTest, ASoundStillPlayingIsStartedAgainNotDoubled) {
    auto& s = make();
    audio_->calls.clear();
    s.diceClickMusic();
    s.diceClickMusic();
    // Two starts of the one source: the service restarts it from the beginning.
    EXPECT_EQ(playedSources(), (std::vector<std::string>{"diceClick", "diceClick"}));
    audio_->finish("diceClick");
    EXPECT_FALSE(audio_->isPlaying("diceClick")) << "one clip was playing, not two";
}

TEST_F(SoundManagerTest, OnePlayerServesTheWholeRun) {
    auto& first = make();
    ASSERT_EQ(SoundManager::instance, &first);
    // The scene is empty, so a player found after the load can only be the first one carried over.
    engine_->scenes().registerScene("Next", [](ludo::engine::Scene&) {});
    engine_->scenes().loadSceneAsync("Next");
    engine_->runFrames(2);
    EXPECT_EQ(SoundManager::instance, &first) << "the player did not survive the scene load";
    // A scene that brings its own player keeps the running one.
    engine_->createObject("SecondSoundManager").addComponent<SoundManager>();
    // Gives the second object time to be removed; both the instance and the lookup by name must
    // then show that only the first is left.
    engine_->runFrames(2);
    EXPECT_EQ(SoundManager::instance, &first);
    EXPECT_EQ(engine_->find("SecondSoundManager"), nullptr);
}

} // namespace
