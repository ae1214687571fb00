// Piece movement and capture on the board scene, on the virtual clock.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/ui/Image.hpp"
#include "match/BoardView.hpp"
#include "match/LayersMaintain.hpp"
#include "scenes/BoardFixture.hpp"
#include "ui/SoundManager.hpp"

namespace {

using ludo::engine::Vec3;
using ludo::match::BoardView;
using ludo::match::LayersMaintain;
using ludo::match::PinView;
using ludo::testsupport::BoardFixture;
using PinColor = PinView::PinColor;

constexpr double kFrame = 1.0 / 60.0;

float distance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

/// One frame's look at a piece.
struct Sample {
    double time;
    int position;
    float scale;
    Vec3 at;
};

class BoardMovementTest : public BoardFixture {
protected:
    /// Runs frames for `seconds`, sampling the piece after each one; times count from the call.
    std::vector<Sample> watch(const PinView& p, double seconds) {
        std::vector<Sample> out;
        const double start = now();
        while (now() < start + seconds - 1e-9) {
            engine_->runFrames(1);
            out.push_back(
                {now() - start, p.currentPositon, p.transform().localScale.x, p.transform().position()});
        }
        return out;
    }

    /// The first sample time at which the position reads `position`, or -1.
    static double firstTimeAt(const std::vector<Sample>& s, int position) {
        for (const auto& x : s)
            if (x.position == position) return x.time;
        return -1;
    }

