#include "match/ExitGameView.hpp"

#include "services/AdManager.hpp"

namespace ludo::match {

ExitGameView* ExitGameView::instance = nullptr;

ExitGameView::ExitGameView() {
    instance = this;
}

ExitGameView::~ExitGameView() {
    if (instance == this) instance = nullptr;
}

// onEnable comes with the first start and with every showing alike.
void ExitGameView::onEnable() {
    if (services::AdManager::instance) services::AdManager::instance->showMiddleBanner();
}

void ExitGameView::onDisable() {
    if (services::AdManager::instance) services::AdManager::instance->HideMiddleBanner();
}

} // namespace ludo::match
