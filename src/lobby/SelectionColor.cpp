/*
 * Turns toggle choices and button taps into stored preferences and server requests, and turns the
 * answers into a scene change or the next dialog. Showing the panel subscribes to its toggles and
 * to the hub's events; disabling it drops those subscriptions. The table list goes from the shared
 * gameListResponse through gameFilter into filtergame, where stepForward and showPosition pick one
 * entry and put its id in gameID. The online play and private create buttons send that id and
 * refuse while it is 0. What a panel does depends on mode(), which is read afresh from the lobby's
 * flags instead of being stored.
 */
#include "lobby/SelectionColor.hpp"

#include <charconv>
#include <utility>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/tween/TweenEngine.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/ui/ToggleGroup.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/PrivateTableShareView.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Constants.hpp"
#include "model/RecordCodec.hpp"
#include "session/ServerManager.hpp"
#include "ui/LoaderView.hpp"
#include "ui/MessageView.hpp"
#include "ui/PopupAnimation.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::lobby {

using engine::Prefs;
using LudoGame::Constants;
using session::ServerManager;

namespace {

constexpr double kFadeSeconds = 0.3;
constexpr float kShadeAlpha = 0.7f;

// Tests the pointers in order, so a missing hub or connection object counts as not connected.
// Callers rely on true to use ServerManager::Instance without a check of their own.
bool connected() {
    auto* hub = ServerManager::Instance;
    return hub && hub->pvs && hub->pvs->isConnected();
}

// Falls back to the log in a scene without a message dialog, so callers need no null check.
void showMessage(const std::string& text) {
    if (ui::MessageView::instance)
        ui::MessageView::instance->show(text);
    else
        engine::Log::info("Message dialog missing: {}", text);
}

void showLoader() {
    if (ui::LoaderView::instance) ui::LoaderView::instance->show("Please Wait");
}

void hideLoader() {
    if (ui::LoaderView::instance) ui::LoaderView::instance->hide();
}

// The count comes from the stored "PlayerType", not from the panel's toggles, so it is the last
// saved choice; an unknown name is logged as 0.
void logBoard(const char* parameter) {
    const int count =
        SelectionColor::playerCountOf(Prefs::instance().getString("PlayerType", "2playerToggle"));
    engine::Services::instance().analytics->logEvent("Board", parameter, count);
}

} // namespace

// The flags are tested in a fixed order and the first one set wins: with onlineMultiPlayer and
// playWithFriend both set, the result is online. Without a lobby it is none, and add, minus and
// stepForward then return early.
SelectionColor::Mode SelectionColor::mode() const {
    const LobbyView* lobby = LobbyView::instance;
    if (!lobby) return Mode::none;
    if (lobby->onlineMultiPlayer) return Mode::online;
    if (lobby->playWithFriend) return Mode::friends;
    if (lobby->playWithComputer) return Mode::computer;
    if (lobby->playWithLocalFriend) return Mode::local;
    return Mode::none;
}

int SelectionColor::playerCountOf(const std::string& playerType) {
    if (playerType == "2playerToggle") return 2;
    if (playerType == "4playerToggle") return 4;
    if (playerType == "3playerToggle") return 3;
    return 0;
}

void SelectionColor::buttonSound() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
}

// --- show and hide ------------------------------------------------------------------------------------

