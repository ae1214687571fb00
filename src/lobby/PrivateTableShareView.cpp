/*
 * Runs the waiting room of a private table, for the host and for a joined player, up to the switch
 * to the board scene. Start and leave only send requests; the answers arrive as hub events, and
 * their handlers change the screen. The table code lives in Prefs under CODE: it must be stored
 * before the view opens, the start, leave and copy buttons read it from there, and it is emptied
 * once the table is left or has expired. Each readable player list rebuilds the slots, whose state
 * decides whether the start button works.
 */
#include "lobby/PrivateTableShareView.hpp"

#include <string>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/PrivateTablePlayerShareView.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "model/RecordCodec.hpp"
#include "session/ServerManager.hpp"
#include "ui/MessageView.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::lobby {

using engine::Prefs;
using LudoGame::Constants;
using session::ServerManager;

PrivateTableShareView* PrivateTableShareView::instance = nullptr;

namespace {

bool connected() {
    auto* hub = ServerManager::Instance;
    // The null checks let a caller that got true use ServerManager::Instance without a check of
    // its own.
    return hub && hub->pvs && hub->pvs->isConnected();
}

void showMessage(const std::string& text) {
    if (ui::MessageView::instance)
        ui::MessageView::instance->show(text);
    else
        engine::Log::info("Message dialog missing: {}", text);
}

bool isAddress(const std::string& image) {
    // Matches the scheme anywhere in the text, not only at its beginning.
    return image.find("http://") != std::string::npos || image.find("https://") != std::string::npos;
}

} // namespace

PrivateTableShareView::PrivateTableShareView() {
    instance = this;
}

PrivateTableShareView::~PrivateTableShareView() {
    // The constructor overwrites the pointer unconditionally, so it may already belong to a newer
    // view.
    if (instance == this) instance = nullptr;
}

void PrivateTableShareView::buttonSound() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
}

void PrivateTableShareView::showForCreatRoom() {
    open(true);
}

void PrivateTableShareView::showForJoinRoom() {
    open(false);
}

void PrivateTableShareView::open(bool host) {
    gameObject().setActive(true);
    listen();
    // Only the host sees the start button; updateStart() decides just whether it can be pressed.
    if (startPrivateGame) startPrivateGame->gameObject().setActive(host);
    // A new table: players of an earlier one must not linger until the first list arrives.
    for (auto* slot : privateTablePlayerShareView)
        if (slot) slot->clear();
    // Marks the stored list as stale, so that onJoinRoom() does not log the size of an earlier
    // table's list.
    hasPlayerList = false;
    // Needed when there are no slots, because then no clear() has led to this call.
    updateStart();
    const auto& user = LudoGame::Application::user;
    // Without a user the slots and the start button are already reset, while the code, name,
    // amount and picture keep their previous contents.
    if (!user) return;
    Prefs& prefs = Prefs::instance();
    if (createRoomCode) createRoomCode->text = prefs.getString(Constants::PKeys::CODE);
    if (fullName) fullName->text = user->fullName;
    if (entryAmount)
        entryAmount->text = LobbyView::plainDecimal(prefs.getFloat(Constants::PKeys::ENTRY_AMOUNT));
    if (userImage) {
        if (isAddress(user->image))
            ServerManager::loadImage(user->image, userImage, nullptr);
        else
            userImage->sprite = engine::Resources::instance().sprite("Avtar/" + user->image);
    }
}

void PrivateTableShareView::listen() {
    // The subscriptions outlast hide(), and every opening comes through here. Without this check a
    // second opening would handle each event twice and, for example, show a refusal two times.
    if (!hub_.empty()) return;
    hub_.push_back(
        ServerManager::PrivateStartResponseEventer.add([this](const net::PvObject& p) { onStart(p); }));
    hub_.push_back(
        ServerManager::PrivateUnJoinResponseEventer.add([this](const net::PvObject& p) { onUnJoin(p); }));
    hub_.push_back(
        ServerManager::PrivatePlayerListEventer.add([this](const net::PvObject& p) { onPlayerList(p); }));
    hub_.push_back(
        ServerManager::CodeExpiredEventer.add([this](const net::PvObject& p) { onCodeExpired(p); }));
    hub_.push_back(ServerManager::JoinRoomEventer.add([this](const net::PvObject& p) { onJoinRoom(p); }));
}

void PrivateTableShareView::hide() {
    gameObject().setActive(false);
}

void PrivateTableShareView::update() {
    if (engine::Engine::instance().backKeyDown()) backButtonClick();
}

void PrivateTableShareView::onPlayerList(const net::PvObject& p) {
    auto list = Ludo::model::RecordCodec::decode<Ludo::model::PrivatePlayerList>(p.ToString());
    // An unreadable list leaves the slots and the last good list as they were.
    if (!list) return;
    privatePlayerList = std::move(*list);
    hasPlayerList = true;
    // The list is the whole table, not a change to it; clearing first empties the seats of players
    // who are no longer in it.
    for (auto* slot : privateTablePlayerShareView)
        if (slot) slot->clear();
    const std::string self =
        LudoGame::Application::user ? LudoGame::Application::user->userName : std::string();
    // Counts slots, not list entries. With three slots and the list A, self, B, A goes to slot 0,
    // self is skipped without using a slot, B goes to slot 1 and slot 2 stays empty.
    std::size_t next = 0;
    for (const auto& player : privatePlayerList.PLAYER) {
        if (player.userName == self) continue;
        // Players beyond the last slot are not shown but remain in privatePlayerList.
        if (next >= privateTablePlayerShareView.size()) break;
        if (auto* slot = privateTablePlayerShareView[next++]) slot->fill(player.fullName, player.image);
    }
    updateStart();
}

