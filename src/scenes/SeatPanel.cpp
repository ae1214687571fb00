/*
 * Fills each of the board's four seat places with a PlayerView and the children that view drives.
 * Raw pointers to the children go into the view, and the view itself into the board, so later code
 * switches parts on and off without looking them up. Parts for passing states, such as the halo,
 * the roll, the hints and the bubble, start inactive. Positions mirror between the seats above the
 * board and those below it, so that the hints, gift and bubble lie on the board's side.
 */
#include "scenes/SeatPanel.hpp"

#include <array>
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "match/BoardView.hpp"
#include "match/PlayerView.hpp"
#include "scenes/MatchControls.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::Button;
using engine::Color;
using engine::GameObject;
using namespace kit;
using match::BoardView;
using match::PlayerView;

// Call this once per board: a second call would add another PlayerView and another set of children
// to the same places, and the board would then point at the second set.
void buildSeats(BoardView& board) {
    const std::array<const char*, 6> faces{"Dice/1", "Dice/2", "Dice/3", "Dice/4", "Dice/5", "Dice/6"};
    for (int i = 0; i < 4; ++i) {
        // Each seat's place must be set before this runs, because it is dereferenced without a
        // check.
        GameObject& place = *board.playerViews[static_cast<std::size_t>(i)].place;
        auto& seat = place.addComponent<PlayerView>();
        board.playerViews[static_cast<std::size_t>(i)].view = &seat;
        // Seats 1 and 2 sit above the board: their bubbles open upwards, the others' downwards.
        const bool top = i == 1 || i == 2;

        // Track and countdown ring share a centre and a side of 196, so the ring fills exactly
        // over the track. The 140-unit picture leaves a rim of (196 - 140) / 2 = 28 units visible
        // around it.
        decor(child(place, "RingTrack", -150, 0, 196, 196), "Ui/ring-track");
        // The halo of the seat whose turn it is; the set-up puts it under the colour box.
        GameObject& glow = child(place, "turnGlow", -150, 0, 300, 300);
        decor(glow, "Pins/glow", kGold);
        glow.setActive(false);
        seat.turnGlow = &glow;
        GameObject& ring = child(place, "timeFinishImage", -150, 0, 196, 196);
        seat.timeFinishImage = &decor(ring, "Ui/ring");
        // The ring stays active and is hidden by its fill amount of 0 alone; an amount of 0.25
        // would show a quarter turn starting at the top.
        seat.timeFinishImage->fillMethod = engine::FillMethod::Radial360;
        seat.timeFinishImage->fillOrigin = engine::FillOrigin::Top;
        seat.timeFinishImage->setFillAmount(0);
        seat.PlayerImage = &decor(child(place, "PlayerImage", -150, 0, 140, 140), "Avtar/default-user");
        // A radius of 70 is half the side of 140, which turns the square picture into a circle.
        seat.PlayerImage->setCornerRadii(70, 70, 70, 70);
        GameObject& local = child(place, "localPlayerImage", -150, 0, 140, 140);
        seat.localPlayerImage = &decor(local, "Players/red");
        local.setActive(false);
        GameObject& searching = child(place, "searchingImages", -150, 0, 110, 110);
        decor(searching, "Ui/searching");
        searching.setActive(false);
        seat.searchingImages = &searching;
        GameObject& veil = child(place, "idleShade", -150, 0, 200, 200);
        seat.idleShade = &decor(veil, "", Color{0, 0, 0, BoardView::idleShadeAlpha});
        veil.setActive(false);
        // Under the picture on every seat: above the top seats sits the top bar.
        seat.playerName = &text(child(place, "playerName", -150, -126, 300, 48), "", 36);
        seat.playerName->fontStyle = engine::FontStyle::Bold;

        GameObject& dice = child(place, "diseSpriteHolderr", 45, 0, 150, 150);
        // This image keeps taps on, because it is the hit area of the dice button; the face and
        // the roll animation inside it are decor and let taps through.
        image(dice, "Ui/panel-light", {.color = Color::rgba8(255, 255, 255, 40)});
        seat.diseSpriteHolderr = &dice.addComponent<Button>();
        // Only the user's own dice takes taps.
        seat.diseSpriteHolderr->setInteractable(false);
        GameObject& face = child(dice, "numbreDiceHolder", 0, 0, 120, 120);
        seat.numbreDiceHolder = &decor(face, "Dice/1");
        face.setActive(false);
        GameObject& rolling = child(dice, "rollingDiceAnim", 0, 0, 120, 120);
        decor(rolling, "Dice/roll");
        rolling.setActive(false);
        seat.rollingDiceAnim = &rolling;
        // Slot f holds face f + 1, so a roll of 6 is found in slot 5.
        for (std::size_t f = 0; f < faces.size(); ++f)
            seat.numberDiceImages[f] = engine::Resources::instance().sprite(faces[f]);
        seat.readyDiceImage = engine::Resources::instance().sprite("Dice/ready");
        // Between the dice and the board: the pointer at a dice that waits for a tap, and, once the
        // tap is taken, the note that a roll moves nothing.
        const float towardsBoard = top ? -128.0f : 128.0f;
        // With y growing upwards, a top seat's hint is centred at -128 and spans -160 to -96,
        // which is 21 units clear of the dice's lower edge at -75. The no-move note below uses the
        // same spot.
        GameObject& hint = child(place, "tapHint", 45, towardsBoard, 64, 64);
        // The half turn on top seats keeps the pointer aimed at the dice, which there lies above
        // the hint rather than below it.
        decor(hint, "Ui/pointer").gameObject().transform().localRotation = top ? 180.0f : 0.0f;
        hint.setActive(false);
        seat.tapHint = &hint;
        GameObject& team = child(place, "teamMark", 60, -126, 200, 48);
        seat.teamMark = &text(team, "", 36, {.color = kGold, .bold = true});
        team.setActive(false);
        GameObject& noMove = child(place, "noMove", 45, towardsBoard, 250, 66);
        image(noMove, "Ui/panel-light", {.color = Color::rgba8(27, 36, 64, 235), .taps = false});
        text(child(noMove, "Text", 0, 0, 240, 60), "No move", 38, {.bold = true});
        noMove.setActive(false);
        seat.noMovePanel = &noMove;

        // The dots stand at y = 55, 0 and -55, so index 0 is the uppermost.
        for (int k = 0; k < 3; ++k)
            seat.skipTrunImage.push_back(
                &decor(child(place, "skipTrunImage" + std::to_string(k), 160, 55 - 55.0f * k, 42, 42),
                       "Ui/dot", Color::rgba8(48, 118, 12)));

        seat.gift =
            &iconButton(place, "gift", "Icons/chat", 222, top ? -80 : 80, 72, Color::rgba8(255, 198, 26));

        // The bubble is centred 150 units below a top seat and 150 above a lower one, towards the
        // board in both cases.
        GameObject& bubble =
            child(place, "chatTextShowImage", top ? 100.0f : 40.0f, top ? -150 : 150, 300, 140);
        decor(bubble, "Ui/bubble");
        seat.chatText = &text(child(bubble, "chatText", 0, 10, 280, 100), "", 36, {.color = kInk});
        bubble.setActive(false);
        seat.chatTextShowImage = &bubble;

        GameObject& emoji = child(place, "emojiImage", 0, 0, 120, 120);
        seat.emojiImage = &decor(emoji, "");
        emoji.setActive(false);

        // Both holders are fully transparent as well as inactive, so activating one does not make
        // its own picture visible until its colour changes too. The mark and label under
        // RunImageHolder have colours of their own.
        GameObject& holder = child(place, "winnerImageHolder", 0, 0, 200, 200);
        seat.winnerImageHolder = &decor(holder, "", Color{0, 0, 0, 0});
        holder.setActive(false);
        GameObject& left = child(place, "RunImageHolder", 0, 0, 200, 200);
        seat.RunImageHolder = &decor(left, "", Color{0, 0, 0, 0});
        decor(child(left, "Mark", 0, 0, 170, 170), "Ui/left");
        text(child(left, "Label", 0, -110, 200, 50), "Left", 36).fontStyle = engine::FontStyle::Bold;
        left.setActive(false);
    }
    // This has to follow the loop, since seat 0's dice button is created there; the board's
    // pointer is a second reference to that same button.
    board.diseSpriteHolder = board.playerViews[0].view->diseSpriteHolderr;
}

} // namespace ludo::scenes
