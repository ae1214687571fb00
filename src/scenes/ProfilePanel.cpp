/*
 * Builds the profile screen and the text box that the profile form shares with other forms. The
 * pop-up stacks the picture, the name, four amounts, twelve avatars and two buttons, and the
 * ProfileView receives pointers to them. The screen is built in the starting state of its opening,
 * with a clear shade and a pop-up of scale zero, so the view has to bring both up after the root
 * is switched on.
 */
#include "scenes/ProfilePanel.hpp"

#include <string>

#include "account/ProfileView.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using namespace kit;

// Works like a plain input box with a free width: both texts are 60 narrower than the field, so a
// width of 800 gives 740, with 30 free on either side. A width of 60 or less would leave no room
// for text.
engine::InputField& formField(GameObject& parent, std::string_view name, const char* hint, float x, float y,
                              float width, engine::ContentType type) {
    GameObject& field = child(parent, name, x, y, width, 144);
    image(field, "Ui/input");
    auto& input = field.addComponent<engine::InputField>();
    input.contentType = type;
    input.setCharacterLimit(64);
    engine::Text& typed = text(child(field, "Text", 0, 0, width - 60, 100), "", 46,
                               {.alignment = TextAnchor::MiddleLeft, .color = kInk});
    engine::Text& placeholder =
        text(child(field, "Placeholder", 0, 0, width - 60, 100), hint, 40,
             {.alignment = TextAnchor::MiddleLeft, .color = Color::rgba8(27, 36, 64, 110)});
    input.setTextComponent(&typed);
    input.setPlaceholder(&placeholder);
    return input;
}

namespace {

// Builds one light cell with a caption above a figure and returns the figure, which the view then
// overwrites. The name goes to the figure itself and the cell gets it with "Cell" added:
// "winAmount" lies inside "winAmountCell".
engine::Text& amount(GameObject& parent, std::string_view name, const char* label, float x, float y) {
    GameObject& cell = child(parent, std::string(name) + "Cell", x, y, 420, 120);
    image(cell, "Ui/panel-light", {.color = Color{1, 1, 1, 0.9f}, .taps = false});
    text(child(cell, "Label", 0, 28, 400, 50), label, 36, {.color = kInk});
    return text(child(cell, name, 0, -24, 400, 60), "0", 46, {.color = kInk, .bold = true});
}

} // namespace

account::ProfileView& buildProfilePanel(GameObject& canvas) {
    GameObject& root = canvas.createChild("ProfileView");
    auto& view = root.addComponent<account::ProfileView>();
    // Alpha 0 makes the shade invisible at first; the view keeps the pointer so that it can darken
    // it.
    view.background = &shade(root, 0.0f);

    GameObject& popUp = child(root, "popUp", 0, 0, 1000, 1720);
    image(popUp, "Ui/panel");
    // At scale zero nothing of the pop-up can be seen, so activating the root alone does not show
    // the profile.
    popUp.transform().setLocalScale(0.0f);
    view.popUp = &popUp;

    GameObject& header = child(popUp, "Header", 0, 770, 920, 150);
    image(header, "Ui/header");
    text(child(header, "Title", 0, 4, 600, 100), "Profile", 56, {.bold = true});
    view.backButton = &roundButton(header, "backButton", "Icons/close", 380, 0, 144, kRed, 64);

    GameObject& picture = child(popUp, "profileImage", 0, 540, 250, 250);
    view.profileImage = &image(picture, "Avtar/default-user", {.taps = false});
    view.profileImage->setCornerRadii(125, 125, 125, 125);
    // Keeps the proportions of a picture that is not square instead of stretching it to 250 by
    // 250.
    view.profileImage->preserveAspect = true;
    // Spans 78 to 222 across and 378 to 522 up, so it overlaps the lower right corner of the
    // picture's square.
    view.uploadButton = &roundButton(popUp, "uploadButton", "Icons/camera", 150, 450, 144, kBlue, 70);

    view.name = &formField(popUp, "name", "Your name", 0, 320, 800);
    view.totalAmount = &amount(popUp, "totalAmount", "Total", -215, 170);
    view.winAmount = &amount(popUp, "winAmount", "Winnings", 215, 170);
    view.depositAmount = &amount(popUp, "depositAmount", "Deposit", -215, 40);
    view.referralAmount = &amount(popUp, "referralAmount", "Referral", 215, 40);

    text(child(popUp, "AvatarsTitle", 0, -65, 800, 60), "Choose an avatar", 40,
         {.color = kGold, .bold = true});
    GameObject& avatars = child(popUp, "Avatars", 0, -230, 930, 310);
    for (int i = 0; i < 12; ++i) {
        // Serves as object name and as picture name, counted from 1, while the list counts from 0:
        // avatarButtons[7] shows "Avtar/8".
        const std::string id = std::to_string(i + 1);
        // Six to a row, from -387.5 to 387.5 in steps of 155, which leaves 9 between avatars 146
        // wide. For i = 7 the remainder is 1, so x = -232.5, and y = -78 in the second row.
        const float x = -387.5f + static_cast<float>(i % 6) * 155.0f;
        const float y = i < 6 ? 78.0f : -78.0f;
        GameObject& a = child(avatars, id, x, y, 146, 146);
        image(a, "Avtar/" + id).setCornerRadii(73, 73, 73, 73);
        view.avatarButtons.push_back(&a.addComponent<engine::Button>());
    }

    view.saveButton = &labelButton(popUp, "saveButton", "Ui/button-green", "Save", 0, -480, 620, 144,
                                   {.icon = "Icons/check"});
    view.changePasswordButton = &labelButton(popUp, "changePasswordButton", "Ui/button-orange",
                                             "Change password", 0, -650, 620, 144, {.icon = "Icons/lock"});

    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
