// The offline board's own pieces of behaviour: a captured piece lands in its yard from every square
// (the offline records count on the board's copy of the positions), and the engine's timings.

#include <string>
#include <vector>

#include "BoardFixture.hpp"
#include "engine/Engine.hpp"

namespace ludo::testsupport {
namespace {

class OfflineBoardTest : public BoardFixture {};

TEST_F(OfflineBoardTest, ACapturedPieceEndsInItsYardFromEverySquare) {
    loadBoard("RedPinToggle", "4playerToggle");
    numberPieces();
    std::vector<int> shortOfTheYard;
    for (PinColor c : {PinColor::RED, PinColor::GREEN}) {
        for (int from = 1; from <= 50; ++from) {
            auto& p = pin(c, 0);
            putAt(p, from);
            board().ReverseMoveMent(p, board().pathOf(c));
            engine_->advance(from * match::BoardView::backStepSeconds + 0.5);
            if (p.currentPositon != -1) shortOfTheYard.push_back(from);
        }
    }
    EXPECT_EQ(shortOfTheYard, std::vector<int>{});
}

} // namespace
} // namespace ludo::testsupport
