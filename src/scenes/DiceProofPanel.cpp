/*
 * Builds the dice check in two steps that must run in order. First addDiceProofMark puts a hidden
 * mark into a result pop-up; later buildDiceProofPanel builds the panel and searches the canvas
 * for those marks by path. A mark added after the panel is built is never registered by this code.
 * The panel's status, commitment, seed and seat texts start empty and are reached through
 * DiceProofView.
 */
#include "scenes/DiceProofPanel.hpp"

#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "match/DiceProofView.hpp"
#include "scenes/MatchControls.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::GameObject;
using engine::TextAnchor;
using namespace kit;

// The object name, the image, the button and the "Label" child are all looked up again by
// buildDiceProofPanel, so renaming or removing one here breaks that binding.
void addDiceProofMark(GameObject& resultPopUp) {
    // Top right of the pop-up, clear of the art and the rows; a finger-sized target.
    GameObject& mark = child(resultPopUp, "DiceProofMark", 322, 550, 270, 150);
    image(mark, "Ui/button-green");
    mark.addComponent<engine::Button>();
    text(child(mark, "Label", 0, 4, 262, 120), "Dice verified", 36, {.bold = true});
    mark.setActive(false);
}

match::DiceProofView& buildDiceProofPanel(GameObject& canvas) {
    GameObject& root = child(canvas, "DiceProofPanel", 0, 0, 1080, 1920);
    shade(root, 0.75f);
    auto& view = root.addComponent<match::DiceProofView>();
    GameObject& panel = child(root, "popUp", 0, 0, 1020, 1840);
    decor(panel, "Ui/panel");
    text(child(panel, "Title", 0, 840, 900, 90), "Dice check", 56, {.bold = true});
    view.statusText = &text(child(panel, "Status", 0, 740, 940, 110), "", 38, {.bold = true});

    const TextOptions label{.alignment = TextAnchor::MiddleLeft, .color = kGold, .bold = true};
    const TextOptions value{.alignment = TextAnchor::MiddleLeft};
    text(child(panel, "CommitmentLabel", 0, 655, 940, 50), "Commitment (SHA-256 of the seed)", 36, label);
    view.commitmentText = &text(child(panel, "Commitment", 0, 565, 940, 110), "", 36, value);
    text(child(panel, "SeedLabel", 0, 475, 940, 50), "Seed", 36, label);
    view.seedText = &text(child(panel, "Seed", 0, 385, 940, 110), "", 36, value);

    // The four seats are centred at 195, -70, -335 and -600. The last block ends at -730 and the
    // close button begins at -735, so there is no room for taller blocks.
    float y = 195;
    // Room for the name, the counts and four lines of faces (a long four-player match) per seat.
    for (int i = 0; i < 4; ++i, y -= 265) {
        auto& t = text(child(panel, "Seat" + std::to_string(i), 0, y, 940, 260), "", 36,
                       {.alignment = TextAnchor::UpperLeft});
        // Seat blocks start inactive, so a match with fewer than four players need not show empty
        // ones.
        t.gameObject().setActive(false);
        view.seatTexts.push_back(&t);
    }
    view.closeButton =
        &labelButton(panel, "CloseButton", "Ui/button-green", "Close", 0, -810, 460, 150, matchButton());
    view.bindClose();

    for (const char* screen : {"CongratulationView", "LoseView"}) {
        GameObject* mark = canvas.find(std::string(screen) + "/popUp/DiceProofMark");
        // A canvas may lack either result screen or its mark; that screen is skipped and the other
        // is still bound.
        if (!mark) continue;
        match::DiceProofView::Mark m;
        m.root = mark;
        m.badge = mark->getComponent<engine::Image>();
        m.button = mark->getComponent<engine::Button>();
        // A mark without this child is still registered, with its label left as Mark initialises
        // it.
        if (GameObject* l = mark->find("Label")) m.label = l->getComponent<engine::Text>();
        view.addMark(m);
    }
    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
