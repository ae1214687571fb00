// SelectionColor: the table selection panel. The lobby holds four of them (online table, private
// table, against the computer, pass-and-play); the lobby's mode flags decide what a panel does.
//
//   show: fade in, listen to its toggle groups and the hub, reset the position and "PlayerType",
//         then (when the scene marked it with `check`) preselect two players or single play and ask
//         for the table list.
//   list: held for the whole run by all panels; filtered by player count; plus/minus step through it.
//   play: join an online table, create or join a private table, start against the computer, or hand
//         over to the local player entry.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Routine.hpp"
#include "engine/resources/Sprite.hpp"
#include "lobby/ClickBindings.hpp"
#include "model/Game.hpp"
#include "model/GameListResponse.hpp"
#include "model/Responce.hpp"
#include "net/PvObject.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class Image;
class InputField;
class Text;
class Toggle;
class ToggleGroup;
} // namespace ludo::engine

namespace ludo::lobby {

class SelectionColor : public engine::Component {
public:
    /// The play mode a panel serves, read from the lobby's flags.
    enum class Mode { none, online, friends, computer, local };

    static constexpr const char* connectionLostText = "Connection lost \n Please check your Connection";

    // Scene references.
    engine::ToggleGroup* selectPinColorToggleGroup = nullptr;
    engine::ToggleGroup* selectPinPlayerToggleGroup = nullptr;
    engine::ToggleGroup* selectSingleOrTeamupToggleGroup = nullptr;
    /// The colour toggles in colour-index order: blue, red, green, yellow.
    std::vector<engine::Toggle*> pinToggleButtons;
    engine::Text* EntryAmountText = nullptr;
    engine::Text* WinAmountText = nullptr;
    engine::Button* addButton = nullptr;
    engine::Button* minusButton = nullptr;
    engine::GameObject* createPrivateTablePanel = nullptr;
    engine::GameObject* joinPrivateTablePanel = nullptr;
    /// The create and join tab buttons.
    std::array<engine::Button*, 2> privateTableButton{};
    /// [0] the look of the selected tab, [1] of the other one.
    std::array<engine::SpritePtr, 2> selectedSprites{};
    engine::InputField* privateJoinRoomCode = nullptr;
    /// Unset: the panel skips the mode set-up when shown.
    engine::Text* check = nullptr;
    engine::GameObject* popUp = nullptr;
    /// The shade behind the panel.
    engine::Image* background = nullptr;
    /// The scene binds the panel's buttons here.
    ClickBindings clicks;

    // State.
    int pinToggleIndex = 1;
    int playerToggleIndex = 0;
    /// The table list of the run, shared by every panel.
    static inline std::optional<Ludo::model::GameListResponse> gameListResponse;
    std::vector<Ludo::model::Game> filtergame;
    int increaseDecreaseNumber = -1;
    int gameID = 0;
    Ludo::model::Responce responce;

    /// The mode this panel serves now.
    Mode mode() const;

    // Operations.
    void backButtonClick();
    void hide();
    void add();
    void minus();
    void OnPlayButtonClick();
    void playWithFriendPlayButtonClick();
    void privateJoinRoomClick();
    void createButtonPrivateTableClick();
    void joinButtonPrivateTableClick();
    void withComputerPlayerButtonClick();
    void nextButtonClick();
    void Select2Player();
    void Select4Player();
    void seclectSinglePlayer();
    void againCallForGameListRequest();
    void gameFilter(int maxPlayer);
    /// Preselects a table (a push message asked for it); a routine of this panel.
    engine::Routine selectGameId(std::string players, int gameIdselected);

    /// The player count that "PlayerType" names: 2, 4 or 3; 0 for anything else.
    static int playerCountOf(const std::string& playerType);

protected:
    void onEnable() override;
    void start() override;
    void update() override;
    void onDisable() override;

private:
    void listenToGroup(engine::ToggleGroup* group, void (SelectionColor::*handler)(engine::Toggle&));
    void onColorToggle(engine::Toggle& toggle);
    void onPlayerToggle(engine::Toggle& toggle);
    void onSingleOrTeamToggle(engine::Toggle& toggle);
    void selectToggle(engine::ToggleGroup* group, const char* name);
    /// One step forward through `filtergame`, as the plus button does, without the sound.
    void stepForward(bool resetText);
    void showPosition(int k);
    void markTabs(bool createActive);
    void buttonSound();

    void onGameList(const net::PvObject& param);
    void onJoinRoom(const net::PvObject& param);
    void onPrivateCreate(const net::PvObject& param);
    void onPrivateJoin(const net::PvObject& param);
    /// The common part of a create or join answer: stores the table's code, or clears it and shows
    /// the server's message. True when the table is ours.
    bool acceptPrivateTable(const net::PvObject& param);

    std::vector<engine::Subscription> listening_;
    bool closing_ = false;
};

} // namespace ludo::lobby
