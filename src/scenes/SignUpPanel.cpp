/*
 * Builds the sign-up pop-up from top to bottom under one root object and hands each control to the
 * SignUpView on that root, which is added early so that controls can be stored as they are made.
 * Once the tree is complete, the root is hidden and linked: the view learns the login panel's
 * object, while the login view and the lobby both receive this root. The login view and the lobby
 * view must therefore exist before this builder runs.
 */
#include "scenes/SignUpPanel.hpp"

#include "account/LogInView.hpp"
#include "account/SignUpView.hpp"
#include "lobby/LobbyView.hpp"
#include "scenes/LoginPanel.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::GameObject;
using namespace kit;

account::SignUpView& buildSignUpPanel(GameObject& canvas, account::LogInView& logIn,
                                      lobby::LobbyView& lobby) {
    GameObject& root = child(canvas, "signUpPanel", 0, 0, 980, 1200);
    shade(root.createChild("Shade"), 0.7f);
    auto& view = root.addComponent<account::SignUpView>();
    image(child(root, "Panel", 0, 0, 980, 1200), "Ui/panel");

    GameObject& header = child(root, "Header", 0, 520, 900, 140);
    image(header, "Ui/header");
    text(child(header, "Title", 0, 4, 640, 100), "Sign Up", 58, {.bold = true});
    view.closeButton = &roundButton(header, "closeButton", "Icons/close", 395, 0, 104, kRed);

    text(child(root, "Hint", 0, 370, 800, 80), "Create your account", 42, {.color = kGold});
    // The three fields stand 140 units apart (250, 110, -30) and the button follows at -190, so a
    // further field means moving everything below it.
    view.userName = &accountField(root, "userName", "Full name", 250);
    view.emailId = &accountField(root, "emailId", "E-mail", 110, engine::ContentType::EmailAddress);
    view.password = &accountField(root, "password", "Password", -30, engine::ContentType::Password);

    view.signUpButton = &labelButton(root, "signUpButton", "Ui/button-green", "Sign Up", 0, -190, 600, 130,
                                     {.icon = "Icons/check"});
    text(child(root, "HaveAccount", 0, -320, 800, 60), "Already have an account?", 40);
    view.logInButton = &labelButton(root, "logInButton", "Ui/button-blue", "Login", 0, -430, 600, 110,
                                    {.icon = "Icons/profile", .fontSize = 42});

    root.setActive(false);
    view.loginPanel = &logIn.gameObject();
    logIn.signUpPanel = &root;
    lobby.signUpPanel = &root;
    return view;
}

} // namespace ludo::scenes
