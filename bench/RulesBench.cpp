// The offline rules core with the computer's choice on every seat: how fast whole games run, and what
// 100,000 seeded games say about the seats, the dice bag and the computer's strength.

#include "offline/rules/Bot.hpp"
#include "offline/rules/Game.hpp"
#include "offline/rules/Rules.hpp"
#include "offline/rules/SeededRandom.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

namespace {

using namespace ludo::rules;

constexpr GameConfig kFourComputers{.seats = 4};
constexpr std::int64_t kStatisticsGames = 100000;

enum class Chooser { Computer, Uniform };

// Picks the piece for the mover: moved without asking when only one can move, otherwise the computer's
// choice or a uniform pick among the movable pieces.
// The uniform choosers' source is seeded on first use only: seeding a Mersenne twister costs as much
// as a tenth of a game, and games of computers alone never draw from it.
int choose(const GameState& state, Chooser chooser, std::optional<SeededRandom>& random, std::uint32_t seed) {
    if (const std::optional<int> only = automaticPin(state)) return *only;
    if (chooser == Chooser::Computer) return *Bot::choosePin(state, state.numberGot);
    std::array<int, kPinsPerPlayer> movable{};
    std::size_t n = 0;
    for (const Pin& pin : state.players[state.numberOfPlayer].pins)
        if (pin.moveble) movable[n++] = pin.id;
    if (!random) random.emplace(seed ^ 0x9e3779b9U); // the uniform choosers draw apart from the dice
    return movable[random->index(n)];
}

struct Played {
    int winner = -1; // the seat that finished first
    std::array<std::int64_t, 7> faces{};
};

Played play(std::uint32_t seed, const std::array<Chooser, kSeats>& choosers) {
    Game game(kFourComputers);
    SeededRandom dice(seed);
    std::optional<SeededRandom> picks;
    Played played;
    while (game.state().phase != Phase::Over) {
        game.roll(dice);
        ++played.faces[game.state().numberGot];
        if (game.state().phase == Phase::AwaitingMove) {
            const GameState& state = game.state();
            game.move(choose(state, choosers[state.numberOfPlayer], picks, seed));
        }
    }
    for (int p = 0; p < kSeats; ++p)
        if (game.state().players[p].winPos == 1) played.winner = p;
    return played;
}

constexpr std::array<Chooser, kSeats> kAllComputer{Chooser::Computer, Chooser::Computer, Chooser::Computer,
                                                   Chooser::Computer};

// Whole games per second on one core (items per second).
void BM_ComputerGames(benchmark::State& state) {
    std::uint32_t seed = 1;
    for (auto _ : state) {
        const Played played = play(seed++, kAllComputer);
        benchmark::DoNotOptimize(played.winner);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComputerGames);

// Seat win rates (first to finish) and dice-bag face frequencies over 100,000 seeded games.
void BM_ComputerGamesStatistics(benchmark::State& state) {
    std::array<std::int64_t, kSeats> wins{};
    std::array<std::int64_t, 7> faces{};
    std::uint32_t seed = 1;
    for (auto _ : state) {
        const Played played = play(seed++, kAllComputer);
        if (played.winner >= 0) ++wins[played.winner];
        for (int f = 1; f <= 6; ++f)
            faces[f] += played.faces[f];
    }
    const auto games = static_cast<double>(state.iterations());
    std::int64_t rolls = 0;
    for (int f = 1; f <= 6; ++f)
        rolls += faces[f];
    for (int p = 0; p < kSeats; ++p)
        state.counters["seat" + std::to_string(p) + "_win_rate"] = static_cast<double>(wins[p]) / games;
    for (int f = 1; f <= 6; ++f)
        state.counters["face" + std::to_string(f)] =
            static_cast<double>(faces[f]) / static_cast<double>(rolls);
    state.counters["rolls_per_game"] = static_cast<double>(rolls) / games;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComputerGamesStatistics)->Iterations(kStatisticsGames)->Unit(benchmark::kMillisecond);

// The computer against three uniform choosers, its seat turning round so that no seat is favoured. The
// baseline is a uniform chooser in the same seat against the same three: it wins about a quarter.
void BM_ComputerAgainstUniformChoosers(benchmark::State& state) {
    std::int64_t computerWins = 0;
    std::int64_t baselineWins = 0;
    std::uint32_t seed = 1;
    for (auto _ : state) {
        const int seat = static_cast<int>(seed % kSeats);
        std::array<Chooser, kSeats> choosers{Chooser::Uniform, Chooser::Uniform, Chooser::Uniform,
                                             Chooser::Uniform};
        if (play(seed, choosers).winner == seat) ++baselineWins;
        choosers[seat] = Chooser::Computer;
        if (play(seed, choosers).winner == seat) ++computerWins;
        ++seed;
    }
    const auto games = static_cast<double>(state.iterations());
    state.counters["computer_win_rate"] = static_cast<double>(computerWins) / games;
    state.counters["uniform_win_rate"] = static_cast<double>(baselineWins) / games;
    state.counters["strength_ratio"] =
        baselineWins > 0 ? static_cast<double>(computerWins) / static_cast<double>(baselineWins) : 0.0;
}
BENCHMARK(BM_ComputerAgainstUniformChoosers)->Iterations(kStatisticsGames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
