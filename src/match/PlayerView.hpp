// PlayerView: one seat around the board: name, avatar, colour box, dice with its rolling animation,
// turn ring, missed-turn marks, place and left marks, chat bubble and emoji, gift button, searching
// animation and the seat's four pieces. The board fills and drives the seats; a seat owns only its
// dice display, the roll-stop routine and, for offline play, its dice bag.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Routine.hpp"
#include "engine/resources/Sprite.hpp"
#include "match/PinView.hpp"
#include "net/PvObject.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace ludo::engine

namespace ludo::match {

class PlayerView : public engine::Component {
public:
    using PinColor = PinView::PinColor;
    using PvObject = net::PvObject;

    static constexpr double rollStopSeconds = 0.5;

    PlayerView() = default;

    // --- scene references and state, in their declared order -------------------------------------
    std::string userName; ///< empty when nobody sits here
    engine::Button* gift = nullptr;
    engine::GameObject* chatTextShowImage = nullptr;
    engine::Text* chatText = nullptr;
    engine::Image* emojiImage = nullptr;
    engine::Text* playerName = nullptr;
    engine::Image* PlayerImage = nullptr;
    engine::Image* timeFinishImage = nullptr; ///< the turn ring (filled)
    engine::Image* colorBox = nullptr;        ///< handed over by the board set-up
    engine::Image* numbreDiceHolder = nullptr;
    engine::Image* localPlayerImage = nullptr;
    engine::Button* diseSpriteHolderr = nullptr;
    std::array<engine::SpritePtr, 6> numberDiceImages{}; ///< faces 1-6, index = face - 1
    engine::Image* winnerImageHolder = nullptr;
    engine::Image* RunImageHolder = nullptr;
    std::vector<engine::Image*> skipTrunImage;
    std::vector<PinView*> pinViewList;
    PinColor diceColor = PinColor::RED;
    std::int32_t numberGot = 0;
    engine::GameObject* rollingDiceAnim = nullptr;
    engine::GameObject* searchingImages = nullptr;
    bool canDiceRoll = false;
    bool diceTrunForSkip = false;
    std::int32_t noOfSkip = 0;
    // Dice bag for offline play.
    std::vector<std::int32_t> numbers;
    std::int32_t continueNum = 0;
    std::int32_t sequence = 0;
    std::int32_t numforsix = 0;

    // Turn look, beside what the turn flow drives: a halo that pulses behind the colour box of the
    // seat whose turn it is, and on the user's own dice a pulse and a pointer while it waits for a tap.
    engine::GameObject* turnGlow = nullptr;
    /// A dark veil over the box and picture of a seat that waits while another has the turn.
    engine::Image* idleShade = nullptr;
    engine::GameObject* tapHint = nullptr;
    /// Team play: which pair the seat belongs to ("Team A" or "Team B", in the pair's colour).
    engine::Text* teamMark = nullptr;
    /// "No move", shown a moment when a roll leaves nothing to move.
    engine::GameObject* noMovePanel = nullptr;
    /// The dice before a roll: no number, so no stale face from the last turn.
    engine::SpritePtr readyDiceImage;

    static constexpr double pulseSeconds = 0.8;   ///< one swell of the halo and of the inviting dice
    static constexpr double tumbleSeconds = 0.06; ///< between faces of the tumbling dice
    static constexpr double noMoveSeconds = 1.0;

    /// Offline: the engine's roll, handed the seat once the tap has been taken.
    std::function<void(PlayerView&)> onOfflineRoll;
    /// Offline: the engine's decision after a roll, once the face is shown.
    std::function<void(PlayerView&)> onOfflineRollShown;

    // --- operations ------------------------------------------------------------------------------
    void diceTurnEvent(const PvObject& param);
    /// The dice button.
    void OnDiceClick();
    void pinTurnEvent(const PvObject& param);
    /// Offline team play: shows `face` as if rolled.
    void pinTurnForTeamUP(std::int32_t face);
    /// Starts one roll-stop routine (several may run at once).
    void stopDiceRoll();
    /// The gift button: the chat panel addressed to this seat.
    void giftClick();
    /// The first piece of the whole board with that id, whatever its colour.
    PinView* findPinViewByPinId(std::int32_t id) const;
    /// The next value of the dice bag.
    std::int32_t diceNumber();
    /// Refills the dice bag (six to one, twice each).
    void fillDiceBag();

    /// Every missed-turn mark back to the available colour.
    void resetSkipMarks();
    /// The first `count` missed-turn marks in the missed colour (the others as they are).
    void markSkips(std::int32_t count);
    /// This seat's turn look: the halo on or off, and (`invite`) the dice's pulse and pointer. Turning
    /// it on puts the ready face on the dice.
    void showTurn(bool on, bool invite);
    /// Shows "No move" for `noMoveSeconds`.
    void showNoMove();
    /// Shows the rolling dice, tumbling through faces until the roll stops.
    void showRolling();

    /// Makes the dice randomness repeatable (tests).
    void seedDice(std::uint32_t seed) { random_.seed(seed); }

protected:
    void awake() override;
    void onDestroy() override;

private:
    engine::Routine rollStop(std::int32_t face);
    engine::Routine turnPulse(bool invite);
    engine::Routine tumble();
    engine::Routine hideNoMove();
    void stopPulse();
    void wireButtons();

    engine::Subscription diceTurn_;
    engine::Subscription diceClick_;
    engine::Subscription giftClick_;
    std::mt19937 random_{std::random_device{}()};
    std::mt19937 tumbleRandom_{std::random_device{}()};
    engine::RoutineHandle pulse_;
    engine::RoutineHandle tumble_;
    engine::RoutineHandle noMove_;
};

} // namespace ludo::match
