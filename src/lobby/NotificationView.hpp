// NotificationView: the two-button dialog that offers a table from a push message. One for the whole
// run (a root kept across scene loads); only its callbacks change with each offer. No animation and
// no sound: it may come up in the middle of a match.
#pragma once

#include <string>

#include "ui/TwoButtonDialog.hpp"

namespace ludo::lobby {

class NotificationView : public ui::TwoButtonDialog<NotificationView> {
public:
    /// Becomes `instance` and keeps its object across scene loads; a second one removes itself.
    NotificationView();
    ~NotificationView() override;

    /// Shows both buttons and the dialog with `message` and keeps the callbacks; null when no dialog
    /// exists in this run (callers carry on without it).
    static NotificationView* show(const std::string& message, Action positive, Action nagative);
};

} // namespace ludo::lobby
