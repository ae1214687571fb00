#include "ui/ConfirmView.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "ui/PopupAnimation.hpp"

namespace ludo::ui {

ConfirmView::ConfirmView() : KeptSingleton(this) {}

ConfirmView::~ConfirmView() = default;

void ConfirmView::awake() {
    if (dropIfDuplicate()) return;
    wireButtons();
}

void ConfirmView::wireButtons() {
    // Wired on the first activation, so the buttons answer from the first tap on.
    if (PositiveButton && !positiveClick_.active())
        positiveClick_ = PositiveButton->onClick.add([this] { positiveClick(); });
    if (NagativeButton && !nagativeClick_.active())
        nagativeClick_ = NagativeButton->onClick.add([this] { nagativeClick(); });
    if (closeButton && !closeClick_.active())
        closeClick_ = closeButton->onClick.add([this] { nagativeClick(); });
}

ConfirmView* ConfirmView::show(const std::string& message, const std::string& title, Action positive,
                               Action nagative) {
    ConfirmView* view = instance;
    if (!view) {
        engine::Log::warn("ConfirmView.show: there is no confirmation dialog in this run");
        return nullptr;
    }
    view->positiveEnable(true);
    view->negativeEnable(true);
    view->gameObject().setActive(true);
    view->wireButtons();
    if (view->messageText) view->messageText->text = message;
    if (view->titleText) view->titleText->text = title;
    view->positiveAction = std::move(positive);
    view->nagativeAction = std::move(nagative);
    if (view->popUp) PopupAnimation::popIn(*view->popUp);
    return view;
}

void ConfirmView::hide() {
    if (instance) instance->gameObject().setActive(false);
}

void ConfirmView::positiveClick() {
    // A copy: the callback may show the dialog again with other callbacks.
    if (Action a = positiveAction) a();
}

void ConfirmView::nagativeClick() {
    if (Action a = nagativeAction) a();
}

void ConfirmView::close() {
    gameObject().setActive(false);
    if (Action a = nagativeAction) a();
}

void ConfirmView::positiveEnable(bool enable) {
    if (PositiveButton) PositiveButton->gameObject().setActive(enable);
}

void ConfirmView::negativeEnable(bool enable) {
    if (NagativeButton) NagativeButton->gameObject().setActive(enable);
}

} // namespace ludo::ui
