/*
 * Builds the update and maintenance dialog as a tree of objects: a shade over the canvas, a panel
 * on it, and in the panel a header, a picture, a message and a row of buttons. The parts that
 * change are handed to the view as pointers into that tree, so they are valid only as long as the
 * canvas keeps the dialog.
 */
#include "scenes/AppSettingPanel.hpp"

#include "engine/ui/HorizontalLayoutGroup.hpp"
#include "scenes/SceneKit.hpp"
#include "ui/AppSettingView.hpp"

namespace ludo::scenes {

using engine::GameObject;
using namespace kit;

ui::AppSettingView& buildAppSettingPanel(GameObject& canvas) {
    GameObject& root = canvas.createChild("AppSettingView");
    shade(root, 0.7f);
    auto& view = root.addComponent<ui::AppSettingView>();

    GameObject& popUp = child(root, "popUp", 0, 0, 900, 760);
    image(popUp, "Ui/panel");
    view.popUp = &popUp;
    GameObject& header = child(popUp, "Header", 0, 290, 820, 130);
    image(header, "Ui/header");
    text(child(header, "Title", 0, 4, 700, 96), "Ludo", 54, {.bold = true});
    decor(child(popUp, "Art", 0, 120, 150, 150), "Ui/logo-mark");
    view.message = &text(child(popUp, "message", 0, -70, 800, 200), "", 44, {.lineSpacing = 1.1f});

    // The forms show one or two of these; the row centres whichever are shown.
    GameObject& buttons = child(popUp, "Buttons", 0, -270, 820, 140);
    auto& row = buttons.addComponent<engine::HorizontalLayoutGroup>();
    row.spacing = 40;
    row.childAlignment = engine::TextAnchor::MiddleCenter;
    // Two buttons take 340 + 40 + 340 = 720 of the row's 820 units; all three together would need
    // 1100.
    view.update = &labelButton(buttons, "update", "Ui/button-green", "Update", 0, 0, 340, 120,
                               {.icon = "Icons/download"});
    view.cancel = &labelButton(buttons, "cancel", "Ui/button-red", "Cancel", 0, 0, 340, 120);
    view.ok = &labelButton(buttons, "ok", "Ui/button-green", "Ok", 0, 0, 340, 120);
    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
