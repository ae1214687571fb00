/*
 * Builds the lobby's login panel and a text box builder that other account dialogs can share. The
 * panel's parts are laid out from top to bottom on one root, and each part the LogInView works
 * with is stored in it by pointer. The root is then hidden and registered with the lobby, while
 * the caller gets the view back. No click is bound here.
 */
#include "scenes/LoginPanel.hpp"

#include "account/LogInView.hpp"
#include "lobby/LobbyView.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::Button;
using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using namespace kit;

// Puts an InputField on a background image and gives it two overlapping texts, one for what is
// typed and one for the hint. Both texts are 740 wide in a box of 800, which leaves 30 free on
// either side. The caller chooses the vertical place and the content type; the limit of 64
// characters is the same for every box built here.
engine::InputField& accountField(GameObject& parent, std::string_view name, const char* hint, float y,
                                 engine::ContentType type) {
    GameObject& field = child(parent, name, 0, y, 800, 116);
    image(field, "Ui/input");
    auto& input = field.addComponent<engine::InputField>();
    input.contentType = type;
    input.setCharacterLimit(64);
    engine::Text& typed = text(child(field, "Text", 0, 0, 740, 90), "", 46,
                               {.alignment = TextAnchor::MiddleLeft, .color = kInk});
    engine::Text& placeholder =
        text(child(field, "Placeholder", 0, 0, 740, 90), hint, 44,
             {.alignment = TextAnchor::MiddleLeft, .color = Color::rgba8(27, 36, 64, 110)});
    // The field knows its texts only through these two calls; the child names alone do not connect
    // them.
    input.setTextComponent(&typed);
    input.setPlaceholder(&placeholder);
    return input;
}

// Needs the lobby as well as the canvas, because the finished panel is entered there. The view
// sits on the root itself, so hiding the root hides the view's object with all its parts.
account::LogInView& buildLoginPanel(GameObject& canvas, lobby::LobbyView& lobby) {
    GameObject& root = child(canvas, "logInPanel", 0, 0, 980, 1360);
    // The panel animates itself, so its shade is a child: nothing under the panel is pressed.
    shade(root.createChild("Shade"), 0.7f);
    auto& view = root.addComponent<account::LogInView>();
    // Comes after the shade, since later siblings are drawn over earlier ones; the other way round
    // the shade would darken the panel.
    image(child(root, "Panel", 0, 0, 980, 1360), "Ui/panel");

    GameObject& header = child(root, "Header", 0, 600, 900, 140);
    image(header, "Ui/header");
    text(child(header, "Title", 0, 4, 640, 100), "Login", 58, {.bold = true});
    view.closeButton = &roundButton(header, "closeButton", "Icons/close", 395, 0, 104, kRed);

    text(child(root, "Hint", 0, 450, 800, 80), "Sign in to play online", 42, {.color = kGold});
    view.userName = &accountField(root, "userName", "E-mail", 330, engine::ContentType::EmailAddress);
    view.password = &accountField(root, "password", "Password", 190, engine::ContentType::Password);

    GameObject& forgot = child(root, "forgatePasswordButton", 200, 85, 400, 70);
    // Alpha 0 keeps the image invisible: the player sees just the gold text, while the button has
    // a graphic of 400 by 70 to be pressed on.
    image(forgot, "", {.color = Color{0, 0, 0, 0}});
    view.forgatePasswordButton = &forgot.addComponent<Button>();
    text(child(forgot, "Text", 0, 0, 400, 70), "Forgot password?", 38,
         {.alignment = TextAnchor::MiddleRight, .color = kGold});

    view.logInButton = &labelButton(root, "logInButton", "Ui/button-green", "Login", 0, -40, 600, 130,
                                    {.icon = "Icons/check"});
    text(child(root, "Or", 0, -150, 600, 60), "or", 40);
    view.googleButton = &labelButton(root, "googleButton", "Ui/button-blue", "Sign in with Google", 0, -260,
                                     700, 120, {.icon = "Icons/google", .fontSize = 42});
    view.facebookButton = &labelButton(root, "facebookButton", "Ui/button-blue", "Sign in with Facebook", 0,
                                       -400, 700, 120, {.icon = "Icons/facebook", .fontSize = 42});
    text(child(root, "NewHere", 0, -505, 800, 60), "New here?", 40);
    view.signUpButton = &labelButton(root, "signUpButton", "Ui/button-orange", "Create an account", 0, -585,
                                     600, 110, {.icon = "Icons/profile", .fontSize = 42});

    root.setActive(false);
    // The lobby keeps the root object, not the view, so what it holds is the thing to switch on
    // and off.
    lobby.logInPanel = &root;
    return view;
}

} // namespace ludo::scenes