void SelectionColor::onEnable() {
    // Undoes what hide() set; otherwise update() would go on ignoring the back key after the panel
    // is shown again.
    closing_ = false;
    ui::PopupAnimation::growIn(background, kShadeAlpha, popUp, kFadeSeconds);

    Prefs& prefs = Prefs::instance();
    // Every showing starts from single play. In this class only onSingleOrTeamToggle, heard in
    // local mode, changes the value afterwards.
    prefs.setString(Constants::PKeys::SINGLE_ORTEAM_UP, "singlePlayerToggle");

    const Mode m = mode();
    listenToGroup(selectPinColorToggleGroup, &SelectionColor::onColorToggle);
    // A group is heard only where its choice counts: player count online and against the computer,
    // single or team play in local mode. A friends panel hears the colour group alone.
    if (m == Mode::online || m == Mode::computer)
        listenToGroup(selectPinPlayerToggleGroup, &SelectionColor::onPlayerToggle);
    if (m == Mode::local)
        listenToGroup(selectSingleOrTeamupToggleGroup, &SelectionColor::onSingleOrTeamToggle);
    // These callbacks capture this, so their subscriptions are kept in listening_, which onDisable
    // empties.
    listening_.push_back(
        ServerManager::JoinRoomEventer.add([this](const net::PvObject& p) { onJoinRoom(p); }));
    listening_.push_back(ServerManager::PrivateCreateResponseEventer.add(
        [this](const net::PvObject& p) { onPrivateCreate(p); }));
    listening_.push_back(
        ServerManager::PrivateJoinResponseEventer.add([this](const net::PvObject& p) { onPrivateJoin(p); }));
    listening_.push_back(
        ServerManager::GameListResponseEventer.add([this](const net::PvObject& p) { onGameList(p); }));

    // -1 stands for "no entry shown yet": the next stepForward raises it to 0 and shows the first
    // table.
    increaseDecreaseNumber = -1;
    // An unset key already reads as two players, so nothing is written in that case.
    if (prefs.getString("PlayerType", "2playerToggle") != "2playerToggle")
        prefs.setString("PlayerType", "2playerToggle");

    if (!check) return;
    // Runs shortly after onEnable, with the toggle listeners above in place, so a toggle that
    // changes to on reaches onPlayerToggle and, through it, gameFilter(2).
    if (m == Mode::online || m == Mode::computer) (void)invoke([this] { Select2Player(); }, 0.01);
    if (m == Mode::local) (void)invoke([this] { seclectSinglePlayer(); }, 0.01);
    // The tab look follows the create panel's real state; without a create panel the join tab is
    // marked.
    if (m == Mode::friends) markTabs(createPrivateTablePanel && createPrivateTablePanel->activeSelf());
    // Filters the shared list when one is there, and asks the server for it otherwise.
    if (m == Mode::friends || m == Mode::online) (void)invoke([this] { againCallForGameListRequest(); }, 1.0);
}

void SelectionColor::start() {
    // First showing only: the stored colour comes back on.
    Prefs& prefs = Prefs::instance();
    // 1 means a match without the computer. withComputerPlayerButtonClick writes 0, and the board
    // compares with 0.
    prefs.setInt(Constants::PKeys::COMPUTER_PLAYER, 1);
    // An unset preference gives 1, the red entry in onColorToggle's table. The range and null
    // tests below keep an outdated index or an unassigned toggle from being used.
    pinToggleIndex = prefs.getInt("IndexPinValue", 1);
    if (pinToggleIndex >= 0 && pinToggleIndex < static_cast<int>(pinToggleButtons.size()) &&
        pinToggleButtons[pinToggleIndex])
        pinToggleButtons[pinToggleIndex]->setIsOn(true);
}

// Several panels listen to the same hub events, so a hidden one must let go here; otherwise it
// would act on a join or create answer meant for the panel on screen.
void SelectionColor::onDisable() {
    listening_.clear();
}

void SelectionColor::update() {
    // While the panel shrinks away it is still updated; closing_ keeps a second back key from
    // starting hide() again.
    if (engine::Engine::instance().backKeyDown() && !closing_) backButtonClick();
}

void SelectionColor::backButtonClick() {
    hide();
}

void SelectionColor::hide() {
    engine::Engine::resetTimeScales();
    buttonSound();
    closing_ = true;
    ui::PopupAnimation::shrinkAway(popUp, gameObject(), kFadeSeconds, background);
}

// --- toggles ------------------------------------------------------------------------------------------

void SelectionColor::listenToGroup(engine::ToggleGroup* group,
                                   void (SelectionColor::*handler)(engine::Toggle&)) {
    // Adds one subscription per toggle. A toggle reports going off as well as going on, and only
    // the latter reaches the handler, so one choice runs it once. The weak reference turns the
    // callback into a no-op when the toggle is gone.
    if (!group) return;
    for (engine::Toggle* t : group->toggles()) {
        engine::Weak<engine::Toggle> weak(t);
        listening_.push_back(t->onValueChanged.add([this, weak, handler](bool on) {
            if (auto* toggle = weak.get(); toggle && on) (this->*handler)(*toggle);
        }));
    }
}

// The toggle's object name is stored as it is, because the board reads "pinColor" back to decide
// its turn. The index is stored beside it for start() to restore the toggle; a name outside the
// table changes "pinColor" alone.
void SelectionColor::onColorToggle(engine::Toggle& toggle) {
    buttonSound();
    const std::string& name = toggle.gameObject().name();
    Prefs& prefs = Prefs::instance();
    prefs.setString("pinColor", name);
    static constexpr const char* colours[] = {"BluePinToggle", "RedPinToggle", "GreenPinToggle",
                                              "YellowPinToggle"};
    for (int i = 0; i < 4; ++i)
        if (name == colours[i]) {
            pinToggleIndex = i;
            prefs.setInt("IndexPinValue", i);
        }
}

