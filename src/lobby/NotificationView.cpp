#include "lobby/NotificationView.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

namespace ludo::lobby {

NotificationView::NotificationView() : KeptSingleton(this) {}

NotificationView::~NotificationView() = default;

void NotificationView::awake() {
    if (dropIfDuplicate()) return;
    wireButtons();
}

void NotificationView::wireButtons() {
    // Also from show(): the dialog may be shown before it was ever active.
    if (PositiveButton && !positiveClick_.active())
        positiveClick_ = PositiveButton->onClick.add([this] { positiveClick(); });
    if (NagativeButton && !nagativeClick_.active())
        nagativeClick_ = NagativeButton->onClick.add([this] { nagativeClick(); });
}

NotificationView* NotificationView::show(const std::string& message, Action positive, Action nagative) {
    NotificationView* view = instance;
    if (!view) {
        engine::Log::warn("NotificationView.show: there is no notification dialog in this run");
        return nullptr;
    }
    view->positiveEnable(true);
    view->negativeEnable(true);
    view->gameObject().setActive(true);
    view->wireButtons();
    if (view->messageText) view->messageText->text = message;
    view->positiveAction = std::move(positive);
    view->nagativeAction = std::move(nagative);
    return view;
}

void NotificationView::hide() {
    if (instance) instance->gameObject().setActive(false);
}

void NotificationView::positiveClick() {
    // A copy: the callback may replace the callbacks by showing the dialog again.
    if (Action a = positiveAction) a();
}

void NotificationView::nagativeClick() {
    if (Action a = nagativeAction) a();
}

void NotificationView::close() {
    gameObject().setActive(false);
    if (Action a = nagativeAction) a();
}

void NotificationView::positiveEnable(bool enable) {
    if (PositiveButton) PositiveButton->gameObject().setActive(enable);
}

void NotificationView::negativeEnable(bool enable) {
    if (NagativeButton) NagativeButton->gameObject().setActive(enable);
}

} // namespace ludo::lobby
