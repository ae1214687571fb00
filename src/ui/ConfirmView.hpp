// ConfirmView: the confirmation dialog, a question with a positive and a negative button. One for the
// whole run; the caller closes it from its own callbacks.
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

namespace ludo::ui {

class ConfirmView : public engine::KeptSingleton<ConfirmView> {
public:
    using Action = std::function<void()>;

    /// Becomes `instance` and keeps its object (a root) across scene loads; a second one removes itself.
    ConfirmView();
    ~ConfirmView() override;

    // Scene references.
    engine::GameObject* popUp = nullptr;
    engine::Text* titleText = nullptr;
    engine::Text* messageText = nullptr;
    engine::Button* PositiveButton = nullptr;
    engine::Button* NagativeButton = nullptr;
    engine::Button* closeButton = nullptr;

    Action positiveAction;
    Action nagativeAction;

    /// Shows both buttons and the dialog with the texts, keeps the callbacks, runs the pop-in.
    /// Null (and one log line) when no dialog exists.
    static ConfirmView* show(const std::string& message, const std::string& title, Action positive,
                             Action nagative);
    /// Hides the dialog at once, without animation or callback.
    static void hide();

    /// The positive button: the positive callback when set; the dialog stays open.
    void positiveClick();
    /// The negative and the close button: the negative callback when set; the dialog stays open.
    void nagativeClick();
    /// Hides the dialog at once, then the negative callback when set.
    void close();

    void positiveEnable(bool enable);
    void negativeEnable(bool enable);

protected:
    void awake() override;

private:
    /// Connects the buttons once, whether the references were set before the first activation or after.
    void wireButtons();

    engine::Subscription positiveClick_, nagativeClick_, closeClick_;
};

} // namespace ludo::ui
