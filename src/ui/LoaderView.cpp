/*
 * Shows a message for a limited time: show schedules a hide after selfHideSeconds, and hiding
 * early cancels that timer so that it cannot close a later show.
 */
#include "ui/LoaderView.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Text.hpp"

namespace ludo::ui {

LoaderView* LoaderView::instance = nullptr;

LoaderView::LoaderView() {
    instance = this;
}

LoaderView::~LoaderView() {
    if (instance == this) instance = nullptr;
}

void LoaderView::show(const std::string& msg) {
    gameObject().setActive(true);
    if (message) message->text = msg;
    invoke([this] { hide(); }, selfHideSeconds);
}

void LoaderView::hide() {
    cancelInvokes();
    gameObject().setActive(false);
}

} // namespace ludo::ui
