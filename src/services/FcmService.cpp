/*
 * Turns push messages into table offers. start waits for the push service to report itself
 * available, then attaches the token and message handlers and subscribes to the topics. A message
 * passes through offerOf, which checks its table; a visible one then asks the player in a dialog,
 * while a data-only one goes straight on. Both ways end in openScreen, which needs the lobby and
 * waits in stages for the connection and the selection panel before it chooses the table.
 */
#include "services/FcmService.hpp"

#include <charconv>
#include <limits>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/NotificationView.hpp"
#include "lobby/SelectionColor.hpp"
#include "model/Constants.hpp"
#include "net/PvServer.hpp"
#include "session/ServerManager.hpp"
#include "ui/LoaderView.hpp"

namespace ludo::services {

using engine::Log;
using LudoGame::Constants;

namespace {

constexpr const char* kLobbyScene = "LobbyScene";
// openScreen waits one second between checks, so this allows about ten seconds for the connection.
constexpr int kConnectionChecks = 10;
constexpr double kPanelRefreshSeconds = 1.05;
constexpr double kPanelRefreshLimit = 5.0;

bool inLobby() {
    // exists() is tested first, so instance() is not called when there is no engine.
    return engine::Engine::exists() && engine::Engine::instance().scenes().activeSceneName() == kLobbyScene;
}

bool connected() {
    auto* hub = session::ServerManager::Instance;
    return hub && hub->pvs && hub->pvs->isConnected();
}

} // namespace

FcmService::FcmService() : KeptSingleton(this) {}

FcmService::~FcmService() = default;

void FcmService::awake() {
    dropIfDuplicate();
}

void FcmService::start() {
    if (isDuplicate()) return;
    auto& push = *engine::Services::instance().push;
    engine::Weak<FcmService> self(this);
    // The answer may come after start has returned. The service object behind push must still
    // exist then, while this component may have gone, which is why it is held weakly.
    push.start([self, &push](bool available, const std::string& status) {
        FcmService* fcm = self.get();
        if (!fcm) return;
        if (!available) {
            Log::warn("FcmService: push messages are not available: {}", status);
            return;
        }
        // The handlers are attached before the topics are subscribed, so a topic's messages find a
        // listener.
        fcm->token_ = push.tokenEvent.add([self](const std::string& token) {
            if (auto* f = self.get()) f->onTokenReceived(token);
        });
        fcm->message_ = push.messageEvent.add([self](const engine::PushMessage& m) {
            if (auto* f = self.get()) f->onMessageReceived(m);
        });
        push.subscribe("joingame");
        push.subscribe("promotion");
    });
}

void FcmService::onTokenReceived(const std::string& token) {
    // The token identifies this device to the operator; it is not written to the log.
    engine::Prefs::instance().setString(Constants::PKeys::Token, token);
    Log::info("FcmService: received a push token");
}

std::optional<FcmService::Offer> FcmService::offerOf(const engine::PushMessage& message) {
    auto players = message.data.find("players");
    auto id = message.data.find("id");
    if (players == message.data.end() || id == message.data.end()) return std::nullopt;
    const std::string& p = players->second;
    if (p != "2" && p != "3" && p != "4") return std::nullopt;
    const std::string& text = id->second;
    // Digits only: from_chars alone would take a sign or stop at the first letter.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // Ten digits is the length of 2147483647, so the value always fits a long long and the range
    // test below can decide: "9999999999" parses but is too large, "0" is too small, and "007"
    // becomes 7.
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 1 || value > std::numeric_limits<int>::max()) return std::nullopt;
    return Offer{p, static_cast<int>(value)};
}

