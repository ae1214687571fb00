// Whole seeded games against a recorded trace: for every seed, a digest of every event and of the whole
// state (dice bags included) after every step. Any change to the rules, the dice bag, the computer's
// choice or the seeded draws that alters a single game of these shows up here, named by its seed.
//
// To record the trace again (only when the games are meant to change), run the test with
// LUDO_RECORD_GAME_TRACE=1 in the environment; it writes the file under tests/rules/fixtures/.

#include "offline/rules/Bot.hpp"
#include "offline/rules/Game.hpp"
#include "offline/rules/Rules.hpp"
#include "offline/rules/SeededRandom.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace ludo::rules {
namespace {

const std::filesystem::path kTraceFile =
    std::filesystem::path(LUDO_SOURCE_DIR) / "tests/rules/fixtures/game-traces.txt";
constexpr std::uint32_t kSeeds = 2000;

// FNV-1a, 64 bits, fed one integer at a time.
class Digest {
public:
    void add(std::int64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash_ ^= static_cast<std::uint64_t>(value >> (8 * i)) & 0xffU;
            hash_ *= 0x100000001b3ULL;
        }
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

void addEvent(Digest& d, const Event& event) {
    d.add(static_cast<std::int64_t>(event.index()));
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, Rolled>) {
                d.add(e.seat), d.add(e.player), d.add(e.face);
            } else if constexpr (std::is_same_v<T, NoMove> || std::is_same_v<T, ExtraTurn> ||
                                 std::is_same_v<T, NextTurn>) {
                d.add(e.seat);
            } else if constexpr (std::is_same_v<T, Moved>) {
                d.add(e.player), d.add(e.pinId), d.add(e.from), d.add(e.to);
            } else if constexpr (std::is_same_v<T, Captured>) {
                d.add(e.player), d.add(e.pinId), d.add(e.position), d.add(e.byPinId);
            } else if constexpr (std::is_same_v<T, ReachedHome>) {
                d.add(e.player), d.add(e.pinId);
            } else if constexpr (std::is_same_v<T, PlayerFinished>) {
                d.add(e.player), d.add(e.winPos);
            } else if constexpr (std::is_same_v<T, GameOver>) {
                for (int place : e.places)
                    d.add(place);
            }
        },
        event);
}

void addBag(Digest& d, const DiceBag& bag) {
    d.add(static_cast<std::int64_t>(bag.size()));
    for (std::size_t i = 0; i < bag.size(); ++i)
        d.add(bag.at(i));
    d.add(bag.continueNum()), d.add(bag.sequence()), d.add(bag.numforsix());
}

// Everything a GameState holds, read through the public interface only; of the dice bags the one that
// rolled last (the others have not changed since their own rolls), or all of them.
enum class Bags { LastRolled, All };
void addState(Digest& d, const GameState& s, Bags bags) {
    d.add(static_cast<int>(s.phase));
    for (const Player& player : s.players) {
        for (const Pin& pin : player.pins)
            d.add(pin.id), d.add(pin.currentPosition), d.add(pin.moveble ? 1 : 0);
        d.add(static_cast<int>(player.status)), d.add(player.winPos);
    }
    if (bags == Bags::All) {
        for (const DiceBag& bag : s.bags)
            addBag(d, bag);
    } else if (s.tmpPlayerIndex >= 0 && s.tmpPlayerIndex < kSeats) {
        addBag(d, s.bags[static_cast<std::size_t>(s.tmpPlayerIndex)]);
    }
    for (int v : {s.playerIndex, s.tmpPlayerIndex, s.numberGot, s.numberOfPlayer, s.numberOfPinIdTrue,
                  s.pinIdForAutomaticMove, s.numberOfFalse, s.changeDiceTrun, s.bytePinId, s.pinIntoHome,
                  s.numberOfWin, s.AgainDiceTrunOnReachDestination})
        d.add(v);
}

void addStep(Digest& d, const Game& game, Bags bags = Bags::LastRolled) {
    for (const Event& e : game.events())
        addEvent(d, e);
    addState(d, game.state(), bags);
}

// The kinds of game traced per seed: every seat count, team play, and against the computer; the
// pieces chosen by the computer's rule, or uniformly from a second seeded source.
struct TracedKind {
    GameConfig config;
    bool uniformChoice;
};
constexpr std::array<TracedKind, 5> kKinds{{
    {{.seats = 4}, false},
    {{.seats = 4, .mode = PlayMode::TeamUp}, true},
    {{.seats = 3}, true},
    {{.seats = 2}, false},
    {{.seats = 4, .opponents = Opponents::Computer}, true},
}};

std::uint64_t traceOf(std::uint32_t seed, const TracedKind& kind) {
    Game game(kind.config);
    SeededRandom dice(seed);
    SeededRandom picks(seed * 2654435761U + 1U);
    Digest d;
    addStep(d, game);
    // A game of Ludo ends long before this; the bound keeps a broken rule from spinning.
    for (int step = 0; step < 100000 && game.state().phase != Phase::Over; ++step) {
        if (game.state().phase == Phase::AwaitingRoll) {
            EXPECT_EQ(game.roll(dice), StepResult::Done);
        } else {
            const GameState& s = game.state();
            int pin = 0;
            if (const std::optional<int> only = automaticPin(s)) {
                pin = *only;
            } else if (kind.uniformChoice) {
                std::array<int, kPinsPerPlayer> movable{};
                std::size_t n = 0;
                for (const Pin& p : s.players[s.numberOfPlayer].pins)
                    if (p.moveble) movable[n++] = p.id;
                pin = movable[picks.index(n)];
            } else {
                pin = Bot::choosePin(s, s.numberGot).value_or(0);
            }
            EXPECT_EQ(game.move(pin), StepResult::Done);
        }
        addStep(d, game);
    }
    EXPECT_EQ(game.state().phase, Phase::Over) << "seed " << seed;
    addStep(d, game, Bags::All);
    return d.value();
}

std::string traceLine(std::uint32_t seed) {
    std::ostringstream line;
    line << seed;
    for (const TracedKind& kind : kKinds)
        line << ' ' << std::hex << std::setw(16) << std::setfill('0') << traceOf(seed, kind) << std::dec;
    return line.str();
}

TEST(GameTrace, SeededGamesPlayAsRecorded) {
    if (std::getenv("LUDO_RECORD_GAME_TRACE") != nullptr) {
        std::filesystem::create_directories(kTraceFile.parent_path());
        std::ofstream out(kTraceFile);
        out << "# seed, then one digest per kind of game (see GameTraceTest.cpp)\n";
        for (std::uint32_t seed = 1; seed <= kSeeds; ++seed)
            out << traceLine(seed) << '\n';
        ASSERT_TRUE(out.good()) << "could not write " << kTraceFile;
        GTEST_SKIP() << "recorded " << kTraceFile;
    }

    std::ifstream in(kTraceFile);
    ASSERT_TRUE(in) << "no recorded trace at " << kTraceFile;
    std::string line;
    std::uint32_t seed = 0;
    int differing = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        ++seed;
        const std::string now = traceLine(seed);
        if (now != line && ++differing <= 5) ADD_FAILURE() << "recorded: " << line << "\nnow:      " << now;
    }
    EXPECT_EQ(seed, kSeeds) << "the recorded trace is incomplete";
    EXPECT_EQ(differing, 0) << "games that no longer play as recorded";
}

} // namespace
} // namespace ludo::rules
