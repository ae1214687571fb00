/*
 * Builds the two end-of-game screens from one shared layout. A template makes the shade, the
 * pop-up, the heading, four hidden rows and the Lobby button for either view type, and fills the
 * view's lists row by row. The winner's builder then looks up some of those parts by name and adds
 * a second button and two decorations; the other screen uses the layout as it is.
 */
#include "scenes/ResultPanels.hpp"

#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "match/CongratulationView.hpp"
#include "match/LoseView.hpp"
#include "scenes/DiceProofPanel.hpp"
#include "scenes/MatchControls.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::Button;
using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using namespace kit;
using engine::Image;
using engine::Text;

namespace {

/// One result row: picture, name and result text.
void resultRow(GameObject& panel, int i, float y, std::vector<GameObject*>& rows, std::vector<Image*>& images,
               std::vector<Text*>& names, std::vector<Text*>& chips, std::vector<Text*>& seatNames) {
    GameObject& row = child(panel, "Row" + std::to_string(i), 0, y, 860, 150);
    decor(row, "Ui/panel-light", Color::rgba8(255, 255, 255, 235));
    // The lists grow in step, one entry each per call, so entry i of every list belongs to "Row"
    // i. This holds only if the lists start empty and the rows are built in order from 0.
    images.push_back(&decor(child(row, "playersImage", -330, 0, 120, 120), "Avtar/default-user"));
    names.push_back(&text(child(row, "playersName", -40, 0, 420, 80), "", 44,
                          {.alignment = TextAnchor::MiddleLeft, .color = kInk}));
    chips.push_back(&text(child(row, "playersChips", 300, 0, 220, 80), "", 46,
                          {.alignment = TextAnchor::MiddleRight, .color = kGreen}));
    chips.back()->fontStyle = engine::FontStyle::Bold;
    // Offline the name text holds the place number; the seat's name stands beside it.
    seatNames.push_back(&text(child(row, "seatName", -20, 0, 340, 80), "", 44,
                              {.alignment = TextAnchor::MiddleLeft, .color = kInk, .bold = true}));
    // Rows start hidden, so a game with fewer than four players leaves no empty rows as long as
    // only the needed ones are switched on.
    row.setActive(false);
    rows.push_back(&row);
}

// View can be any component type that has the four row lists and a backButton under the names used
// below. The seat names go to a separate list from the caller, so View needs no member for them.
template <class View>
View& resultScreen(GameObject& canvas, const char* name, const char* title, const char* art,
                   std::vector<Text*>& seatNames) {
    GameObject& root = child(canvas, name, 0, 0, 1080, 1920);
    shade(root, 0.7f);
    auto& view = root.addComponent<View>();
    GameObject& panel = child(root, "popUp", 0, 0, 980, 1340);
    decor(panel, "Ui/panel");
    decor(child(panel, "Art", 0, 560, 200, 200), art);
    // One line that shrinks for a long heading (two typed names and "win!").
    Text& heading = text(child(panel, "Title", 0, 410, 900, 100), title, 64, {.bold = true});
    heading.horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    heading.bestFit = true;
    // The upper limit equals the normal size, so fitting can only shrink the heading, down to 40
    // at the least.
    heading.bestFitMaxSize = 64;
    heading.bestFitMinSize = 40;
    float y = 240;
    // The rows lie at 240, 70, -100 and -270; with a height of 150 each step of 170 leaves 20
    // between them.
    for (int i = 0; i < 4; ++i, y -= 170)
        resultRow(panel, i, y, view.noOfPlayersWinPanel, view.playersImage, view.playersName,
                  view.playersChips, seatNames);
    view.backButton =
        &labelButton(panel, "BackButton", "Ui/button-green", "Lobby", 0, -540, 460, 130, matchButton());
    addDiceProofMark(panel);
    root.setActive(false);
    return view;
}

} // namespace

// Completes the shared layout for the winner. Extra parts go into the same pop-up, so their
// positions are measured from its centre like those of the rows.
match::CongratulationView& buildCongratulationPanel(GameObject& canvas) {
    std::vector<Text*> seatNames;
    auto& win = resultScreen<match::CongratulationView>(canvas, "CongratulationView", "Congratulations!",
                                                        "Ui/trophy", seatNames);
    win.playersSeatName = seatNames;
    // These lookups depend on the names "popUp", "Title" and "Art" given in resultScreen; a name
    // changed there must be changed here too.
    GameObject& popUp = *win.gameObject().find("popUp");
    win.titleText = popUp.find("Title")->getComponent<Text>();
    win.art = popUp.find("Art")->getComponent<Image>();
    win.playAgainButton = &labelButton(popUp, "PlayAgainButton", "Ui/button-blue", "Play again", 225, -540,
                                       400, 130, matchButton());
    // Hidden at first because the centred Lobby button reaches to x = 230 and this one begins at
    // 25: they fit side by side only when Lobby is moved to the left.
    win.playAgainButton->gameObject().setActive(false);
    GameObject& rays = child(popUp, "particle1", 0, 560, 420, 420);
    decor(rays, "Ui/rays", Color::rgba8(255, 200, 61, 160));
    // Made last but wanted behind: as first sibling the rays are drawn before the art, which has
    // the same centre at y = 560 and covers their middle.
    rays.setAsFirstSibling();
    rays.setActive(false);
    GameObject& sparkles = child(popUp, "particle2", 0, 0, 980, 1340);
    // Spreads the sparkles from x = -420 to 420 while the height cycles through 620, 580 and 540.
    // For i = 4 that gives x = 252 and y = 580.
    for (int i = 0; i < 6; ++i)
        decor(child(sparkles, "Sparkle" + std::to_string(i), -420.0f + 168.0f * i, 620.0f - 40.0f * (i % 3),
                    48, 48),
              "Ui/sparkle", kGold);
    sparkles.setActive(false);
    win.particle1 = &rays;
    win.particle2 = &sparkles;
    return win;
}

match::LoseView& buildLosePanel(GameObject& canvas) {
    std::vector<Text*> seatNames;
    // The shared builder needs a list for the seat names; here it is dropped on return, while the
    // texts themselves remain in the rows.
    return resultScreen<match::LoseView>(canvas, "LoseView", "Better luck next time", "Ui/coins", seatNames);
}

} // namespace ludo::scenes