// The position is reset before filtering, so the step inside gameFilter lands on the first table
// of the new count. "4playerToggle", for example, stores index 1, filters for four players and
// shows entry 0.
void SelectionColor::onPlayerToggle(engine::Toggle& toggle) {
    buttonSound();
    increaseDecreaseNumber = -1;
    const std::string& name = toggle.gameObject().name();
    Prefs& prefs = Prefs::instance();
    prefs.setString("PlayerType", name);
    if (name == "2playerToggle") {
        prefs.setInt("IndexPlayerValue", 0);
        playerToggleIndex = 0;
        gameFilter(2);
    } else if (name == "4playerToggle") {
        prefs.setInt("IndexPlayerValue", 1);
        playerToggleIndex = 1;
        gameFilter(4);
    } else if (name == "3playerToggle") {
        // Three players have no tables of their own: the shown table stays.
        prefs.setInt("IndexPlayerValue", 2);
        playerToggleIndex = 2;
    }
}

// Other names are ignored, so a stray toggle in the group cannot store a value besides these two.
void SelectionColor::onSingleOrTeamToggle(engine::Toggle& toggle) {
    buttonSound();
    const std::string& name = toggle.gameObject().name();
    if (name == "singlePlayerToggle" || name == "TeamUpplayerToggle")
        Prefs::instance().setString(Constants::PKeys::SINGLE_ORTEAM_UP, name);
}

// Switches on the first toggle of that name and leaves the rest to the group's listener, so a
// choice made by code takes the same path as a tap.
void SelectionColor::selectToggle(engine::ToggleGroup* group, const char* name) {
    if (!group) return;
    for (engine::Toggle* t : group->toggles())
        if (t->gameObject().name() == name) {
            t->setIsOn(true);
            return;
        }
}

void SelectionColor::Select2Player() {
    selectToggle(selectPinPlayerToggleGroup, "2playerToggle");
}

void SelectionColor::Select4Player() {
    selectToggle(selectPinPlayerToggleGroup, "4playerToggle");
}

void SelectionColor::seclectSinglePlayer() {
    selectToggle(selectSingleOrTeamupToggleGroup, "singlePlayerToggle");
}

// --- the table list -----------------------------------------------------------------------------------

void SelectionColor::againCallForGameListRequest() {
    // Starts over from the first entry. With a list at hand it filters at once and sends nothing;
    // otherwise it sends a request and onGameList filters when the answer comes.
    increaseDecreaseNumber = -1;
    const Mode m = mode();
    if (gameListResponse) {
        if (m == Mode::friends) gameFilter(4);
        if (m == Mode::online) gameFilter(2);
    } else if ((m == Mode::friends || m == Mode::online) && ServerManager::Instance) {
        ServerManager::Instance->GameListRequest(net::PvObject());
    }
}

void SelectionColor::onGameList(const net::PvObject& param) {
    // An unreadable answer leaves the shared list as it was. A readable one replaces it for all
    // panels, and the listening panel filters again for its own mode.
    auto list = Ludo::model::RecordCodec::decode<Ludo::model::GameListResponse>(param.ToString());
    if (!list) {
        engine::Log::warn("GameListRequest answer held no table list; ignored");
        return;
    }
    gameListResponse = std::move(*list);
    const Mode m = mode();
    // Private tables are always filtered for four players. Online, toggle index 1 means four; 0
    // and 2 both take the two-player list.
    if (m == Mode::friends) gameFilter(4);
    // The chosen player count stays: a late answer must not put a two-player table under the
    // four-player toggle (a table offered by a push message comes with its count chosen).
    if (m == Mode::online) gameFilter(playerToggleIndex == 1 ? 4 : 2);
}

// Rebuilds filtergame with the entries of exactly this player count and steps once. The position
// is not reset here: callers that want the first entry set it to -1 beforehand.
void SelectionColor::gameFilter(int maxPlayer) {
    filtergame.clear();
    if (gameListResponse)
        for (const auto& g : gameListResponse->GAME)
            if (g.maxPlayer == maxPlayer) filtergame.push_back(g);
    stepForward(true);
}

