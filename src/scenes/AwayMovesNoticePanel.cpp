#include "scenes/AwayMovesNoticePanel.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "match/AwayMovesNotice.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::GameObject;
using namespace kit;

match::AwayMovesNotice& buildAwayMovesNotice(GameObject& canvas) {
    GameObject& root = child(canvas, "AwayMovesNotice", 0, 560, 1000, 420);
    image(root, "", {.color = engine::Color{0, 0, 0, 0}}); // catches the tap that closes it
    // Solid inside the panel's frame, so the board does not show through the words.
    decor(child(root, "Back", 0, 0, 950, 380), "", engine::Color::rgba8(24, 34, 68, 250));
    decor(child(root, "Frame", 0, 0, 1000, 420), "Ui/panel");
    auto& notice = root.addComponent<match::AwayMovesNotice>();
    // The whole banner is the close target: a tap anywhere on it puts it away.
    notice.closeButton = &root.addComponent<engine::Button>();
    notice.message =
        &text(child(root, "Text", 0, 0, 940, 380), "", 36, {.alignment = engine::TextAnchor::MiddleLeft});
    notice.bindClose();
    root.setActive(false);
    return notice;
}

} // namespace ludo::scenes
