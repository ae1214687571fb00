#include "offline/rules/DiceBag.hpp"
#include "offline/rules/SeededRandom.hpp"

#include "RulesTestSupport.hpp"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace ludo::rules {
namespace {

using testing::DrawValues;

struct BagCase {
    const char* name;
    std::vector<int> draws; // values the random source picks from the bag, refused ones included
    std::vector<int> rolls; // what the seat rolls
    std::size_t sizeAfter;  // values left in the bag
};

void PrintTo(const BagCase& c, std::ostream* os) {
    *os << c.name;
}

class DiceBagSequence : public ::testing::TestWithParam<BagCase> {};

TEST_P(DiceBagSequence, RollsAsDrawn) {
    const BagCase& c = GetParam();
    DiceBag bag;
    DrawValues random(bag, c.draws);
    std::vector<int> rolls;
    for (std::size_t i = 0; i < c.rolls.size(); ++i)
        rolls.push_back(bag.next(random));
    EXPECT_EQ(rolls, c.rolls);
    EXPECT_TRUE(random.usedAll());
    EXPECT_EQ(bag.size(), c.sizeAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiceBagSequence,
    ::testing::Values(
        // No six in the first two rolls: the third is a six and the drawn 1 stays in the bag.
        BagCase{"NoSixInTwoGivesSixThird", {2, 4, 1}, {2, 4, 6}, 10},
        BagCase{"ForcedSixOnlyOnTheThirdRoll", {2, 4, 1, 1, 3}, {2, 4, 6, 1, 3}, 8},
        BagCase{"EarlySixMeansNoForcedSix", {6, 2, 1}, {6, 2, 1}, 9},
        BagCase{"SixSecondMeansNoForcedSix", {2, 6, 1}, {2, 6, 1}, 9},
        // A bag holds two sixes, so a third in a row can only be drawn across a refill. It is refused,
        // stays in the bag, and the draw is repeated.
        BagCase{"ThirdSixInARowRedrawn",
                {6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 6, 6, 6, 3},
                {6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 6, 6, 3},
                10},
        BagCase{"RefusedAgainAndAgain",
                {6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 6, 6, 6, 6, 6, 5},
                {6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 6, 6, 5},
                10},
        // The forced six counts towards the run: one more six from the bag, then a third is refused.
        BagCase{"ForcedSixStartsARun", {1, 2, 3, 6, 6, 4}, {1, 2, 6, 6, 4}, 8},
        BagCase{"RunBrokenBySmallerFace", {6, 6, 5, 4}, {6, 6, 5, 4}, 8},
        // All twelve drawn: the bag is full again.
        BagCase{"EmptyBagRefilled",
                {6, 5, 4, 3, 2, 1, 6, 5, 4, 3, 2, 1},
                {6, 5, 4, 3, 2, 1, 6, 5, 4, 3, 2, 1},
                12}),
    [](const auto& info) { return info.param.name; });

TEST(DiceBagTest, StartsFullWithTwoOfEachFace) {
    const DiceBag bag;
    std::vector<int> values;
    for (std::size_t i = 0; i < bag.size(); ++i)
        values.push_back(bag.at(i));
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}));
    EXPECT_EQ(bag.continueNum(), 0);
    EXPECT_EQ(bag.sequence(), 0);
    EXPECT_EQ(bag.numforsix(), 0);
}

// Property over many seeds: faces stay 1-6, no three sixes in a row, and a seat without a six in its
// first two rolls gets one on its third.
TEST(DiceBagTest, SeededBagsKeepTheirPromises) {
    for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
        SeededRandom random(seed);
        DiceBag bag;
        std::vector<int> rolls;
        for (int i = 0; i < 120; ++i)
            rolls.push_back(bag.next(random));
        for (std::size_t i = 0; i < rolls.size(); ++i) {
            ASSERT_GE(rolls[i], 1) << "seed " << seed;
            ASSERT_LE(rolls[i], 6) << "seed " << seed;
            if (i >= 2) {
                ASSERT_FALSE(rolls[i] == 6 && rolls[i - 1] == 6 && rolls[i - 2] == 6)
                    << "seed " << seed << " roll " << i;
            }
        }
        if (rolls[0] != 6 && rolls[1] != 6) {
            EXPECT_EQ(rolls[2], 6) << "seed " << seed;
        }
    }
}

TEST(DiceBagTest, SameSeedSameRolls) {
    SeededRandom a(42), b(42), c(43);
    DiceBag bagA, bagB, bagC;
    std::vector<int> rollsA, rollsB, rollsC;
    for (int i = 0; i < 60; ++i) {
        rollsA.push_back(bagA.next(a));
        rollsB.push_back(bagB.next(b));
        rollsC.push_back(bagC.next(c));
    }
    EXPECT_EQ(rollsA, rollsB);
    EXPECT_NE(rollsA, rollsC);
}

} // namespace
} // namespace ludo::rules
