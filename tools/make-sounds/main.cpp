// make-sounds: synthesises the game's sound clips as 16-bit mono WAV files.
//   make-sounds OUTPUT_DIR
// Every clip is built from a few plain voices (tones with pitch glides, filtered noise) under an
// attack/decay envelope, so the set is small, deterministic and ours.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = std::numbers::pi;

struct Voice {
    double start = 0;      ///< seconds
    double length = 0.1;   ///< seconds
    double freqFrom = 440; ///< Hz at the start
    double freqTo = 440;   ///< Hz at the end (exponential glide)
    double gain = 0.5;
    double attack = 0.005; ///< seconds
    double noise = 0;      ///< 0 pure tone .. 1 pure noise
    int harmonics = 1;     ///< odd harmonics for a brighter, square-ish tone
};

std::vector<double> render(const std::vector<Voice>& voices, double total) {
    std::vector<double> out(static_cast<std::size_t>(total * kRate) + 1, 0.0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> white(-1, 1);
    for (const Voice& v : voices) {
        double phase = 0, lowpass = 0;
        const auto first = static_cast<std::size_t>(v.start * kRate);
        const auto n = static_cast<std::size_t>(v.length * kRate);
        for (std::size_t i = 0; i < n && first + i < out.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double k = t / v.length;
            const double f = v.freqFrom * std::pow(v.freqTo / v.freqFrom, k);
            phase += 2 * kPi * f / kRate;
            double tone = 0;
            for (int h = 1; h <= v.harmonics; h += 2)
                tone += std::sin(phase * h) / h;
            lowpass += (white(rng) - lowpass) * std::min(1.0, f / kRate * 8);
            const double s = tone * (1 - v.noise) + lowpass * v.noise * 2;
            const double env = std::min(1.0, t / v.attack) * std::pow(1 - k, 2);
            out[first + i] += s * env * v.gain;
        }
    }
    return out;
}

bool writeWav(const std::filesystem::path& file, const std::vector<double>& samples) {
    std::ofstream f(file, std::ios::binary);
    if (!f) return false;
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (double s : samples) {
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32000));
        u16(static_cast<std::uint16_t>(v));
    }
    return static_cast<bool>(f);
}

struct Clip {
    const char* name;
    double length;
    std::vector<Voice> voices;
};

std::vector<Clip> clips() {
    std::vector<Clip> c;
    c.push_back({"buttonClick", 0.08, {{0, 0.06, 1800, 900, 0.5, 0.001, 0.2, 1}}});
    c.push_back({"popUp", 0.25, {{0, 0.22, 400, 1200, 0.4, 0.01, 0, 3}}});
    c.push_back({"diceClick",
                 0.5,
                 {{0, 0.07, 300, 200, 0.5, 0.001, 0.9, 1},
                  {0.12, 0.06, 320, 220, 0.45, 0.001, 0.9, 1},
                  {0.22, 0.05, 340, 240, 0.4, 0.001, 0.9, 1},
                  {0.3, 0.12, 260, 180, 0.5, 0.001, 0.8, 1}}});
    c.push_back({"pinMove", 0.12, {{0, 0.1, 700, 500, 0.45, 0.002, 0.1, 3}}});
    c.push_back({"homeEnterPin",
                 0.6,
                 {{0, 0.2, 523, 523, 0.35, 0.005, 0, 3},
                  {0.15, 0.2, 659, 659, 0.35, 0.005, 0, 3},
                  {0.3, 0.3, 784, 784, 0.35, 0.005, 0, 3}}});
    c.push_back({"biteSound", 0.4, {{0, 0.35, 900, 120, 0.55, 0.002, 0.4, 3}}});
    c.push_back({"playerWin",
                 0.9,
                 {{0, 0.3, 523, 523, 0.3, 0.01, 0, 3},
                  {0.2, 0.3, 659, 659, 0.3, 0.01, 0, 3},
                  {0.4, 0.5, 1046, 1046, 0.3, 0.01, 0, 3}}});
    c.push_back({"winnerScreen",
                 1.6,
                 {{0, 0.4, 392, 392, 0.3, 0.01, 0, 3},
                  {0.3, 0.4, 523, 523, 0.3, 0.01, 0, 3},
                  {0.6, 0.4, 659, 659, 0.3, 0.01, 0, 3},
                  {0.9, 0.7, 784, 784, 0.35, 0.01, 0, 3},
                  {0.9, 0.7, 523, 523, 0.2, 0.01, 0, 1}}});
    c.push_back({"lossScreen",
                 1.4,
                 {{0, 0.4, 392, 370, 0.3, 0.01, 0, 3},
                  {0.35, 0.4, 349, 330, 0.3, 0.01, 0, 3},
                  {0.7, 0.7, 294, 262, 0.35, 0.01, 0, 3}}});
    c.push_back({"roomLocked",
                 0.5,
                 {{0, 0.2, 220, 220, 0.45, 0.002, 0, 5}, {0.22, 0.25, 196, 196, 0.45, 0.002, 0, 5}}});
    c.push_back({"claimReward",
                 0.8,
                 {{0, 0.15, 1318, 1318, 0.25, 0.002, 0, 1},
                  {0.1, 0.15, 1568, 1568, 0.25, 0.002, 0, 1},
                  {0.2, 0.5, 2093, 2093, 0.25, 0.002, 0, 1}}});
    // A calm looping tune: four bars of arpeggios over a soft bass.
    Clip music{"backGroundAudioSource", 8.0, {}};
    const double chords[4][3] = {{262, 330, 392}, {220, 262, 330}, {175, 220, 262}, {196, 247, 294}};
    for (int bar = 0; bar < 4; ++bar) {
        const double t0 = bar * 2.0;
        music.voices.push_back({t0, 2.0, chords[bar][0] / 2, chords[bar][0] / 2, 0.18, 0.05, 0, 1});
        for (int step = 0; step < 8; ++step) {
            const double f = chords[bar][step % 3] * (step >= 4 ? 2 : 1);
            music.voices.push_back({t0 + step * 0.25, 0.3, f, f, 0.12, 0.01, 0, 3});
        }
    }
    c.push_back(std::move(music));
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sounds OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const Clip& clip : clips()) {
        const auto file = dir / (std::string(clip.name) + ".wav");
        if (!writeWav(file, render(clip.voices, clip.length))) {
            std::fprintf(stderr, "make-sounds: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
