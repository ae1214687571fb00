#include "ui/LoaderView.hpp"

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Text.hpp"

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
