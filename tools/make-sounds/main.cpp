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

/// The background music: a calm loop of 26 bars (65 s at 96 beats a minute) in four sections, so
/// that it does not repeat every few seconds. A soft pad and bass carry the chords; the arpeggio
/// changes its figure by section; a quiet melody from the major pentatonic scale, drawn from a fixed
/// seed, comes and goes. The last bar falls back to the first chord and dies away before the end, so
/// the loop closes without a click.
Clip music() {
    constexpr double beat = 60.0 / 96;
    constexpr double bar = 4 * beat;
    // Chords as three notes (Hz) around middle C; I vi IV V and its relatives in C major.
    const double C[3] = {262, 330, 392}, Am[3] = {220, 262, 330}, F[3] = {175, 220, 262},
                 G[3] = {196, 247, 294}, Em[3] = {165, 196, 247}, Dm[3] = {147, 175, 220};
    using Chord = const double*;
    const std::vector<Chord> bars{// A: the opening, plain arpeggios
                                  C, Am, F, G, C, Am, F, G,
                                  // B: a turn towards the minor, a broken figure
                                  Am, Em, F, C, Dm, G, C, C,
                                  // A': the opening again with the melody
                                  C, Am, F, G, F, G, C, C,
                                  // the way home: two bars that lead back to the start
                                  F, G};
    Clip clip{"backGroundAudioSource", bar * static_cast<double>(bars.size()), {}};
    const double pentatonic[] = {523, 587, 659, 784, 880, 1046};
    std::mt19937 rng(1996);
    std::uniform_int_distribution<int> step(-1, 1);
    int note = 2;
    for (std::size_t b = 0; b < bars.size(); ++b) {
        const Chord chord = bars[b];
        const double t0 = static_cast<double>(b) * bar;
        const bool last = b + 1 == bars.size();
        const int section = b < 8 ? 0 : b < 16 ? 1 : b < 24 ? 2 : 3;
        // Pad: the chord held softly through the bar.
        for (int k = 0; k < 3; ++k)
            clip.voices.push_back({t0, bar * 0.98, chord[k], chord[k], 0.05, 0.4, 0, 1});
        // Bass on the first and third beats.
        clip.voices.push_back({t0, beat * 1.9, chord[0] / 2, chord[0] / 2, 0.16, 0.03, 0, 1});
        clip.voices.push_back({t0 + 2 * beat, beat * 1.9, chord[0] / 2, chord[0] / 2, 0.13, 0.03, 0, 1});
        // Arpeggio: up and down in eighths, a broken figure in the middle section, sparser at the end.
        for (int e = 0; e < 8; ++e) {
            if (section == 3 && e % 2 == 1) continue;
            const int order[2][8] = {{0, 1, 2, 1, 0, 1, 2, 1}, {0, 2, 1, 2, 0, 2, 1, 2}};
            const int k = order[section == 1 ? 1 : 0][e];
            const double f = chord[k] * (e >= 4 && section != 3 ? 2 : 1);
            const double gain = (section == 3 ? 0.08 : 0.1) * (e % 4 == 0 ? 1.0 : 0.8);
            clip.voices.push_back({t0 + e * beat / 2, beat * 0.6, f, f, gain, 0.008, 0, 3});
        }
        // Melody: in the second and third sections, a note on most beats, stepping through the scale.
        if (section == 1 || section == 2) {
            for (int q = 0; q < 4; ++q) {
                if ((b + static_cast<std::size_t>(q)) % 5 == 4) continue; // a breath now and then
                note = std::clamp(note + step(rng), 0, 5);
                const double len = q == 3 ? beat * 1.5 : beat * 0.9;
                if (last && q == 3) break;
                clip.voices.push_back(
                    {t0 + q * beat, len, pentatonic[note], pentatonic[note], 0.07, 0.02, 0, 1});
            }
        }
    }
    return clip;
}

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
    c.push_back(music());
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