// With three entries the position goes from -1 to 0, 1 and 2, and a further step shows 2 again. A
// position left beyond the end of a shorter list returns before it is used as an index.
void SelectionColor::stepForward(bool resetText) {
    const Mode m = mode();
    if (m != Mode::online && m != Mode::friends) return;
    if (resetText && EntryAmountText) EntryAmountText->text = "0";
    const int count = static_cast<int>(filtergame.size());
    if (count == 0 || increaseDecreaseNumber >= count) return;
    if (increaseDecreaseNumber < count - 1) ++increaseDecreaseNumber;
    showPosition(increaseDecreaseNumber);
}

// k must be a valid index into filtergame; it is not checked here.
void SelectionColor::showPosition(int k) {
    const Ludo::model::Game& g = filtergame[static_cast<std::size_t>(k)];
    const std::string entry = LobbyView::plainDecimal(g.maxAmount);
    if (EntryAmountText) EntryAmountText->text = entry;
    if (WinAmountText && mode() != Mode::friends) WinAmountText->text = LobbyView::plainDecimal(g.winAmount);
    // The stored amount is parsed back from the shown text, so both agree. from_chars ignores the
    // locale and leaves `stored` at 0 when the text does not start with a number.
    float stored = 0;
    const std::string& shown = EntryAmountText ? EntryAmountText->text : entry;
    std::from_chars(shown.data(), shown.data() + shown.size(), stored);
    Prefs::instance().setFloat(Constants::PKeys::ENTRY_AMOUNT, stored);
    gameID = g.id;
}

void SelectionColor::add() {
    const Mode m = mode();
    if (m != Mode::online && m != Mode::friends) return;
    buttonSound();
    stepForward(true);
}

void SelectionColor::minus() {
    const Mode m = mode();
    if (m != Mode::online && m != Mode::friends) return;
    buttonSound();
    // At position 0 or -1 the tap only makes its sound; stepping down does not wrap round to the
    // last table.
    if (increaseDecreaseNumber <= 0 || filtergame.empty()) return;
    --increaseDecreaseNumber;
    showPosition(increaseDecreaseNumber);
}

// `players` is taken by value because the routine outlives the call that started it.
engine::Routine SelectionColor::selectGameId(std::string players, int gameIdselected) {
    const Mode m = mode();
    if (m != Mode::online && m != Mode::friends) co_return;
    buttonSound();
    if (EntryAmountText) EntryAmountText->text = "0";
    int countdown = 10;
    while (filtergame.empty()) {
        co_await engine::waitRealtime(1.0);
        --countdown;
        // Waits up to ten real seconds and asks at each even count, 8, 6, 4, 2 and 0, so every
        // second second.
        if (countdown % 2 == 0) againCallForGameListRequest();
        if (countdown <= 0) break;
    }
    // Switching the toggle can refill filtergame through onPlayerToggle, so the count below has to
    // be read after it.
    if (players == "2") Select2Player();
    if (players == "4") Select4Player();
    const int count = static_cast<int>(filtergame.size());
    // The walk stops at the matching id or at the last entry, so an id that is not listed leaves
    // the last table chosen.
    while (gameID != gameIdselected && count > 0 && increaseDecreaseNumber < count - 1)
        stepForward(false);
}

// --- playing ------------------------------------------------------------------------------------------

void SelectionColor::OnPlayButtonClick() {
    buttonSound();
    // gameID stays 0 until showPosition has picked a table, so a tap before the list arrives gets
    // the same message as a lost connection.
    if (!connected() || gameID == 0) {
        showMessage(connectionLostText);
        return;
    }
    net::PvObject param;
    param.PutInt("GAME_ID", gameID);
    ServerManager::Instance->joinRoomRequest(param);
}

void SelectionColor::onJoinRoom(const net::PvObject& param) {
    auto answer = Ludo::model::RecordCodec::decode<Ludo::model::Responce>(param.ToString());
    if (!answer) return;
    responce = *answer;
    // A refusal shows the server's message and leaves the panel open for another choice.
    if (!responce.status) {
        showMessage(responce.message);
        return;
    }
    Prefs& prefs = Prefs::instance();
    // The board's enterTable reads this flag and ROOM_NAME to ask for its seats, so both are
    // stored before the scene load is started.
    prefs.setInt(Constants::PKeys::MULTI_PLAYER, 1);
    prefs.setInt(Constants::PKeys::roomCategory, responce.roomCategory);
    if (ui::SoundManager::instance) ui::SoundManager::instance->stopBackgroundMusic();
    prefs.setString(Constants::PKeys::ROOM_NAME, param.GetUtfString("ROOM_NAME"));
    engine::Engine::instance().scenes().loadSceneAsync(Constants::Scene::BOARD_SCENE);
    if (mode() == Mode::online) logBoard("Online_Multiplayer");
}

