#include "account/AccountCommon.hpp"

#include "engine/core/Log.hpp"
#include "net/PvServer.hpp"
#include "session/ServerManager.hpp"
#include "ui/LoaderView.hpp"
#include "ui/MessageView.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::account::common {

void buttonSound() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
}

void popUpSound() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->popUpMusic();
}

void showLoader() {
    if (ui::LoaderView::instance) ui::LoaderView::instance->show(pleaseWait);
}

void hideLoader() {
    if (ui::LoaderView::instance) ui::LoaderView::instance->hide();
}

void showMessage(const std::string& text) {
    if (ui::MessageView::instance)
        ui::MessageView::instance->show(text);
    else
        engine::Log::info("Message dialog missing: {}", text);
}

bool connected() {
    auto* hub = session::ServerManager::Instance;
    return hub && hub->pvs && hub->pvs->isConnected();
}

} // namespace ludo::account::common
