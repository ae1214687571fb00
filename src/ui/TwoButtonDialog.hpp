// TwoButtonDialog: what the run's two-button dialogs share: a message, a positive and a negative
// button and a callback for each. The run keeps one of each kind across scene loads; showing it again
// replaces the callbacks.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/KeptSingleton.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

namespace ludo::ui {

template <typename T> class TwoButtonDialog : public engine::KeptSingleton<T> {
public:
    using Action = std::function<void()>;

    // Scene references.
    engine::GameObject* popUp = nullptr;
    engine::Text* messageText = nullptr;
    engine::Button* PositiveButton = nullptr;
    engine::Button* NagativeButton = nullptr;

    Action positiveAction;
    Action nagativeAction;

    /// Hides the dialog at once, without animation or callback.
    static void hide() {
        if (T::instance) T::instance->gameObject().setActive(false);
    }

    /// The positive button: the positive callback when set; the dialog stays open.
    void positiveClick() {
        // A copy: the callback may show the dialog again with other callbacks.
        if (Action a = positiveAction) a();
    }
    /// The negative button: the negative callback when set; the dialog stays open.
    void nagativeClick() {
        if (Action a = nagativeAction) a();
    }
    /// Hides the dialog at once, then the negative callback when set.
    void close() {
        this->gameObject().setActive(false);
        if (Action a = nagativeAction) a();
    }

    void positiveEnable(bool enable) {
        if (PositiveButton) PositiveButton->gameObject().setActive(enable);
    }
    void negativeEnable(bool enable) {
        if (NagativeButton) NagativeButton->gameObject().setActive(enable);
    }

protected:
    explicit TwoButtonDialog(T* self) : engine::KeptSingleton<T>(self) {}

    void awake() override {
        if (this->dropIfDuplicate()) return;
        wireButtons();
    }

    /// Shows the run's dialog with both buttons and `message`, and keeps the callbacks. Null, with
    /// `missing` logged, when no such dialog exists in this run (callers carry on without it).
    static T* open(const char* missing, const std::string& message, Action positive, Action nagative) {
        T* view = T::instance;
        if (!view) {
            engine::Log::warn("{}", missing);
            return nullptr;
        }
        TwoButtonDialog* dialog = view; // wireButtons() is protected in T
        dialog->positiveEnable(true);
        dialog->negativeEnable(true);
        dialog->gameObject().setActive(true);
        dialog->wireButtons();
        if (dialog->messageText) dialog->messageText->text = message;
        dialog->positiveAction = std::move(positive);
        dialog->nagativeAction = std::move(nagative);
        return view;
    }

    /// Connects the buttons once, whether the references were set before the first activation or
    /// after (the dialog may be shown before it was ever active).
    virtual void wireButtons() {
        if (PositiveButton && !positiveClick_.active())
            positiveClick_ = PositiveButton->onClick.add([this] { positiveClick(); });
        if (NagativeButton && !nagativeClick_.active())
            nagativeClick_ = NagativeButton->onClick.add([this] { nagativeClick(); });
    }

private:
    engine::Subscription positiveClick_, nagativeClick_;
};

} // namespace ludo::ui
