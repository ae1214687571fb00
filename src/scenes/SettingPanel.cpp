/*
 * Builds the settings dialog as a column of header, switches and buttons, and stores pointers to
 * its controls in SettingView; no click is bound here. A layout group stacks the rows in the order
 * they are created, so the order of the calls is the order on screen and the rows' own positions
 * of 0, 0 do not matter. The dialog starts hidden twice over, with an inactive root and a pop-up
 * scaled to zero, and both must change before it is seen.
 */
#include "scenes/SettingPanel.hpp"

#include "engine/ui/ContentSizeFitter.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/ui/VerticalLayoutGroup.hpp"
#include "scenes/SceneKit.hpp"
#include "ui/SettingView.hpp"

namespace ludo::scenes {

using engine::Button;
using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Toggle;
using namespace kit;

namespace {

constexpr float kPanelWidth = 980;
// Fits inside the pop-up's side padding: 980 - 40 - 40 = 900, which leaves 20 units to spare on
// each side of a row.
constexpr float kRowWidth = 860;

/// One switch row: glyph, name, and the on/off switch at the right (its knob is the check mark).
Toggle& switchRow(GameObject& list, const char* row, const char* name, const char* icon, const char* label,
                  bool on) {
    GameObject& o = child(list, row, 0, 0, kRowWidth, 120);
    decor(o, "", Color{0, 0, 0, 0.28f}).setCornerRadii(28, 28, 28, 28);
    decor(child(o, "Icon", -370, 0, 76, 76), icon, kGold);
    // The label spans x = -310 to 170, between the glyph ending at -332 and the switch starting at
    // 225.
    text(child(o, "Label", -70, 2, 480, 90), label, 46, {.alignment = TextAnchor::MiddleLeft, .bold = true});
    GameObject& s = child(o, name, 310, 0, 170, 102);
    // The off picture is always there and takes the taps; the on picture has the same size and
    // covers it while the toggle is on.
    image(s, "Ui/switch-off");
    auto& toggle = s.addComponent<Toggle>();
    toggle.setGraphic(&decor(child(s, "Checkmark", 0, 0, 170, 102), "Ui/switch-on"));
    // Sets the starting state without raising the toggle's change event, so building the panel
    // does not count as the player flipping a switch.
    toggle.setIsOnWithoutNotify(on);
    return toggle;
}

/// One entry of the list: a wide button with its glyph.
Button& entry(GameObject& list, const char* name, const char* sprite, const char* icon, const char* label) {
    return labelButton(list, name, sprite, label, 0, 0, kRowWidth, 112, {.icon = icon, .fontSize = 44});
}

} // namespace

ui::SettingView& buildSettingPanel(GameObject& canvas, SettingPanelPlace where) {
    GameObject& root = canvas.createChild("SettingView");
    auto& background = shade(root, 0.0f);
    auto& view = root.addComponent<ui::SettingView>();
    view.background = &background;

    // The panel grows with its rows, so the entries a build leaves out leave no gap.
    GameObject& popUp = child(root, "popUp", 0, 0, kPanelWidth, 1400);
    image(popUp, "Ui/panel");
    auto& column = popUp.addComponent<engine::VerticalLayoutGroup>();
    column.padding = {40, 40, 40, 56};
    column.spacing = 18;
    column.childAlignment = TextAnchor::UpperCenter;
    // The fitter replaces the starting height of 1400 with what the rows, spacing and padding add
    // up to.
    popUp.addComponent<engine::ContentSizeFitter>().verticalFit = engine::FitMode::PreferredSize;
    popUp.transform().setLocalScale(0.0f);
    view.popUp = &popUp;

    GameObject& header = child(popUp, "Header", 0, 0, 900, 140);
    image(header, "Ui/header");
    text(child(header, "Title", 0, 4, 640, 100), "Settings", 58, {.bold = true});
    view.closeBtn = &roundButton(header, "closeButton", "Icons/close", 395, 0, 104, kRed);

    // Switches start as a fresh install has them; the view reads the stored ones when it starts.
    view.Audio = &switchRow(popUp, "AudioRow", "Audio", "Icons/sound", "Sound", true);
    view.music = &switchRow(popUp, "MusicRow", "music", "Icons/music", "Music", true);
    view.vibrate = &switchRow(popUp, "VibrateRow", "vibrate", "Icons/vibrate", "Vibration", false);
    // An empty row widens the break between switches and buttons from 18 units to 18 + 6 + 18 =
    // 42.
    child(popUp, "Gap", 0, 0, kRowWidth, 6);

    const bool lobby = where == SettingPanelPlace::lobby;
    // Outside the lobby these pointers are not assigned here, so code using them must allow for
    // their absence.
    if (lobby) {
        view.languageButton = &entry(popUp, "languageButton", "Ui/button-blue", "Icons/language", "Language");
        view.kycButton = &entry(popUp, "kycButton", "Ui/button-blue", "Icons/id-card", "KYC");
        view.withdrawalButton = &entry(popUp, "withdrawalButton", "Ui/button-blue", "Icons/bank", "Withdraw");
        view.supportChatButton =
            &entry(popUp, "supportChatButton", "Ui/button-orange", "Icons/support", "Support Chat");
        view.kycEntry = &view.kycButton->gameObject();
        view.withdrawalEntry = &view.withdrawalButton->gameObject();
    }
    view.supportEmailButton =
        &entry(popUp, "supportEmailButton", "Ui/button-orange", "Icons/mail", "Support E-mail");
    view.privacyButton = &entry(popUp, "privacyButton", "Ui/button-green", "Icons/privacy", "Privacy Policy");
    view.moreGamesButton = &entry(popUp, "moreGamesButton", "Ui/button-green", "Icons/star", "More Games");

    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