    /// The distinct positions in the order they were read.
    static std::vector<int> positionsRead(int from, const std::vector<Sample>& s) {
        std::vector<int> out{from};
        for (const auto& x : s)
            if (x.position != out.back()) out.push_back(x.position);
        return out;
    }
};

TEST_F(BoardMovementTest, ThreeSquaresFromTenTakeThreeHopsAndEndAtThirteenAfterPointFiftyFour) {
    auto& b = loadBoard();
    numberPieces();
    PinView& p = pin(PinColor::RED, 0);
    putAt(p, 10);
    audio_->calls.clear();
    b.pinClickEvent(move(p.id, 3, 0));
    const auto samples = watch(p, 0.8);

    EXPECT_EQ(positionsRead(10, samples), (std::vector<int>{10, 11, 12, 13}));
    // Each step ends on its square at 0.18 s, 0.36 s and 0.54 s (within the frame that crosses it).
    const double expectedAt[] = {0.18, 0.36, 0.54};
    for (int k = 0; k < 3; ++k) {
        const double t = firstTimeAt(samples, 11 + k);
        EXPECT_GE(t, expectedAt[k] - 1e-6) << "step " << k + 1;
        EXPECT_LT(t, expectedAt[k] + kFrame) << "step " << k + 1;
    }
    // One hop per square: the scale rises to 1.5 and comes back to 1 while the piece walks to it.
    for (int k = 0; k < 3; ++k) {
        float peak = 0, last = 0;
        for (const auto& s : samples)
            if (s.time > expectedAt[k] - 0.18 + 1e-6 && s.time <= expectedAt[k] + 1e-6) {
                peak = std::max(peak, s.scale);
                last = s.scale;
            }
        EXPECT_NEAR(peak, 1.5f, 0.02f) << "hop " << k + 1;
        EXPECT_NEAR(last, 1.0f, 0.02f) << "hop " << k + 1;
    }
    EXPECT_LT(distance(p.transform().position(), b.pathSquares[13]->transform().position()), 0.01f);
    EXPECT_FLOAT_EQ(p.transform().localScale.x, 1.0f);
    EXPECT_EQ(playedSources(), (std::vector<std::string>{"pinMove", "pinMove", "pinMove"}));
}

TEST_F(BoardMovementTest, APieceFromTheYardWithOneLandsOnItsStartSquare) {
    for (PinColor c : {PinColor::RED, PinColor::GREEN, PinColor::YELLOW, PinColor::BLUE}) {
        auto& b = loadBoard("GreenPinToggle");
        numberPieces();
        PinView& p = pin(c, 2);
        b.pinClickEvent(move(p.id, 1, 0));
        watch(p, 0.3);
        EXPECT_EQ(p.currentPositon, 0);
        const int start = 13 * static_cast<int>(c);
        EXPECT_LT(distance(p.transform().position(), b.pathSquares[start]->transform().position()), 0.01f);
    }
}

TEST_F(BoardMovementTest, ACaptureAtTwentyWalksBackEverySquareThenDropsIntoTheYard) {
    auto& b = loadBoard();
    numberPieces();
    PinView& victim = pin(PinColor::GREEN, 1); // green 20 is loop anchor 33, red's 33
    PinView& mover = pin(PinColor::RED, 3);
    putAt(victim, 20);
    putAt(mover, 31);
    audio_->calls.clear();
    std::vector<int> reads{victim.currentPositon};
    auto sub = b.pinStepped.add([&](PinView& p) {
        if (&p == &victim) reads.push_back(p.currentPositon);
    });
    b.pinClickEvent(move(mover.id, 2, victim.id));

    // Follow the captured piece, noting when the capture sound started.
    std::vector<Sample> samples;
    double biteAt = -1;
    const double start = now();
    while (now() < start + 2.0) {
        engine_->runFrames(1);
        samples.push_back({now() - start, victim.currentPositon, victim.transform().localScale.x,
                           victim.transform().position()});
        if (biteAt < 0 && played("biteSound")) biteAt = now() - start;
    }
    ASSERT_GE(biteAt, 0) << "no capture sound";
    std::vector<int> expected;
    for (int q = 20; q >= 0; --q)
        expected.push_back(q);
    expected.push_back(-1);
    EXPECT_EQ(reads, expected);
    // 20 x 0.04 s of backward steps, then 0.2 s into the yard.
    EXPECT_NEAR(firstTimeAt(samples, -1) - biteAt, 0.8, kFrame + 1e-6);
    double inYardAt = -1;
    for (const auto& s : samples)
        if (inYardAt < 0 && distance(s.at, victim.hanger->transform().position()) < 0.01f) inYardAt = s.time;
    EXPECT_NEAR(inYardAt - biteAt, 1.0, kFrame + 1e-6);
    // The mover stays alone on the square, re-centred at full size.
    EXPECT_EQ(mover.currentPositon, 33);
    EXPECT_LT(distance(mover.transform().position(), b.pathSquares[33]->transform().position()), 0.01f);
    EXPECT_FLOAT_EQ(mover.transform().localScale.x, 1.0f);
    EXPECT_FLOAT_EQ(victim.transform().localScale.x, 1.0f);
}

TEST_F(BoardMovementTest, ACaptureOfIdZeroDoesNothing) {
    auto& b = loadBoard();
    // Before the first seat refresh every piece has id 0; only the mover has one here.
    PinView& mover = pin(PinColor::RED, 0);
    mover.id = 9;
    PinView& other = pin(PinColor::GREEN, 0);
    putAt(other, 20);
    putAt(mover, 31);
    audio_->calls.clear();
    b.pinClickEvent(move(mover.id, 2, 0));
    const auto samples = watch(other, 1.5);
    EXPECT_EQ(positionsRead(20, samples), (std::vector<int>{20}));
    EXPECT_FALSE(played("biteSound"));
    // The two now share the square, at the smaller scale.
    EXPECT_FLOAT_EQ(other.transform().localScale.x, 0.7f);
    EXPECT_FLOAT_EQ(mover.transform().localScale.x, 0.7f);
}

TEST_F(BoardMovementTest, ReachingHomePlaysTheHomeSoundAndTakesTheHomeLayer) {
    auto& b = loadBoard();
    numberPieces();
    PinView& p = pin(PinColor::RED, 1);
    putAt(p, 54);
    audio_->calls.clear();
    b.pinClickEvent(move(p.id, 2, 0));
    watch(p, 0.5);
    EXPECT_EQ(p.currentPositon, 56);
    EXPECT_TRUE(played("homeEnterPin"));
    const auto* lm = b.pathSquares[57]->getComponent<LayersMaintain>();
    ASSERT_NE(lm, nullptr);
    EXPECT_EQ(p.gameObject().parent(), b.pinLayer[lm->layerleftOrderNo - 1]);
}

TEST_F(BoardMovementTest, LeavingASquareRespreadsThoseLeftBehind) {
    auto& b = loadBoard("BluePinToggle");
    numberPieces();
    // Three pieces on loop anchor 8 (red 8, green 47, yellow 34); the red one leaves.
    PinView& leaver = pin(PinColor::RED, 0);
    PinView& g = pin(PinColor::GREEN, 0);
    PinView& y = pin(PinColor::YELLOW, 0);
    putAt(leaver, 8);
    putAt(g, 47);
    putAt(y, 34);
    b.combinePinSit({&leaver, &g, &y});
    b.pinClickEvent(move(leaver.id, 1, 0));
    watch(leaver, 0.4);
    const Vec3 centre = b.pathSquares[8]->transform().localPosition;
    // Blue turns the board three quarters: the spread runs along the board's y axis.
    EXPECT_FLOAT_EQ(g.transform().localPosition.y - centre.y, 17.5f);
    EXPECT_FLOAT_EQ(y.transform().localPosition.y - centre.y, -17.5f);
    EXPECT_FLOAT_EQ(g.transform().localScale.x, 0.7f);

    // Then the green one leaves too: yellow is alone, back in the centre at full size.
    b.pinClickEvent(move(g.id, 1, 0));
    watch(g, 0.4);
    EXPECT_FLOAT_EQ(y.transform().localPosition.y, centre.y);
    EXPECT_FLOAT_EQ(y.transform().localScale.x, 1.0f);
}

TEST_F(BoardMovementTest, OnlineARefusedMoveMovesNothingAndKeepsTheRings) {
    auto& b = loadBoard();
    numberPieces();
    b.onlinePlayer = true;
    PinView& p = pin(PinColor::RED, 0);
    putAt(p, 4);
    p.rotatePinBottomImage->gameObject().setActive(true);
    auto refused = move(p.id, 2, 0);
    refused.PutInt("status", 0);
    b.pinClickEvent(refused);
    watch(p, 0.5);
    EXPECT_EQ(p.currentPositon, 4);
    EXPECT_TRUE(p.rotatePinBottomImage->gameObject().activeSelf());

    auto accepted = move(p.id, 2, 0);
    accepted.PutInt("status", 1);
    b.pinClickEvent(accepted);
    watch(p, 0.5);
    EXPECT_EQ(p.currentPositon, 6);
    EXPECT_FALSE(p.rotatePinBottomImage->gameObject().activeSelf());
}

TEST_F(BoardMovementTest, OfflineTheEngineHearsTheArrivalAndTheCapturedPieceReachingTheYard) {
    auto& b = loadBoard();
    numberPieces();
    std::vector<std::string> heard;
    b.onMoveEnded = [&](PinView& p, const ludo::net::PvObject&) {
        heard.push_back("moved " + std::to_string(p.id) + " to " + std::to_string(p.currentPositon));
    };
    b.onCaptureEnded = [&](PinView& p) {
        heard.push_back("captured " + std::to_string(p.id) + " at " + std::to_string(p.currentPositon));
    };
    PinView& victim = pin(PinColor::YELLOW, 0);
    PinView& mover = pin(PinColor::RED, 0);
    putAt(victim, 2); // yellow 2 is anchor 28, red's 28
    putAt(mover, 27);
    b.canPinClick = true;
    b.pinClickEvent(move(mover.id, 1, victim.id));
    EXPECT_FALSE(b.canPinClick);
    watch(mover, 1.0);
    EXPECT_EQ(heard, (std::vector<std::string>{"moved " + std::to_string(mover.id) + " to 28",
                                               "captured " + std::to_string(victim.id) + " at -1"}));
}

} // namespace
