/*
 * Passes a press on the piece's button to the board, and drops it without a board.
 */
#include "match/PinView.hpp"

#include "engine/ui/Button.hpp"
#include "match/BoardView.hpp"

namespace ludo::match {

void PinView::awake() {
    if (button)
        click_ = button->onClick.add([this] {
            if (BoardView::instance) BoardView::instance->pinClick(*this);
        });
}

} // namespace ludo::match