void PrivateTableShareView::updateStart() {
    if (!startPrivateGame) return;
    bool someone = false;
    for (const auto* slot : privateTablePlayerShareView)
        someone = someone || (slot && slot->filled());
    // Alone at the table there is nobody to play with yet.
    startPrivateGame->setInteractable(someone);
}

void PrivateTableShareView::copyCodeClick() {
    buttonSound();
    const std::string code = Prefs::instance().getString(Constants::PKeys::CODE);
    if (code.empty()) return;
    auto& clipboard = engine::Services::instance().clipboard;
    // The failure text covers both a missing clipboard service and a copy that reports failure.
    if (clipboard && clipboard->copy(code))
        showMessage("Code " + code + " copied");
    else
        showMessage("The code could not be copied");
}

void PrivateTableShareView::onCodeExpired(const net::PvObject& p) {
    auto answer = Ludo::model::RecordCodec::decode<Ludo::model::Responce>(p.ToString());
    if (!answer) return;
    // A true status means the code has expired; with false the stored code is kept and only the
    // message appears.
    if (answer->status) {
        // Cleared first, so that no later resume notice takes the player back to the dead table.
        Prefs::instance().setString(Constants::PKeys::CODE, "");
        ScreenHooks::run(ScreenHook::RequirePlayerNotFoundViewShow, answer->message);
    } else {
        showMessage(answer->message);
    }
}

void PrivateTableShareView::startGamePrivate() {
    buttonSound();
    if (!connected()) {
        showMessage(connectionLostText);
        return;
    }
    net::PvObject param;
    param.PutUtfString("CODE", Prefs::instance().getString(Constants::PKeys::CODE));
    ServerManager::Instance->PrivateStartRequest(param);
}

void PrivateTableShareView::onStart(const net::PvObject& p) {
    auto answer = Ludo::model::RecordCodec::decode<Ludo::model::Responce>(p.ToString());
    // Success changes nothing here: the server then sends every player of the table into the room.
    if (answer && !answer->status) showMessage(answer->message);
}

void PrivateTableShareView::backButtonClick() {
    buttonSound();
    // Only asks; the table is left once yesButtonClick() has sent the request and the server
    // agrees.
    if (privatRoomExitPanel) privatRoomExitPanel->setActive(true);
}

void PrivateTableShareView::yesButtonClick() {
    buttonSound();
    if (!connected()) {
        showMessage(connectionLostText);
        return;
    }
    net::PvObject param;
    param.PutUtfString("CODE", Prefs::instance().getString(Constants::PKeys::CODE));
    // The exit panel stays open until onUnJoin() receives a readable answer.
    ServerManager::Instance->PrivateUnJoinRequest(param);
}

void PrivateTableShareView::onUnJoin(const net::PvObject& p) {
    auto answer = Ludo::model::RecordCodec::decode<Ludo::model::Responce>(p.ToString());
    if (!answer) return;
    // Closes on a refusal too. Only a positive status gives up the code and the view; otherwise
    // the player stays at the table.
    if (privatRoomExitPanel) privatRoomExitPanel->setActive(false);
    if (answer->status) {
        Prefs::instance().setString(Constants::PKeys::CODE, "");
        hide();
    } else {
        showMessage(answer->message);
    }
}

void PrivateTableShareView::noButtonClick() {
    buttonSound();
    if (privatRoomExitPanel) privatRoomExitPanel->setActive(false);
}

void PrivateTableShareView::exitCloseButton() {
    noButtonClick();
}

void PrivateTableShareView::onJoinRoom(const net::PvObject& p) {
    // While hidden, room answers belong to the table selection.
    if (!gameObject().activeInHierarchy()) return;
    auto answer = Ludo::model::RecordCodec::decode<Ludo::model::Responce>(p.ToString());
    if (!answer) return;
    if (!answer->status) {
        showMessage(answer->message);
        return;
    }
    Prefs& prefs = Prefs::instance();
    prefs.setInt(Constants::PKeys::MULTI_PLAYER, 1);
    prefs.setInt(Constants::PKeys::roomCategory, answer->roomCategory);
    if (ui::SoundManager::instance) ui::SoundManager::instance->stopBackgroundMusic();
    // The room name is read from the raw event object, while status and category come from the
    // decoded record.
    prefs.setString(Constants::PKeys::ROOM_NAME, p.GetUtfString("ROOM_NAME"));
    // Requested after the Prefs writes, so the room's values are in place before the board scene
    // can start.
    engine::Engine::instance().scenes().loadSceneAsync(Constants::Scene::BOARD_SCENE);
    // The logged size is that of the whole list, including this player when listed: self and two
    // friends give 3, although only two slots are filled.
    if (hasPlayerList)
        engine::Services::instance().analytics->logEvent(
            "Board", "Play_With_Friend", static_cast<std::int64_t>(privatePlayerList.PLAYER.size()));
    else
        engine::Log::info("Private match started before any player list; Play_With_Friend not logged");
}

} // namespace ludo::lobby
