// PrivateTableShareView: the waiting room of a private table. Shows the code, the entry amount, the
// player and one slot per other player; the host starts the match, anyone may leave; an expired code
// ends the wait. Listens to the hub from its first showing until the lobby scene goes.
#pragma once

#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "lobby/ClickBindings.hpp"
#include "model/PrivatePlayerList.hpp"
#include "net/PvObject.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace ludo::engine

namespace ludo::lobby {

class PrivateTablePlayerShareView;

class PrivateTableShareView : public engine::Component {
public:
    /// Set when built, so the view is reachable while hidden; cleared when destroyed.
    static PrivateTableShareView* instance;

    static constexpr const char* connectionLostText = "Connection lost \n Please check your Connection";

    PrivateTableShareView();
    ~PrivateTableShareView() override;

    // Scene references.
    std::vector<PrivateTablePlayerShareView*> privateTablePlayerShareView;
    engine::Image* userImage = nullptr;
    engine::Text* fullName = nullptr;
    engine::Text* entryAmount = nullptr;
    engine::Text* createRoomCode = nullptr;
    engine::Button* startPrivateGame = nullptr;
    /// Beside the code: puts it on the clipboard.
    engine::Button* copyCodeButton = nullptr;
    engine::GameObject* privatRoomExitPanel = nullptr;
    ClickBindings clicks;

    /// The last player list received.
    Ludo::model::PrivatePlayerList privatePlayerList;
    /// Whether a player list has arrived since the view was last opened.
    bool hasPlayerList = false;

    void showForCreatRoom();
    void showForJoinRoom();
    void hide();
    /// The copy button: the table's code onto the clipboard, and a word that it is there.
    void copyCodeClick();
    /// Start can be pressed once somebody else sits at the table.
    void updateStart();
    void startGamePrivate();
    void backButtonClick();
    void yesButtonClick();
    void noButtonClick();
    void exitCloseButton();

protected:
    void update() override;

private:
    void open(bool host);
    void listen();
    void buttonSound();
    void onPlayerList(const net::PvObject& p);
    void onCodeExpired(const net::PvObject& p);
    void onStart(const net::PvObject& p);
    void onUnJoin(const net::PvObject& p);
    void onJoinRoom(const net::PvObject& p);

    std::vector<engine::Subscription> hub_;
};

} // namespace ludo::lobby
