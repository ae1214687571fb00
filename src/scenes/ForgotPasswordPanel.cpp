/*
 * Builds the forgotten-password dialog under the canvas and binds it to the ForgatePasswordView on
 * its root. The component is added before the widgets, so each one can be stored in its fields as
 * soon as it exists.
 */
#include "scenes/ForgotPasswordPanel.hpp"

#include "account/ForgatePasswordView.hpp"
#include "scenes/LoginPanel.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::GameObject;
using namespace kit;

account::ForgatePasswordView& buildForgotPasswordPanel(GameObject& canvas) {
    GameObject& root = canvas.createChild("ForgatePasswordView");
    shade(root, 0.7f);
    auto& view = root.addComponent<account::ForgatePasswordView>();

    GameObject& popUp = child(root, "popUp", 0, 0, 940, 760);
    image(popUp, "Ui/panel");
    // A second gate besides the inactive root: at scale zero the pop-up stays unseen even when the
    // root is active, so opening the dialog also means scaling it up through view.popUp.
    popUp.transform().setLocalScale(0.0f);
    view.popUp = &popUp;

    GameObject& header = child(popUp, "Header", 0, 300, 860, 140);
    image(header, "Ui/header");
    text(child(header, "Title", 0, 4, 600, 100), "Forgot Password", 54, {.bold = true});
    view.closeButton = &roundButton(header, "closeButton", "Icons/close", 375, 0, 104, kRed);

    text(child(popUp, "Hint", 0, 150, 800, 120), "Enter your e-mail address and we will\nsend you a reset.",
         40, {.lineSpacing = 1.1f});
    view.email = &accountField(popUp, "email", "E-mail", 10, engine::ContentType::EmailAddress);
    view.submitButton = &labelButton(popUp, "submitButton", "Ui/button-green", "Submit", 0, -200, 520, 130,
                                     {.icon = "Icons/send"});

    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
