// The board's settings screen: opened by the board's settings button, without the entries that lead
// into the lobby, and closed by the reconnect that resumes the match.
#include <string>

#include <gtest/gtest.h>

#include "match/DisconnectView.hpp"
#include "scenes/MatchFixture.hpp"
#include "ui/SettingView.hpp"

namespace {

using ludo::match::DisconnectView;
using ludo::testsupport::MatchFixture;
using ludo::testsupport::ScriptedPeer;
using ludo::ui::SettingView;
namespace json = boost::json;

class BoardSettingsTest : public MatchFixture {};

// Each wait confirms one stage of the reconnect before the next begins: the overlay shows that the
// client noticed the loss, and the second accepted connection shows that it came back. Only then
// can the resume notice be delivered.
TEST_F(BoardSettingsTest, TheSettingsButtonOpensTheBoardsSettingsAndAReconnectClosesThem) {
    ScriptedPeer peer(greetingPeer());
    joinAs(peer, "alice", "2playerToggle");
    ASSERT_TRUE(nextRequest(peer, LudoGame::Constants::Request::PlayerUpdateRequest));
    // In a two-player game the opponent sits opposite, at position 2 rather than 1.
    deliver(peer, "UPDATE_PLAYER_EVENT", refresh({{"alice", 0}, {"bob", 2}}, false));

    ASSERT_TRUE(click(engine_->find("BoardCanvas/TopBar/settingButton")));
    runFrames(30);
    ASSERT_TRUE(active(SettingView::instance));
    auto* popUp = engine_->find("BoardCanvas/SettingView/popUp");
    ASSERT_NE(popUp, nullptr);
    // The lobby entries must not exist at all, so a merely hidden button would fail here. The
    // entries in the next loop must both exist and be active.
    for (const char* lobbyOnly : {"languageButton", "kycButton", "withdrawalButton", "supportChatButton"})
        EXPECT_EQ(popUp->find(lobbyOnly), nullptr) << lobbyOnly;
    for (const char* entry : {"supportEmailButton", "privacyButton", "moreGamesButton", "AudioRow/Audio"})
        EXPECT_TRUE(active(popUp->find(entry))) << entry;

    peer.closeClient();
    ASSERT_TRUE(runUntil([] { return DisconnectView::instance->gameObject().activeSelf(); }));
    // The count includes the connection made when joining, so 2 means one successful reconnect.
    ASSERT_TRUE(runUntil([&] { return peer.connectionsAccepted() >= 2; }));
    runFrames(5);
    deliver(peer, "ReconnectGameEvent", json::object{{"rooms", json::array{"room-9"}}});
    EXPECT_FALSE(active(SettingView::instance)) << "the resumed match is not hidden behind the settings";
}

} // namespace
