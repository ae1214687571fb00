// NotificationView: the two-button dialog that offers a table from a push message. One for the whole
// run (a root kept across scene loads); only its callbacks change with each offer. No animation and
// no sound: it may come up in the middle of a match.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.hpp"
#include "engine/core/KeptSingleton.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class Text;
} // namespace ludo::engine

namespace ludo::lobby {

class NotificationView : public engine::KeptSingleton<NotificationView> {
public:
    using Action = std::function<void()>;

    /// Becomes `instance` and keeps its object across scene loads; a second one removes itself.
    NotificationView();
    ~NotificationView() override;

    // Scene references.
    engine::GameObject* popUp = nullptr;
    engine::Text* messageText = nullptr;
    engine::Button* PositiveButton = nullptr;
    engine::Button* NagativeButton = nullptr;

    Action positiveAction;
    Action nagativeAction;

    /// Shows both buttons and the dialog with `message` and keeps the callbacks; null when no dialog
    /// exists in this run (callers carry on without it).
    static NotificationView* show(const std::string& message, Action positive, Action nagative);
    /// Hides the dialog at once.
    static void hide();

    /// The positive button: the positive callback when set; the dialog stays open.
    void positiveClick();
    /// The negative button: the negative callback when set; the dialog stays open.
    void nagativeClick();
    /// Hides the dialog, then the negative callback when set.
    void close();

    void positiveEnable(bool enable);
    void negativeEnable(bool enable);

protected:
    void awake() override;

private:
    void wireButtons();

    engine::Subscription positiveClick_;
    engine::Subscription nagativeClick_;
};

} // namespace ludo::lobby
