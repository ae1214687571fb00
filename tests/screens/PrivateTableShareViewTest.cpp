// The private-table view against the real hub and a scripted game-server peer: the player list
// pushes, the host's start button, leaving, the code expiry and the way back after a restart.
#include "lobby/PrivateTableShareView.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/services/Services.hpp"
#include "frontend/headless/HeadlessClipboardService.hpp"

#include "engine/resources/Resources.hpp"
#include "frontend/headless/HeadlessAnalyticsService.hpp"
#include "screens/LobbyFixture.hpp"

namespace {

using ludo::lobby::PrivateTableShareView;
using ludo::lobby::ScreenHook;
using ludo::lobby::ScreenHooks;
using ludo::testsupport::LobbyFixture;
using ludo::testsupport::ScriptedPeer;
using LudoGame::Constants;
namespace json = boost::json;

// Builds one entry of a player list with the keys the server uses. The image is a number as text,
// which the view turns into a sprite name: "5" becomes "Avtar/5".
json::object player(const std::string& userName, const std::string& fullName, const std::string& image) {
    return {{"userName", userName}, {"fullName", fullName}, {"image", image}};
}

// Starts each test signed in, in the lobby, with a scripted peer playing the server. Tests call
// the view or push server events through the peer, then check the view, the stored settings and
// the requests the peer received. The signed-in player is "asha", shown as Asha Rao with picture
// 3, so lists that contain her include the player.
class PrivateTableShareViewTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        // The peer has to exist before the lobby is entered and the player signs in, since both
        // steps talk to it. What they send is then drained, so later drains return just the
        // requests a test causes.
        peer_.emplace(peerOptions());
        enterLobby(*peer_);
        signIn(*peer_);
        (void)drain(*peer_);
    }
    void TearDown() override {
        LobbyFixture::TearDown();
        // The peer goes last, so it still exists while the base fixture tears down.
        peer_.reset();
    }
    // Looked up on each call and not kept, so that tests read the current view even after a
    // restart.
    PrivateTableShareView& view() { return *PrivateTableShareView::instance; }

    /// Each slot as "name" or "" when empty (its picture hidden).
    std::vector<std::string> slots() {
        // An unfilled slot that still has a name gives "<stale name>", so a test expecting ""
        // fails if clearing a slot hid the picture but left the text behind.
        std::vector<std::string> out;
        for (auto* s : view().privateTablePlayerShareView)
            out.push_back(s->filled() ? s->fullName->text
                                      : (s->fullName->text.empty() ? "" : "<stale name>"));
        return out;
    }
    void pushPlayers(const json::array& players) {
        // Makes the wait specific to this push. On the first call before is 0 and the wait ends
        // once handled_ reaches 1; on the second before is 1, so the event counted earlier is not
        // enough and a new one must be handled.
        const std::size_t before = pushes_;
        ++pushes_;
        auto sub = ludo::session::ServerManager::PrivatePlayerListEventer.add(
            [this](const ludo::net::PvObject&) { ++handled_; });
        push(*peer_, "PrivatePlayerListEvent", {{"status", true}, {"PLAYER", players}},
             [&] { return handled_ > before; });
    }

    std::optional<ScriptedPeer> peer_;
    std::size_t pushes_ = 0;
    std::size_t handled_ = 0;
};

TEST_F(PrivateTableShareViewTest, PlayerListsFillTheSlotsInOrderWithoutThePlayer) {
    view().showForCreatRoom();
    pushPlayers(
        {player("ravi", "Ravi K", "5"), player("asha", "Asha Rao", "3"), player("meena", "Meena S", "7")});
    // Asha is the player herself and is skipped without leaving a gap: Ravi takes slot 0, Meena
    // moves up to slot 1 and the third slot stays empty. The stored list below still holds all
    // three.
    EXPECT_EQ(slots(), (std::vector<std::string>{"Ravi K", "Meena S", ""}));
    auto& resources = ludo::engine::Resources::instance();
    EXPECT_EQ(view().privateTablePlayerShareView[0]->playerImage->sprite, resources.sprite("Avtar/5"));
    EXPECT_EQ(view().privateTablePlayerShareView[1]->playerImage->sprite, resources.sprite("Avtar/7"));
    EXPECT_EQ(view().privatePlayerList.PLAYER.size(), 3u);

    // With Ravi gone, Meena moves from slot 1 to slot 0, so slot 1 has to be cleared as well as
    // filled ones updated.
    pushPlayers({player("asha", "Asha Rao", "3"), player("meena", "Meena S", "7")});
    EXPECT_EQ(slots(), (std::vector<std::string>{"Meena S", "", ""})) << "a shorter list clears the others";
}

