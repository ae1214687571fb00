/*
 * Builds the match's content over the board and connects it to the BoardView. The top bar, the
 * waiting displays and the place marks are made here and stored in the board by pointer; the
 * larger panels come from their own builders on the same canvas. The board's offlineBoard flag
 * decides which of those panels exist, so it has to be set before the call.
 */
#include "scenes/MatchPrefabs.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "match/BoardView.hpp"
#include "scenes/AwayMovesNoticePanel.hpp"
#include "scenes/BoardExitPanel.hpp"
#include "scenes/ChatPanel.hpp"
#include "scenes/DiceProofPanel.hpp"
#include "scenes/DisconnectPanel.hpp"
#include "scenes/MatchControls.hpp"
#include "scenes/PlayerNotFoundPanel.hpp"
#include "scenes/ResultPanels.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::GameObject;
using match::BoardView;
using namespace kit;

// The order of the calls is the order of the canvas's children, and later children are drawn over
// earlier ones. The panels therefore come after the top bar and the waiting displays, and the
// disconnect overlay comes last of all.
void buildMatchPanels(GameObject& canvas, BoardView& board) {
    // Top bar: leave, table picture, information, settings.
    GameObject& bar = child(canvas, "TopBar", 0, 880, 1080, 140);
    board.backButton = &iconButton(bar, "backButton", "Icons/back", -460, 0, 110, kRed);
    board.GameImage = &decor(child(bar, "GameImage", 0, 0, 120, 120), "Ui/logo-mark");
    board.infoButton = &iconButton(bar, "infoButton", "Icons/info", 340, 0, 110);
    board.settingButton = &iconButton(bar, "settingButton", "Icons/settings", 460, 0, 110);

    // Waiting displays over the board's centre.
    GameObject& wait = child(canvas, "waitForPlayerAndInitialiseMessage", 0, 0, 920, 200);
    decor(wait, "Ui/panel");
    // Starts empty: the board writes the message through this pointer when it shows the box.
    board.waitForPlayerAndInitialiseText = &text(child(wait, "Text", 0, 0, 860, 160), "", 50);
    wait.setActive(false);
    board.waitForPlayerAndInitialiseMessage = &wait;
    GameObject& timer = child(canvas, "gameWatingtimerImage", 0, 0, 300, 300);
    board.gameWatingtimerImage = &decor(timer, "Ui/button-round", kNavy);
    board.gameWatingTimer = &text(child(timer, "gameWatingTimer", 0, 0, 260, 200), "", 140, {.color = kGold});
    board.gameWatingTimer->fontStyle = engine::FontStyle::Bold;
    timer.setActive(false);

    // A holder without size at the canvas's centre. It only groups the two marks, whose positions
    // are therefore measured from that centre.
    GameObject& marks = child(canvas, "WinnerMarks", 0, 0, 0, 0);
    GameObject& first = child(marks, "winner1Image", 0, 0, 170, 170);
    board.winner1Image = &decor(first, "Ui/place-1");
    first.setActive(false);
    GameObject& second = child(marks, "winner2Image", 0, 0, 170, 170);
    board.winner2Image = &decor(second, "Ui/place-2");
    second.setActive(false);

    buildChatPanel(canvas);
    buildBoardExitPanel(canvas, board);
    // The view references returned by the two result builders are not kept here, so nothing in the
    // board is set by these calls.
    buildCongratulationPanel(canvas);
    buildLosePanel(canvas);
    buildDiceProofPanel(canvas);
    // Offline boards have no away-moves notice either, so code that runs on both kinds of board
    // must not count on finding it.
    if (!board.offlineBoard) buildAwayMovesNotice(canvas);
    buildRequirePlayerNotFoundView(canvas);
    // Only a table can be lost or resumed: the offline boards carry no disconnect overlay.
    if (!board.offlineBoard) buildDisconnectPanel(canvas);
}

} // namespace ludo::scenes
