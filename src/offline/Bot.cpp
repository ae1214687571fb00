#include "offline/Bot.hpp"

#include "match/BoardView.hpp"
#include "match/PlayerView.hpp"
#include "net/PvObject.hpp"
#include "offline/LocalBoardView.hpp"
#include "offline/rules/Board.hpp"
#include "offline/rules/Bot.hpp"

namespace ludo::offline {

void Bot::diceClick(std::int32_t seat) {
    playerNum = seat;
    match::BoardView* board = match::BoardView::instance;
    match::PlayerView* view = board ? board->seatView(seat) : nullptr;
    if (!view) return;
    // An empty turn message allows the roll; the dice then rolls as for a tap.
    view->diceTurnEvent(net::PvObject());
    view->OnDiceClick();
}

void Bot::pinClick() {
    const auto& state = engine_.state();
    const auto choice = rules::Bot::choosePin(state, state.numberGot);
    if (!choice) return;
    match::BoardView* board = match::BoardView::instance;
    match::PlayerView* mover = board ? board->seatView(state.numberOfPlayer) : nullptr;
    if (!mover) return;
    // The mover's seat piece in the same slot.
    const auto slot = static_cast<std::size_t>(rules::slotOfPin(*choice));
    if (slot >= mover->pinViewList.size() || !mover->pinViewList[slot]) return;
    engine_.pinClickRequestByLocalPlayer(*mover->pinViewList[slot]);
}

} // namespace ludo::offline
