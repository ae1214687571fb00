/*
 * Builds the hidden message, loader, information and confirm dialogs, and creates the objects a
 * run shares between scenes. The four dialog builders take the same path: a root with a shade, the
 * view component on that root, then the child objects, whose addresses go into the view's fields,
 * and last the root is switched off. Three of them hang their dialog under the caller's canvas,
 * while the confirm dialog gets a scene root of its own. ensureRunObjects builds that one, with
 * the other shared objects, only where no instance exists yet.
 */
#include "scenes/DialogPrefabs.hpp"

#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Scene.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "lobby/NotificationView.hpp"
#include "scenes/NotificationPanel.hpp"
#include "scenes/SceneKit.hpp"
#include "services/AdManager.hpp"
#include "services/DeepLinkManager.hpp"
#include "services/FcmService.hpp"
#include "ui/ConfirmView.hpp"
#include "ui/InformationView.hpp"
#include "ui/LanguageController.hpp"
#include "ui/LoaderView.hpp"
#include "ui/MessageView.hpp"
#include "ui/SoundManager.hpp"
#include "ui/TextLocalization.hpp"

namespace ludo::scenes {

using engine::GameObject;
using engine::Image;
using engine::Text;
using engine::TextAnchor;
using namespace kit;

namespace {

// The dialogs' buttons give their label a little more width than the kit does.
constexpr kit::ButtonOptions kDialogButton{.labelInset = 20};

// Callers pass a point 40 units in from the panel's top right corner, measured from its centre:
// the 880 x 560 message panel reaches 440 and 280, hence (400, 240). Resizing a panel means moving
// its button too.
engine::Button& closeIcon(GameObject& parent, float x, float y) {
    return kit::roundButton(parent, "Close", "Icons/close", x, y, 110, kit::kRed, 64);
}

} // namespace

// The message text starts empty and must be filled before the root is switched on.
ui::MessageView& buildMessageView(GameObject& canvas) {
    GameObject& root = canvas.createChild("MessageView");
    shade(root, 0.6f);
    auto& view = root.addComponent<ui::MessageView>();
    GameObject& panel = child(root, "popUp", 0, 0, 880, 560);
    image(panel, "Ui/panel");
    Text& message = text(child(panel, "message", 0, 10, 760, 380), "", 44, {.lineSpacing = 1.1f});
    view.popUp = &panel;
    view.message = &message;
    view.closeButton = &closeIcon(panel, 400, 240);
    root.setActive(false);
    return view;
}

// Has no panel and no close button, so whoever shows the loader must also hide it.
ui::LoaderView& buildLoaderView(GameObject& canvas) {
    GameObject& root = canvas.createChild("LoaderView");
    shade(root, 0.55f);
    auto& view = root.addComponent<ui::LoaderView>();
    decor(child(root, "Spinner", 0, 60, 140, 140), "Ui/searching");
    view.message = &text(child(root, "message", 0, -80, 900, 90), "", 46);
    root.setActive(false);
    return view;
}

ui::InformationView& buildInformationView(GameObject& canvas) {
    GameObject& root = canvas.createChild("InformationView");
    // Starts fully clear, unlike the other dialogs' shades; the view is given the image so that
    // its opacity can be changed later.
    auto& background = shade(root, 0.0f);
    auto& view = root.addComponent<ui::InformationView>();
    view.background = &background;
    GameObject& panel = child(root, "popUp", 0, 0, 880, 760);
    image(panel, "Ui/panel");
    // At scale zero the panel stays invisible even with the root active, until its scale is
    // raised.
    panel.transform().setLocalScale(0.0f);
    view.popUp = &panel;
    view.gameName = &text(child(panel, "gameName", 0, 290, 700, 90), "Ludo", 52, {.bold = true});
    using Key = ui::TextLocalization::Key;
    struct Row {
        const char* label;
        Key key;
        const char* name;
        // Pointer to member: lets one loop fill a different field of the view for each row.
        Text* ui::InformationView::*field;
    };
    const Row rows[] = {{"Entry", Key::entry, "entryAmount", &ui::InformationView::entryAmount},
                        {"Prize", Key::win_amount, "winAmount", &ui::InformationView::winAmount},
                        {"Min players", Key::min_player, "minplayer", &ui::InformationView::minplayer},
                        {"Max players", Key::max_player, "Maxplayer", &ui::InformationView::Maxplayer}};
    // Rows land at 150, 40, -70 and -180. A fifth at -290 would still fit above the panel's bottom
    // edge at -380; a sixth would not.
    float y = 150;
    for (const Row& r : rows) {
        ui::TextLocalization::attach(text(child(panel, std::string(r.name) + "Label", -170, y, 380, 80),
                                          r.label, 42, {.alignment = TextAnchor::MiddleLeft}),
                                     r.key);
        view.*(r.field) = &text(child(panel, r.name, 200, y, 300, 80), "", 42,
                                {.alignment = TextAnchor::MiddleRight, .color = kGold});
        // Looks both objects up by the names given to them just above, so the strings must stay in
        // step. The list holds label, then value, for each row.
        view.tableRows.push_back(panel.find(std::string(r.name) + "Label"));
        view.tableRows.push_back(panel.find(r.name));
        y -= 110;
    }
    // Covers the same area as the rows, so it starts switched off; showing both would overlap
    // them.
    view.offlinePlayers = &text(child(panel, "offlinePlayers", 0, -40, 700, 440), "", 44, {.color = kGold});
    view.offlinePlayers->gameObject().setActive(false);
    view.closeBtn = &closeIcon(panel, 400, 340);
    root.setActive(false);
    return view;
}

ui::ConfirmView& buildConfirmView(engine::Scene& scene) {
    GameObject& root = scene.createRoot("ConfirmView");
    shade(root, 0.6f);
    auto& view = root.addComponent<ui::ConfirmView>();
    GameObject& panel = child(root, "popUp", 0, 0, 900, 640);
    image(panel, "Ui/panel");
    view.popUp = &panel;
    view.titleText = &text(child(panel, "titleText", 0, 235, 720, 90), "", 52, {.bold = true});
    view.messageText = &text(child(panel, "messageText", 0, 40, 780, 260), "", 42);
    view.PositiveButton =
        &labelButton(panel, "PositiveButton", "Ui/button-green", "Yes", -190, -215, 320, 110, kDialogButton);
    view.NagativeButton =
        &labelButton(panel, "NagativeButton", "Ui/button-red", "No", 190, -215, 320, 110, kDialogButton);
    view.closeButton = &closeIcon(panel, 410, 280);
    // Ties the label to its key through the button's object, where the information rows pass the
    // text itself.
    ui::TextLocalization::attach(view.PositiveButton->gameObject(), ui::TextLocalization::Key::yes);
    ui::TextLocalization::attach(view.NagativeButton->gameObject(), ui::TextLocalization::Key::no);
    root.setActive(false);
    return view;
}

// Can be called at the start of every scene: each object has its own null test, so those that
// exist are left alone. The advert type is likewise set only on creation, and a later call does
// not reset it.
void ensureRunObjects(engine::Scene& scene) {
    // First, so the texts of the stored language are there when the screens start.
    if (!ui::LanguageController::instance)
        scene.createRoot("LanguageController").addComponent<ui::LanguageController>();
    if (!ui::SoundManager::instance) scene.createRoot("SoundManager").addComponent<ui::SoundManager>();
    if (!ui::ConfirmView::instance) buildConfirmView(scene);
    if (!services::AdManager::instance) {
        auto& ads = scene.createRoot("AdManager").addComponent<services::AdManager>();
        // Adverts go through the platform's network unless the operator's configuration says otherwise.
        ads.adType = services::AdManager::AdType::network;
    }
    if (!lobby::NotificationView::instance) buildNotificationView(scene);
    if (!services::FcmService::instance) scene.createRoot("FcmService").addComponent<services::FcmService>();
    if (!services::DeepLinkManager::instance)
        scene.createRoot("DeepLinkManager").addComponent<services::DeepLinkManager>();
}

} // namespace ludo::scenes
