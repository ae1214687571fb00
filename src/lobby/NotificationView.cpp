/*
 * Forwards an offer's message and its two callbacks, moved rather than copied, to open() of the
 * two-button dialog base class.
 */
#include "lobby/NotificationView.hpp"

namespace ludo::lobby {

NotificationView::NotificationView() : TwoButtonDialog(this) {}

NotificationView::~NotificationView() = default;

NotificationView* NotificationView::show(const std::string& message, Action positive, Action nagative) {
    return open("NotificationView.show: there is no notification dialog in this run", message,
                std::move(positive), std::move(nagative));
}

} // namespace ludo::lobby