TEST_F(PrivateTableShareViewTest, OnlyTheHostSeesTheStartButton) {
    // Host and guest alternate twice because the same view is reused: each opening must set the
    // button again and not keep the state of the one before.
    const std::vector<std::pair<bool, bool>> opens{
        {true, true}, {false, false}, {true, true}, {false, false}};
    for (const auto& [host, visible] : opens) {
        SCOPED_TRACE(host ? "host" : "guest");
        if (host)
            view().showForCreatRoom();
        else
            view().showForJoinRoom();
        EXPECT_TRUE(view().gameObject().activeSelf());
        EXPECT_EQ(view().startPrivateGame->gameObject().activeSelf(), visible);
    }
}

TEST_F(PrivateTableShareViewTest, StartWaitsForASecondPlayerAndFilledSlotsShowThePlayerNotInvite) {
    view().showForCreatRoom();
    auto* start = view().startPrivateGame;
    EXPECT_FALSE(start->interactable()) << "alone at the table";
    // Tells whether a slot still offers its invite button, which is shown just while the slot has
    // no player.
    auto invite = [&](std::size_t slot) {
        return view().privateTablePlayerShareView[slot]->shareButton->gameObject().activeSelf();
    };
    EXPECT_TRUE(invite(0) && invite(1) && invite(2));
    // The host alone in the list: still nobody to play with.
    pushPlayers({player("asha", "Asha Rao", "3")});
    EXPECT_FALSE(start->interactable());
    // The first friend to appear enables the start button and takes slot 0; the other two slots
    // keep their invite buttons.
    pushPlayers({player("asha", "Asha Rao", "3"), player("ravi", "Ravi K", "5")});
    EXPECT_TRUE(start->interactable());
    EXPECT_FALSE(invite(0)) << "a filled slot shows its player";
    EXPECT_TRUE(invite(1));
    pushPlayers({player("asha", "Asha Rao", "3")});
    EXPECT_FALSE(start->interactable()) << "the friend left again";
    EXPECT_TRUE(invite(0));
    // A new table starts alone again.
    view().showForCreatRoom();
    EXPECT_FALSE(start->interactable());
}

TEST_F(PrivateTableShareViewTest, TheCopyButtonPutsTheCodeOnTheClipboard) {
    // The code comes from the stored settings, so it is written before the view opens.
    prefs().setString(Constants::PKeys::CODE, "PT-4471");
    view().showForCreatRoom();
    auto* clipboard = dynamic_cast<ludo::frontend::HeadlessClipboardService*>(
        ludo::engine::Services::instance().clipboard.get());
    ASSERT_NE(clipboard, nullptr);
    view().copyCodeClick();
    EXPECT_EQ(clipboard->copied, "PT-4471");
}

TEST_F(PrivateTableShareViewTest, OpeningShowsTheCodeTheEntryAndThePlayer) {
    prefs().setString(Constants::PKeys::CODE, "PT-9031");
    // 12.5 has a fraction on purpose: the entry must be shown as "12.5", neither rounded nor
    // padded with zeros.
    prefs().setFloat(Constants::PKeys::ENTRY_AMOUNT, 12.5f);
    view().showForJoinRoom();
    EXPECT_EQ(view().createRoomCode->text, "PT-9031");
    EXPECT_EQ(view().entryAmount->text, "12.5");
    EXPECT_EQ(view().fullName->text, "Asha Rao");
    EXPECT_EQ(view().userImage->sprite, ludo::engine::Resources::instance().sprite("Avtar/3"));
}

