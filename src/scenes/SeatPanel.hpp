// The four seats as scene content: picture with its turn ring, dice, skipped-turn dots, gift button,
// chat bubble and place marks, bound to PlayerView on the board's seat places.
#pragma once

namespace ludo::match {
class BoardView;
}

namespace ludo::scenes {

/// Seats on the board's four seat places (their views handed to the board).
void buildSeats(match::BoardView& board);

} // namespace ludo::scenes
