#include "offline/rules/CommittedDice.hpp"
#include "offline/rules/DiceBag.hpp"
#include "offline/rules/SeededRandom.hpp"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace ludo::rules {
namespace {

DiceSeed seedOf(std::uint8_t first) {
    DiceSeed s{};
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::uint8_t>(first + 7 * i);
    return s;
}

// sha256sum over bytes written to a file: the expected digest comes from a tool we did not write.
std::string sha256sumOf(const std::vector<std::uint8_t>& bytes) {
    const auto path =
        std::filesystem::temp_directory_path() / ("committed-dice-" + std::to_string(::getpid()) + ".bin");
    {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string out;
    if (FILE* p = ::popen(("sha256sum " + path.string()).c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    std::filesystem::remove(path);
    return out.substr(0, 64);
}

TEST(CommittedDiceTest, CommitmentAndStreamBlocksAreTheSha256OfTheDocumentedBytes) {
    const DiceSeed seed = seedOf(3);
    const std::vector<std::uint8_t> seedBytes(seed.begin(), seed.end());
    EXPECT_EQ(CommittedDice::toHex(CommittedDice::commitmentOf(seed)), sha256sumOf(seedBytes));

    // Block k of seat p: SHA-256(seed || "ludo-dice" || p || k as 8 bytes big-endian), read as
    // big-endian words. An index below 2^32 hands out the raw word, so the stream can be read as is.
    for (int seat : {0, 2}) {
        SeatDiceStream stream(seed, seat);
        std::string words;
        for (int i = 0; i < 16; ++i) {
            char hex[9];
            std::snprintf(hex, sizeof hex, "%08zx", stream.index(std::size_t{1} << 32));
            words += hex;
        }
        for (std::uint8_t block = 0; block < 2; ++block) {
            std::vector<std::uint8_t> input = seedBytes;
            for (char c : std::string("ludo-dice"))
                input.push_back(static_cast<std::uint8_t>(c));
            input.push_back(static_cast<std::uint8_t>(seat));
            for (int i = 0; i < 7; ++i)
                input.push_back(0);
            input.push_back(block);
            EXPECT_EQ(words.substr(64u * block, 64), sha256sumOf(input))
                << "seat " << seat << " block " << +block;
        }
    }
}

TEST(CommittedDiceTest, SmallIndicesRejectTheBiasedTopOfTheWordRange) {
    // A source whose words are known: index(n) must be word mod n unless the word is in the top slice.
    const DiceSeed seed = seedOf(9);
    SeatDiceStream raw(seed, 1), drawn(seed, 1);
    for (int i = 0; i < 500; ++i) {
        const std::uint64_t w = raw.index(std::size_t{1} << 32);
        const std::uint64_t limit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 32) % 12;
        if (w >= limit) continue; // never happens in practice; then the streams would part ways
        ASSERT_EQ(drawn.index(12), w % 12) << i;
    }
}

TEST(CommittedDiceTest, ReplayGivesEachSeatsFacesWhateverOrderTheSeatsRolledIn) {
    const DiceSeed seed = seedOf(42);
    CommittedDice dice(seed);
    std::array<DiceBag, 4> bags;
    std::array<std::vector<int>, 4> rolled;
    // A table's order: seat 0 rolls three times (sixes), then 2, then 3, 1, 0 ...
    const int order[] = {0, 0, 0, 2, 3, 1, 0, 2, 2, 1, 3, 0, 1, 1, 2, 3, 3, 0, 2, 1};
    for (int round = 0; round < 10; ++round)
        for (int s : order)
            rolled[static_cast<std::size_t>(s)].push_back(
                bags[static_cast<std::size_t>(s)].next(dice.seat(s)));
    for (int s = 0; s < 4; ++s) {
        const auto& faces = rolled[static_cast<std::size_t>(s)];
        EXPECT_EQ(CommittedDice::replay(seed, s, faces.size()), faces) << "seat " << s;
    }
    // The seats have streams of their own, and another seed gives other faces.
    EXPECT_NE(CommittedDice::replay(seed, 0, 40), CommittedDice::replay(seed, 2, 40));
    EXPECT_NE(CommittedDice::replay(seedOf(43), 0, 40), CommittedDice::replay(seed, 0, 40));
}

TEST(CommittedDiceTest, HexTextsOfSeedsRoundTripAndAnythingElseIsRefused) {
    const DiceSeed seed = seedOf(200);
    const std::string hex = CommittedDice::toHex(seed);
    ASSERT_EQ(hex.size(), 64u);
    EXPECT_EQ(CommittedDice::fromHex(hex), seed);
    std::string upper = hex;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(CommittedDice::fromHex(upper), seed);
    for (const std::string& bad : {std::string(), hex.substr(1), hex + "0", "g" + hex.substr(1),
                                   hex.substr(0, 63) + " ", std::string(64, '-')})
        EXPECT_FALSE(CommittedDice::fromHex(bad).has_value()) << bad;
}

TEST(CommittedDiceTest, FreshSeedsDifferAndDerivedSeedsRepeat) {
    const auto a = CommittedDice::randomSeed(), b = CommittedDice::randomSeed();
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(CommittedDice::derivedSeed(7), CommittedDice::derivedSeed(7));
    EXPECT_NE(CommittedDice::derivedSeed(7), CommittedDice::derivedSeed(8));
}

// --- statistics ----------------------------------------------------------------------------------------

// Face frequencies and the rate of a six right after a six, over many tables of four seats, each seat
// rolling as long as a match lets it. Standard errors are taken over seat sequences (the bag ties the
// rolls of one seat together, the seats and tables are independent).
struct DiceStats {
    static constexpr int kRolls = 40;
    std::array<double, 7> faceMean{}; // share of each face
    std::array<double, 7> faceSe{};   // its standard error
    double sixAfterSix = 0, sixAfterSixSe = 0;
    std::size_t sequences = 0;
};

DiceStats collect(std::size_t tables,
                  const std::function<RandomSource&(std::size_t table, int seat)>& source) {
    DiceStats st;
    std::array<double, 7> sum{}, sumSq{};
    // Ratio estimator for six after six: y = sixes following a six, x = sixes with a roll after them.
    double sy = 0, sx = 0, syy = 0, sxx = 0, sxy = 0;
    for (std::size_t t = 0; t < tables; ++t) {
        for (int seat = 0; seat < 4; ++seat) {
            RandomSource& random = source(t, seat);
            DiceBag bag;
            std::array<int, 7> count{};
            int prev = 0;
            double x = 0, y = 0;
            for (int r = 0; r < DiceStats::kRolls; ++r) {
                const int face = bag.next(random);
                ++count[static_cast<std::size_t>(face)];
                if (prev == 6) {
                    x += 1;
                    y += face == 6;
                }
                prev = face;
            }
            for (int f = 1; f <= 6; ++f) {
                const double share = count[static_cast<std::size_t>(f)] / double(DiceStats::kRolls);
                sum[static_cast<std::size_t>(f)] += share;
                sumSq[static_cast<std::size_t>(f)] += share * share;
            }
            sx += x;
            sy += y;
            sxx += x * x;
            syy += y * y;
            sxy += x * y;
            ++st.sequences;
        }
    }
    const double n = static_cast<double>(st.sequences);
    for (int f = 1; f <= 6; ++f) {
        const auto i = static_cast<std::size_t>(f);
        st.faceMean[i] = sum[i] / n;
        const double var = sumSq[i] / n - st.faceMean[i] * st.faceMean[i];
        st.faceSe[i] = std::sqrt(var / n);
    }
    const double r = sy / sx;
    const double xbar = sx / n;
    // Variance of (y - r x) per sequence, by the delta method.
    const double varResidual = (syy - 2 * r * sxy + r * r * sxx) / n;
    st.sixAfterSix = r;
    st.sixAfterSixSe = std::sqrt(varResidual / n) / xbar;
    return st;
}

// Within 5 joint standard errors: a true match fails this about once in 1.7 million runs per figure.
testing::AssertionResult sameDice(const DiceStats& a, const DiceStats& b) {
    for (int f = 1; f <= 6; ++f) {
        const auto i = static_cast<std::size_t>(f);
        const double bound = 5 * std::hypot(a.faceSe[i], b.faceSe[i]);
        if (std::abs(a.faceMean[i] - b.faceMean[i]) > bound)
            return testing::AssertionFailure() << "face " << f << ": " << a.faceMean[i] << " against "
                                               << b.faceMean[i] << ", bound " << bound;
    }
    const double bound = 5 * std::hypot(a.sixAfterSixSe, b.sixAfterSixSe);
    if (std::abs(a.sixAfterSix - b.sixAfterSix) > bound)
        return testing::AssertionFailure()
               << "six after six: " << a.sixAfterSix << " against " << b.sixAfterSix << ", bound " << bound;
    return testing::AssertionSuccess() << "all within 5 standard errors";
}

TEST(CommittedDiceStatisticsTest, HundredThousandCommittedTablesRollLikeTheBagOnItsOwnGenerator) {
    constexpr std::size_t kTables = 100000;
    std::unique_ptr<CommittedDice> table;
    std::size_t current = SIZE_MAX;
    const DiceStats committed = collect(kTables, [&](std::size_t t, int seat) -> RandomSource& {
        if (t != current) {
            table =
                std::make_unique<CommittedDice>(CommittedDice::derivedSeed(static_cast<std::uint32_t>(t)));
            current = t;
        }
        return table->seat(seat);
    });
    std::unique_ptr<SeededRandom> reference;
    std::size_t referenceTable = SIZE_MAX;
    const DiceStats bag = collect(kTables, [&](std::size_t t, int) -> RandomSource& {
        if (t != referenceTable) {
            reference = std::make_unique<SeededRandom>(static_cast<std::uint32_t>(t * 2654435761u + 1));
            referenceTable = t;
        }
        return *reference;
    });
    ASSERT_EQ(committed.sequences, 4 * kTables);
    std::printf("faces 1-6, committed / bag:");
    for (int f = 1; f <= 6; ++f)
        std::printf(" %.5f/%.5f", committed.faceMean[static_cast<std::size_t>(f)],
                    bag.faceMean[static_cast<std::size_t>(f)]);
    std::printf("\nsix after six: %.5f / %.5f (standard errors %.5f, %.5f)\n", committed.sixAfterSix,
                bag.sixAfterSix, committed.sixAfterSixSe, bag.sixAfterSixSe);
    EXPECT_TRUE(sameDice(committed, bag));
    // The bag's own shape shows in both: it never hands out three sixes in a row, so a six after a six
    // is rarer than one in six, and the forced third-roll six lifts the sixes above the other faces.
    EXPECT_LT(committed.sixAfterSix, 1.0 / 6);
    EXPECT_GT(committed.faceMean[6], committed.faceMean[1]);
    for (int f = 1; f <= 6; ++f)
        EXPECT_LT(committed.faceSe[static_cast<std::size_t>(f)], 0.001) << "too few rolls to tell anything";

    // The bounds do tell a generator apart: one that reads a single byte per draw (a slight bias to the
    // low indices, where the bag keeps its sixes) fails them.
    struct ByteModulo final : RandomSource {
        explicit ByteModulo(std::uint32_t s) : engine(s) {}
        std::size_t index(std::size_t size) override { return (engine() & 0xff) % size; }
        std::mt19937 engine;
    };
    std::unique_ptr<ByteModulo> biased;
    std::size_t biasedTable = SIZE_MAX;
    const DiceStats skewed = collect(kTables, [&](std::size_t t, int) -> RandomSource& {
        if (t != biasedTable) {
            biased = std::make_unique<ByteModulo>(static_cast<std::uint32_t>(t + 12345));
            biasedTable = t;
        }
        return *biased;
    });
    EXPECT_FALSE(sameDice(skewed, bag));
}

} // namespace
} // namespace ludo::rules
