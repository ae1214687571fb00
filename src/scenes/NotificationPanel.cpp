/*
 * Builds the notification dialog, a shade with a message and two buttons, as a scene root rather
 * than as a child of some canvas. The NotificationView gets pointers to the pop-up, the message
 * and both buttons; their clicks are not bound here.
 */
#include "scenes/NotificationPanel.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "lobby/NotificationView.hpp"
#include "scenes/SceneKit.hpp"
#include "ui/TextLocalization.hpp"

namespace ludo::scenes {

using engine::GameObject;
using namespace kit;

lobby::NotificationView& buildNotificationView(engine::Scene& scene) {
    // Above every scene's canvas: an offer may come during a match.
    GameObject& root = place(scene.createRoot("NotificationView"), 0, 0, kCanvasWidth, kCanvasHeight);
    shade(root, 0.6f);
    auto& view = root.addComponent<lobby::NotificationView>();
    GameObject& panel = child(root, "popUp", 0, 0, 900, 700);
    image(panel, "Ui/panel");
    view.popUp = &panel;
    view.messageText = &text(child(panel, "messageText", 0, 90, 780, 380), "", 44, {.lineSpacing = 1.1f});
    constexpr ButtonOptions label{.labelInset = 20};
    view.PositiveButton =
        &labelButton(panel, "PositiveButton", "Ui/button-green", "Join", -200, -220, 340, 150, label);
    // Mirrors the button above: centres at -200 and 200 with a width of 340 leave 60 between them.
    view.NagativeButton =
        &labelButton(panel, "NagativeButton", "Ui/button-red", "Cancel", 200, -220, 340, 150, label);
    ui::TextLocalization::attach(view.PositiveButton->gameObject(), ui::TextLocalization::Key::join);
    ui::TextLocalization::attach(view.NagativeButton->gameObject(), ui::TextLocalization::Key::cancel);
    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