void FcmService::onMessageReceived(const engine::PushMessage& message) {
    // A message that lacks these keys is ordinary and is logged as information; one that has them
    // with unusable values gets a warning below.
    const bool names = message.data.count("players") && message.data.count("id");
    if (!names) {
        Log::info("FcmService: a push message without a table (\"players\" and \"id\"); nothing to offer");
        return;
    }
    const auto offer = offerOf(message);
    if (!offer) {
        Log::warn("FcmService: ignored a push message whose table is not usable (players must be 2, 3 or 4, "
                  "id a whole number from 1 to 2147483647)");
        return;
    }
    if (message.hasNotification) {
        // Recorded for visible messages alone; a data-only offer leaves both fields unchanged. The
        // id is written back from its number, so "007" is kept as "7".
        players = offer->players;
        gameId = std::to_string(offer->id);
        const std::string text = message.title + "\n" + message.body;
        engine::Weak<FcmService> self(this);
        // The dialog is answered after this call has returned, so its handler needs its own copy
        // of the offer.
        const Offer chosen = *offer;
        lobby::NotificationView::show(
            text,
            [self, chosen] {
                // The player may have left the lobby while the dialog was open, so the scene is
                // tested at the press. The dialog closes whether or not the table can be opened.
                FcmService* fcm = self.get();
                if (fcm && inLobby()) fcm->startRoutine(fcm->openScreen(chosen.players, chosen.id));
                lobby::NotificationView::hide();
            },
            [] { lobby::NotificationView::hide(); });
        auto& system = *engine::Services::instance().notifications;
        // The system notification is an addition for a player who is looking elsewhere; the dialog
        // above waits in the game in either case.
        if (!system.focused()) system.notify(message.title, message.body);
        return;
    }
    // Data only: the player opened the game from the message.
    if (!inLobby()) {
        Log::info("FcmService: a table offer outside the lobby is not opened");
        return;
    }
    // An openScreen from an earlier message may still be waiting; left running, it could choose
    // its old table after the new one.
    stopAllRoutines();
    startRoutine(openScreen(offer->players, offer->id));
}

// Both parameters are values because the routine outlives the call that starts it. It ends quietly
// when the lobby or its panel is missing.
engine::Routine FcmService::openScreen(std::string offeredPlayers, int offeredGameId) {
    co_await engine::endOfFrame();
    if (!lobby::LobbyView::instance) co_return;
    const engine::Time& clock = engine::Engine::instance().time();
    // Both clocks are noted before the panel is opened, so the waits that follow count towards its
    // refresh time.
    const double opened = clock.time, openedReal = clock.realtime;
    lobby::LobbyView::instance->playOnlineClick();
    if (ui::LoaderView::instance) ui::LoaderView::instance->show("Please Wait");
    co_await engine::waitRealtime(0.5);
    // An existing connection skips this wait. After the last check the routine goes on even
    // without one.
    for (int i = 0; i < kConnectionChecks && !connected(); ++i)
        co_await engine::waitRealtime(1.0);
    co_await engine::waitRealtime(0.5);
    // The panel shows its first table again one second (game time) after it opens; the preselection
    // comes after that, or it would be undone. A paused game gets a few real seconds at most.
    co_await engine::waitUntil([&clock, opened, openedReal] {
        // With a connection at once, the two half-second waits have used about 1 s, and this lasts
        // a moment longer. After a 4 s wait for the connection in a running game it holds
        // immediately. If game time stands still, the second test ends the wait 5 s after opening.
        return clock.time - opened > kPanelRefreshSeconds || clock.realtime - openedReal > kPanelRefreshLimit;
    });
    // The lobby may have gone meanwhile; its panels went with it.
    auto* lobbyView = lobby::LobbyView::instance;
    if (!lobbyView || !lobbyView->selectColorAndPlayerPanel) co_return;
    auto* panel = lobbyView->selectColorAndPlayerPanel;
    // The routine belongs to the panel, not to this service, so its lifetime follows the panel;
    // the handle lets this routine see when it ends.
    const engine::RoutineHandle preselection =
        panel->startRoutine(panel->selectGameId(std::move(offeredPlayers), offeredGameId));
    // The loader covered the wait; once the table is chosen (or the panel has gone) it has done its
    // work, rather than hiding the chosen table until its own 15 s limit.
    auto& routines = engine::Engine::instance().routines();
    // The handle is polled because the selection can end in two ways, by finishing or by the panel
    // going away, and isRunning covers both.
    co_await engine::waitUntil([&routines, preselection] { return !routines.isRunning(preselection); });
    if (ui::LoaderView::instance) ui::LoaderView::instance->hide();
}

} // namespace ludo::services
