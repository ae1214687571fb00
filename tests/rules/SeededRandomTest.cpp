#include "offline/rules/SeededRandom.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace ludo::rules {
namespace {

TEST(SeededRandomTest, IndicesStayInRange) {
    SeededRandom random(5);
    const std::size_t sizes[] = {1, 2, 3, 4, 11, 12, 1000};
    for (std::size_t size : sizes)
        for (int i = 0; i < 2000; ++i)
            ASSERT_LT(random.index(size), size) << size;
}

TEST(SeededRandomTest, SameSeedSameDraws) {
    SeededRandom a(99), b(99), c(100);
    std::vector<std::size_t> drawsA, drawsB, drawsC;
    for (int i = 0; i < 100; ++i) {
        drawsA.push_back(a.index(12));
        drawsB.push_back(b.index(12));
        drawsC.push_back(c.index(12));
    }
    EXPECT_EQ(drawsA, drawsB);
    EXPECT_NE(drawsA, drawsC);
}

// The draws are mt19937's outputs reduced by the size, both fixed by the standard, so a seed means the
// same game with every standard library (std::uniform_int_distribution is not fixed that way).
TEST(SeededRandomTest, DrawsFollowTheStandardEngine) {
    SeededRandom random(5489);
    std::mt19937 reference(5489);
    for (int i = 0; i < 50; ++i) {
        const std::uint32_t value = reference();
        const std::uint64_t limit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 32) % 12;
        if (value >= limit) continue; // rejected draws are not compared
        ASSERT_EQ(random.index(12), value % 12) << i;
    }
}

// Every size, the small ones the dice bag asks for included (reduced without a division), draws what
// plain rejection sampling with a 64-bit remainder draws from the same engine.
TEST(SeededRandomTest, EverySizeDrawsAsPlainRejectionSampling) {
    for (std::size_t size = 1; size <= 40; ++size) {
        SeededRandom random(static_cast<std::uint32_t>(1000 + size));
        std::mt19937 reference(static_cast<std::uint32_t>(1000 + size));
        const std::uint64_t range = std::uint64_t{1} << 32;
        const std::uint64_t limit = range - range % size;
        for (int i = 0; i < 20000; ++i) {
            std::size_t expected = 0;
            if (size > 1) {
                std::uint64_t value = 0;
                do
                    value = reference();
                while (value >= limit);
                expected = static_cast<std::size_t>(value % size);
            }
            ASSERT_EQ(random.index(size), expected) << "size " << size << ", draw " << i;
        }
    }
}

TEST(SeededRandomTest, DrawsSpreadEvenly) {
    SeededRandom random(7);
    std::array<int, 12> hits{};
    const int draws = 120000;
    for (int i = 0; i < draws; ++i)
        ++hits[random.index(hits.size())];
    for (std::size_t i = 0; i < hits.size(); ++i) {
        EXPECT_GT(hits[i], draws / 12 * 95 / 100) << i;
        EXPECT_LT(hits[i], draws / 12 * 105 / 100) << i;
    }
}

// The standard engine handed out by engine() is where the draws so far have left it, wherever that is in
// the engine's blocks of 624 words, and the draws through index() carry on from it afterwards. A size
// past 32 bits takes one engine word per draw unchanged, so a draw is a word here.
TEST(SeededRandomTest, EngineCarriesOnWhereTheDrawsStopped) {
    const std::size_t wholeWord = std::size_t{1} << 33;
    for (const std::size_t drawn : {0, 1, 5, 396, 623, 624, 625, 1247, 1248, 2000}) {
        SeededRandom random(4242);
        std::mt19937 reference(4242);
        for (std::size_t i = 0; i < drawn; ++i)
            ASSERT_EQ(random.index(wholeWord), reference()) << "drawn " << drawn << ", draw " << i;
        std::mt19937& engine = random.engine();
        for (int i = 0; i < 700; ++i)
            ASSERT_EQ(engine(), reference()) << "drawn " << drawn << ", engine draw " << i;
        EXPECT_EQ(&random.engine(), &engine) << "one engine, made once";
        for (int i = 0; i < 700; ++i)
            ASSERT_EQ(random.index(wholeWord), reference()) << "drawn " << drawn << ", draw after " << i;
    }
}

} // namespace
} // namespace ludo::rules
