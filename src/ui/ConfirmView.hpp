// ConfirmView: the confirmation dialog, a question with a positive and a negative button. One for the
// whole run; the caller closes it from its own callbacks.
#pragma once

#include <string>

#include "ui/TwoButtonDialog.hpp"

namespace ludo::ui {

class ConfirmView : public TwoButtonDialog<ConfirmView> {
public:
    /// Becomes `instance` and keeps its object (a root) across scene loads; a second one removes itself.
    ConfirmView();
    ~ConfirmView() override;

    // Scene references, besides the message and the two buttons.
    engine::Text* titleText = nullptr;
    /// Answers like the negative button.
    engine::Button* closeButton = nullptr;

    /// Shows both buttons and the dialog with the texts, keeps the callbacks, runs the pop-in.
    /// Null (and one log line) when no dialog exists.
    static ConfirmView* show(const std::string& message, const std::string& title, Action positive,
                             Action nagative);

protected:
    void wireButtons() override;

private:
    engine::Subscription closeClick_;
};

} // namespace ludo::ui
