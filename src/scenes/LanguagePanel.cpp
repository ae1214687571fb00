/*
 * Builds the language screen and binds it to LanguageView. One table drives the toggles: each row
 * becomes a toggle that joins the shared group, and the view receives that group rather than the
 * single toggles. The title and the continue button are tied to localization keys, while the
 * language names stay fixed.
 */
#include "scenes/LanguagePanel.hpp"

#include <array>
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "scenes/SceneKit.hpp"
#include "ui/BetterToggleGroup.hpp"
#include "ui/LanguageView.hpp"
#include "ui/TextLocalization.hpp"

namespace ludo::scenes {

using engine::GameObject;
using engine::Image;
using engine::Text;
using Key = ui::TextLocalization::Key;
using namespace kit;

ui::LanguageView& buildLanguagePanel(GameObject& canvas) {
    GameObject& root = canvas.createChild("LanguageView");
    shade(root, 0.6f);
    auto& view = root.addComponent<ui::LanguageView>();
    GameObject& popUp = child(root, "popUp", 0, 0, 900, 1180);
    image(popUp, "Ui/panel");
    // The view must scale this up to show the pop-up; activating the root alone leaves it unseen.
    popUp.transform().setLocalScale(0.0f);
    view.popUp = &popUp;

    GameObject& header = child(popUp, "Header", 0, 520, 820, 140);
    image(header, "Ui/header");
    ui::TextLocalization::attach(
        text(child(header, "Title", 0, 4, 720, 100), "Select language", 54, {.bold = true}),
        Key::select_language);

    view.backButton = &roundButton(popUp, "Close", "Icons/close", 420, 530, 110, kRed, 64);

    // Each language is named in its own script, so a reader finds it whatever is shown now.
    GameObject& toggles = child(popUp, "selectLanguageToggleGroup", 0, 60, 760, 760);
    // The group has to exist before the loop, since every toggle joins it there.
    auto& group = toggles.addComponent<ui::BetterToggleGroup>();
    view.selectLanguageToggleGroup = &group;
    // Each entry holds the toggle's object name, its label and a font for that label's script.
    static constexpr std::array<std::array<const char*, 3>, 4> languages{{
        {"EnglishToggle", "English", "DejaVu Sans"},
        {"HindiToggle", "हिन्दी", "Lohit Devanagari"},
        {"GujaratiToggle", "ગુજરાતી", "Lohit Gujarati"},
        {"PunjabiToggle", "ਪੰਜਾਬੀ", "Lohit Gurmukhi"},
    }};
    float y = 270;
    // With a step of 180 the rows land at 270, 90, -90 and -270, 30 apart at 150 high. They reach
    // from -345 to 345 in a 760 high box, so a fifth language needs a taller box or a smaller
    // step.
    for (const auto& [name, label, font] : languages) {
        GameObject& o = child(toggles, name, 0, y, 680, 150);
        image(o, "Ui/tab-off");
        auto& toggle = o.addComponent<engine::Toggle>();
        toggle.setGraphic(&decor(child(o, "Checkmark", 0, 0, 680, 150), "Ui/tab-on"));
        // The font is set on the label itself because the four scripts do not share one font.
        text(child(o, "Label", 0, 2, 640, 120), label, 54, {.bold = true}).font = font;
        toggle.setGroup(&group);
        y -= 180;
    }

    view.continueButton = &labelButton(popUp, "ContinueButton", "Ui/button-green", "Continue", 0, -470, 460,
                                       130, {.fontSize = 48});
    localize(view.continueButton->gameObject(), Key::continue_);
    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