TEST_F(PrivateTableShareViewTest, AnExpiredCodeIsClearedBeforeThePlayersNotFoundDialog) {
    // The hook reads the stored code at the moment the dialog is asked for, which proves the
    // order: a code cleared only afterwards would be recorded here as "PT-5511". The "<missing>"
    // default tells a removed key from one set to an empty string, and the test expects the
    // latter.
    std::vector<std::pair<std::string, std::string>> seen; // message, stored code at that moment
    auto hook =
        ScreenHooks::provide(ScreenHook::RequirePlayerNotFoundViewShow, [&](const std::string& message) {
            seen.emplace_back(message, prefs().getString(Constants::PKeys::CODE, "<missing>"));
        });
    prefs().setString(Constants::PKeys::CODE, "PT-5511");
    view().showForCreatRoom();

    // Without status only the message is shown and the code stays.
    push(*peer_, "CodeExpired", {{"status", false}, {"message", "Still waiting"}},
         [&] { return messageShown() == "Still waiting"; });
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(prefs().getString(Constants::PKeys::CODE), "PT-5511");

    push(*peer_, "CodeExpired", {{"status", true}, {"message", "Players not found"}},
         [&] { return !seen.empty(); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "Players not found");
    EXPECT_EQ(seen[0].second, "");
}

TEST_F(PrivateTableShareViewTest, StartAndLeaveSendTheStoredCode) {
    prefs().setString(Constants::PKeys::CODE, "PT-7002");
    view().showForCreatRoom();
    view().startGamePrivate();
    // Back only opens the exit question. The leave request goes out when the player answers yes.
    view().backButtonClick();
    EXPECT_TRUE(view().privatRoomExitPanel->activeSelf());
    view().yesButtonClick();
    auto sent = drain(*peer_);
    ASSERT_EQ(only(sent, "PrivateStartRequest").size(), 1u);
    // Comparing the serialized parameter shows that the code is sent and nothing besides it.
    EXPECT_EQ(json::serialize(only(sent, "PrivateStartRequest")[0].param), R"({"CODE":"PT-7002"})");
    ASSERT_EQ(only(sent, "PrivateUnJoinRequest").size(), 1u);
    EXPECT_EQ(json::serialize(only(sent, "PrivateUnJoinRequest")[0].param), R"({"CODE":"PT-7002"})");

    // A refused leave closes the exit question but keeps the table open and the code stored, so
    // the player is still at the table and can try again.
    push(*peer_, "PrivateUnJoinRequest", {{"status", false}, {"message", "Not at this table"}},
         [&] { return messageShown() == "Not at this table"; });
    EXPECT_TRUE(view().gameObject().activeSelf());
    EXPECT_FALSE(view().privatRoomExitPanel->activeSelf());
    EXPECT_EQ(prefs().getString(Constants::PKeys::CODE), "PT-7002");

    // An accepted leave hides the view and clears the code; a code left behind would reopen this
    // table after a restart.
    push(*peer_, "PrivateUnJoinRequest", {{"status", true}},
         [&] { return !view().gameObject().activeSelf(); });
    EXPECT_EQ(prefs().getString(Constants::PKeys::CODE), "");
}

// The analytics value 3 is the size of the last player list, with the player herself counted, and
// not the two filled slots.
TEST_F(PrivateTableShareViewTest, RoomJoinedWhileShownLoadsTheBoardAndLogsThePlayerCount) {
    view().showForCreatRoom();
    pushPlayers(
        {player("asha", "Asha Rao", "3"), player("ravi", "Ravi K", "5"), player("meena", "Meena S", "7")});
    push(*peer_, "JoinRoomRequest", {{"status", true}, {"roomCategory", 1}, {"ROOM_NAME", "private-3"}},
         [&] { return scene() == "Board"; });
    EXPECT_EQ(prefs().getString(Constants::PKeys::ROOM_NAME), "private-3");
    EXPECT_EQ(prefs().getInt(Constants::PKeys::roomCategory), 1);
    EXPECT_EQ(prefs().getInt(Constants::PKeys::MULTI_PLAYER), 1);
    auto* analytics = dynamic_cast<ludo::frontend::HeadlessAnalyticsService*>(
        ludo::engine::Services::instance().analytics.get());
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(analytics->events.back(),
              (ludo::engine::AnalyticsEvent{"Board", "Play_With_Friend", 3, std::nullopt}));
}

TEST_F(PrivateTableShareViewTest, AfterLeavingAnOnlineJoinLoadsTheBoardOnceWithoutTheFriendEvent) {
    view().showForCreatRoom();
    // The join answer below is the same event the private table listens for. Once hidden, the view
    // must leave it to the table selection, or the board would be reported a second time as a game
    // with friends.
    view().hide();
    int loads = 0;
    lobbyView().playOnlineClick();
    // The game list must have arrived before Play is pressed, since the selection is made from it.
    push(*peer_, "GameListRequest",
         {{"GAME", json::array{json::object{{"id", 31}, {"maxPlayer", 2}, {"maxAmount", 5}}}}},
         [] { return ludo::lobby::SelectionColor::gameListResponse.has_value(); });
    engine_->advance(1.1);
    lobbyView().selectColorAndPlayerPanel->OnPlayButtonClick();
    push(*peer_, "JoinRoomRequest", {{"status", true}, {"ROOM_NAME", "room-31"}},
         [&] { return scene() == "Board"; });
    for (const auto& e : dynamic_cast<ludo::frontend::HeadlessAnalyticsService*>(
                             ludo::engine::Services::instance().analytics.get())
                             ->events) {
        if (e.name == "Board") ++loads;
        EXPECT_NE(e.parameter, "Play_With_Friend");
    }
    EXPECT_EQ(loads, 1) << "one board event: the table selection's";
}

TEST_F(PrivateTableShareViewTest, AfterARestartAStoredCodeReopensTheTableWithItsPlayers) {
    // This stored code is all that ties the player to the table after the restart.
    prefs().setString(Constants::PKeys::CODE, "PT-6120");
    // The next start of the app: no running game, the hub reports a resume notice without rooms.
    restart();
    // Replaces the old peer with a fresh one, so entering the lobby and signing in are done again.
    peer_.emplace(peerOptions());
    enterLobby(*peer_);
    signIn(*peer_);
    (void)drain(*peer_);
    ASSERT_FALSE(view().gameObject().activeSelf());
    // An empty room list means there is no running game to return to, so the client falls back to
    // the stored code and asks to join that table.
    ASSERT_TRUE(peer_->send("ReconnectGameEvent", {{"rooms", json::array{}}}));
    std::vector<Request> joins;
    // Each drain takes the requests out of the peer, so the joins are gathered across rounds. The
    // exact count afterwards shows that the code was sent once.
    ASSERT_TRUE(runUntil([&] {
        for (auto& r : drain(*peer_))
            if (r.command == "PrivateJoinRequest") joins.push_back(r);
        return !joins.empty();
    }));
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(json::serialize(joins[0].param), R"({"CODE":"PT-6120"})");

    // The creator is Ravi, not the signed-in player, so the view opens as guest. The entry shown
    // is the game's minAmount, 40, and not its maxAmount, 80.
    push(*peer_, "PrivateJoinRequest",
         {{"status", true},
          {"CODE", "PT-6120"},
          {"createdBy", "ravi"},
          {"GAME", json::object{{"id", 21}, {"minAmount", 40}, {"maxAmount", 80}, {"maxPlayer", 4}}}},
         [&] { return view().gameObject().activeSelf(); });
    EXPECT_FALSE(view().startPrivateGame->gameObject().activeSelf()) << "ravi is the host";
    EXPECT_EQ(view().createRoomCode->text, "PT-6120");
    EXPECT_EQ(view().entryAmount->text, "40");
    pushPlayers({player("ravi", "Ravi K", "5"), player("asha", "Asha Rao", "3")});
    EXPECT_EQ(slots(), (std::vector<std::string>{"Ravi K", "", ""}));
}

TEST_F(PrivateTableShareViewTest, AJoinAnswerNamingThePlayerAsCreatorOpensAsHostAndAFailureCloses) {
    // The stored code differs from the one in the answer on purpose: ending up with "PT-2" shows
    // that the server's code replaces it.
    prefs().setString(Constants::PKeys::CODE, "PT-1");
    push(*peer_, "PrivateJoinRequest",
         {{"status", true},
          {"CODE", "PT-2"},
          {"createdBy", "asha"},
          {"GAME", json::object{{"minAmount", 25}}}},
         [&] { return view().gameObject().activeSelf(); });
    EXPECT_TRUE(view().startPrivateGame->gameObject().activeSelf());
    EXPECT_EQ(prefs().getString(Constants::PKeys::CODE), "PT-2");
    EXPECT_FLOAT_EQ(prefs().getFloat(Constants::PKeys::ENTRY_AMOUNT), 25.0f);

    // A failed join closes a view that is already open and clears its code, so the next start does
    // not try that table again.
    push(*peer_, "PrivateJoinRequest", {{"status", false}, {"message", "No such table"}},
         [&] { return !view().gameObject().activeSelf(); });
    EXPECT_EQ(prefs().getString(Constants::PKeys::CODE), "");
    EXPECT_EQ(messageShown(), "") << "the lobby closes the view without a message";
}

} // namespace
