// The synthesised background music, as the tool writes it: long enough not to tire (a minute or
// more before it repeats), closing its loop in silence so the seam does not click, and never clipped.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct Wav {
    std::uint16_t channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::vector<std::int16_t> samples;
};

/// Reads a PCM WAV file chunk by chunk; an empty result when it is not one.
Wav readWav(const std::filesystem::path& file) {
    Wav w;
    std::ifstream f(file, std::ios::binary);
    char riff[12] = {};
    if (!f.read(riff, 12) || std::string(riff, 4) != "RIFF" || std::string(riff + 8, 4) != "WAVE") return w;
    for (;;) {
        char id[4];
        std::uint32_t size = 0;
        if (!f.read(id, 4) || !f.read(reinterpret_cast<char*>(&size), 4)) break;
        std::vector<char> body(size);
        if (!f.read(body.data(), size)) break;
        if (std::string(id, 4) == "fmt " && size >= 16) {
            w.channels = *reinterpret_cast<const std::uint16_t*>(&body[2]);
            w.rate = *reinterpret_cast<const std::uint32_t*>(&body[4]);
            w.bits = *reinterpret_cast<const std::uint16_t*>(&body[14]);
        } else if (std::string(id, 4) == "data") {
            w.samples.resize(size / 2);
            std::copy(body.begin(), body.end(), reinterpret_cast<char*>(w.samples.data()));
        }
    }
    return w;
}

TEST(MakeSoundsTest, TheMusicLoopLastsAMinuteAndClosesInSilence) {
    const std::string tool = std::string(LUDO_BINARY_DIR) + "/tools/make-sounds";
    ASSERT_TRUE(std::filesystem::exists(tool)) << "build the make-sounds target first: " << tool;
    const auto dir = std::filesystem::temp_directory_path() / ("make-sounds-" + std::to_string(::getpid()));
    ASSERT_EQ(std::system((tool + " " + dir.string()).c_str()), 0);
    const Wav music = readWav(dir / "backGroundAudioSource.wav");
    std::filesystem::remove_all(dir);
    ASSERT_EQ(music.channels, 1);
    ASSERT_EQ(music.bits, 16);
    ASSERT_GT(music.rate, 0u);
    const double seconds = static_cast<double>(music.samples.size()) / music.rate;
    EXPECT_GE(seconds, 60.0);
    // The seam: the first sample and the last 20 ms are (near) silence.
    ASSERT_FALSE(music.samples.empty());
    EXPECT_LT(std::abs(music.samples.front()), 64);
    const std::size_t tail = music.rate / 50;
    int loudest = 0, peak = 0;
    for (std::size_t i = music.samples.size() - tail; i < music.samples.size(); ++i)
        loudest = std::max(loudest, std::abs(static_cast<int>(music.samples[i])));
    EXPECT_LT(loudest, 200);
    for (std::int16_t s : music.samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Heard, and never at the limit of the format.
    EXPECT_GT(peak, 3000);
    EXPECT_LT(peak, 32000);
}

} // namespace