void SelectionColor::playWithFriendPlayButtonClick() {
    buttonSound();
    if (!connected() || gameID == 0) {
        showMessage(connectionLostText);
        return;
    }
    net::PvObject param;
    param.PutInt("GAME_ID", gameID);
    ServerManager::Instance->PrivateCreateRequest(param);
    // Stays up until acceptPrivateTable hides it on the answer.
    showLoader();
}

void SelectionColor::onPrivateCreate(const net::PvObject& param) {
    if (!acceptPrivateTable(param)) return;
    if (PrivateTableShareView::instance) PrivateTableShareView::instance->showForCreatRoom();
    hide();
}

bool SelectionColor::acceptPrivateTable(const net::PvObject& param) {
    // Comes first, so an unreadable or refused answer does not leave the loader over the panel.
    hideLoader();
    auto answer = Ludo::model::RecordCodec::decode<Ludo::model::Responce>(param.ToString());
    if (!answer) return false;
    responce = *answer;
    Prefs& prefs = Prefs::instance();
    if (!responce.status) {
        prefs.setString(Constants::PKeys::CODE, "");
        showMessage(responce.message);
        return false;
    }
    prefs.setString(Constants::PKeys::CODE, param.GetUtfString("CODE"));
    return true;
}

void SelectionColor::privateJoinRoomClick() {
    buttonSound();
    // No gameID test here, unlike the create path: the typed code names the table.
    if (!connected()) {
        showMessage(connectionLostText);
        return;
    }
    net::PvObject param;
    param.PutUtfString("CODE", privateJoinRoomCode ? privateJoinRoomCode->text() : std::string());
    ServerManager::Instance->PrivateJoinRequest(param);
    showLoader();
}

void SelectionColor::onPrivateJoin(const net::PvObject& param) {
    if (!acceptPrivateTable(param)) return;
    if (PrivateTableShareView::instance) PrivateTableShareView::instance->showForJoinRoom();
    hide();
}

// The two tabs get opposite sprites: with createActive the create button takes sprite 0 and the
// join button sprite 1, otherwise the other way round.
void SelectionColor::markTabs(bool createActive) {
    auto look = [](engine::Button* b, const engine::SpritePtr& s) {
        if (!b) return;
        if (auto* img = b->gameObject().getComponent<engine::Image>()) img->sprite = s;
    };
    look(privateTableButton[0], selectedSprites[createActive ? 0 : 1]);
    look(privateTableButton[1], selectedSprites[createActive ? 1 : 0]);
}

void SelectionColor::createButtonPrivateTableClick() {
    buttonSound();
    if (createPrivateTablePanel) createPrivateTablePanel->setActive(true);
    if (joinPrivateTablePanel) joinPrivateTablePanel->setActive(false);
    markTabs(true);
}

void SelectionColor::joinButtonPrivateTableClick() {
    buttonSound();
    if (createPrivateTablePanel) createPrivateTablePanel->setActive(false);
    if (joinPrivateTablePanel) joinPrivateTablePanel->setActive(true);
    markTabs(false);
}

void SelectionColor::withComputerPlayerButtonClick() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->stopBackgroundMusic();
    buttonSound();
    // The board takes a stored 0 as a computer match, so this is written before its scene is
    // loaded.
    Prefs::instance().setInt(Constants::PKeys::COMPUTER_PLAYER, 0);
    engine::Engine::instance().scenes().loadSceneAsync(Constants::Scene::WITH_COMPUTER_BOARD_SCENE);
    logBoard("Play_With_Computer");
}

void SelectionColor::nextButtonClick() {
    buttonSound();
    // True means a registered screen took over, so the board scene is not loaded from here.
    if (ScreenHooks::run(ScreenHook::LocalPlayerForSingleViewShow)) {
        // The players' set-up takes this panel's place rather than opening over it.
        gameObject().setActive(false);
        return;
    }
    // Without the local player entry the names stay the board's defaults; the game is still playable.
    if (ui::SoundManager::instance) ui::SoundManager::instance->stopBackgroundMusic();
    engine::Engine::instance().scenes().loadSceneAsync(Constants::Scene::LOCAL_BOARD_SCENE);
}

} // namespace ludo::lobby
