/*
 * Lays out the change-password dialog from the root down, because each child needs its parent to
 * exist, and records the pop-up, fields and buttons in the ChangePasswordView on the root. The
 * root is hidden once everything is in place. No click or password is handled here; this code only
 * supplies the pointers.
 */
#include "scenes/ChangePasswordPanel.hpp"

#include "account/ChangePasswordView.hpp"
#include "scenes/LoginPanel.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::ContentType;
using engine::GameObject;
using namespace kit;

account::ChangePasswordView& buildChangePasswordPanel(GameObject& canvas) {
    GameObject& root = canvas.createChild("ChangePasswordView");
    shade(root, 0.7f);
    auto& view = root.addComponent<account::ChangePasswordView>();

    GameObject& popUp = child(root, "popUp", 0, 0, 940, 900);
    image(popUp, "Ui/panel");
    // At scale zero the pop-up stays invisible even when the root is active, so showing the dialog
    // also means scaling it up through view.popUp.
    popUp.transform().setLocalScale(0.0f);
    view.popUp = &popUp;

    GameObject& header = child(popUp, "Header", 0, 370, 860, 140);
    image(header, "Ui/header");
    text(child(header, "Title", 0, 4, 600, 100), "Change Password", 54, {.bold = true});
    view.closeButton = &roundButton(header, "closeButton", "Icons/close", 375, 0, 104, kRed);

    view.oldPassword = &accountField(popUp, "oldPassword", "Current password", 200, ContentType::Password);
    view.newPassword = &accountField(popUp, "newPassword", "New password", 60, ContentType::Password);
    view.retypePassword =
        &accountField(popUp, "retypePassword", "Retype new password", -80, ContentType::Password);
    view.submitButton = &labelButton(popUp, "submitButton", "Ui/button-green", "Change", 0, -270, 520, 130,
                                     {.icon = "Icons/lock"});

    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
