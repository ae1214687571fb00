/*
 * Adds a title and a close button to the shared two-button dialog, whose open() finds the live
 * dialog and takes the message and callbacks.
 */
#include "ui/ConfirmView.hpp"

#include "ui/PopupAnimation.hpp"

namespace ludo::ui {

ConfirmView::ConfirmView() : TwoButtonDialog(this) {}

ConfirmView::~ConfirmView() = default;

void ConfirmView::wireButtons() {
    // Wired on the first activation, so the buttons answer from the first tap on.
    TwoButtonDialog::wireButtons();
    // The active() test keeps a repeated call from connecting the close button twice.
    if (closeButton && !closeClick_.active())
        closeClick_ = closeButton->onClick.add([this] { nagativeClick(); });
}

ConfirmView* ConfirmView::show(const std::string& message, const std::string& title, Action positive,
                               Action nagative) {
    ConfirmView* view = open("ConfirmView.show: there is no confirmation dialog in this run", message,
                             std::move(positive), std::move(nagative));
    if (!view) return nullptr;
    // The title and the panel are optional; without them the dialog still opens.
    if (view->titleText) view->titleText->text = title;
    if (view->popUp) PopupAnimation::popIn(*view->popUp);
    return view;
}

} // namespace ludo::ui
