/*
 * Tells a returning player what was rolled and moved for them. A seat refresh goes to
 * onSeatRefresh(), which writes the text from describe(), brings the notice to the front and
 * starts a countdown that hides it. The close button hides it sooner, once bindClose() has been
 * called with closeButton set.
 */
#include "match/AwayMovesNotice.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "net/PvArray.hpp"
#include "net/PvObject.hpp"
#include "offline/rules/Board.hpp"

namespace ludo::match {

AwayMovesNotice* AwayMovesNotice::instance = nullptr;

AwayMovesNotice::AwayMovesNotice() {
    instance = this;
}

AwayMovesNotice::~AwayMovesNotice() {
    if (instance == this) instance = nullptr;
}

void AwayMovesNotice::bindClose() {
    if (closeButton) close_ = closeButton->onClick.add([this] { hide(); });
}

std::string AwayMovesNotice::describe(const net::PvObject& away) {
    const int rolls = away.GetInt("ROLLS");
    const net::PvArray moves = away.GetPvArray("MOVES");
    std::string text = "While you were away the computer played for you: " + std::to_string(rolls) +
                       (rolls == 1 ? " roll, " : " rolls, ") + std::to_string(moves.size()) +
                       (moves.size() == 1 ? " move." : " moves.");
    // The last few moves, enough to find one's pieces again.
    constexpr std::size_t kListed = 4;
    // With 6 moves the list starts at index 2 and shows the last 4. The test comes before the
    // subtraction because the sizes are unsigned.
    const std::size_t first = moves.size() > kListed ? moves.size() - kListed : 0;
    for (std::size_t i = first; i < moves.size(); ++i) {
        const net::PvObject m = moves.GetPvObject(i);
        // Counted from 0 on the wire and from 1 in the text: 7 reads "square 8".
        const int to = m.GetInt("TO");
        text += "\nRolled " + std::to_string(m.GetInt("DICE")) + ": piece " +
                std::to_string(rules::slotOfPin(m.GetInt("PIN_ID")) + 1) + " to " +
                (to >= rules::kHome ? std::string("home") : "square " + std::to_string(to + 1)) +
                (m.GetInt("BYTE_PIN") != 0 ? ", captured a piece" : "");
    }
    return text;
}

void AwayMovesNotice::onSeatRefresh(const net::PvObject& param) {
    if (!param.ContainsKey("AWAY_MOVES")) return;
    if (message) message->text = describe(param.GetPvObject("AWAY_MOVES"));
    gameObject().setActive(true);
    gameObject().setAsLastSibling();
    // A second refresh gets its full time on screen; the older countdown would hide it early.
    if (hide_) stopRoutine(hide_);
    hide_ = startRoutine(hideLater());
}

engine::Routine AwayMovesNotice::hideLater() {
    co_await engine::waitRealtime(kShownSeconds);
    gameObject().setActive(false);
}

void AwayMovesNotice::hide() {
    gameObject().setActive(false);
}

} // namespace ludo::match
