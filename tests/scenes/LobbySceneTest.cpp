// The lobby scene as the program registers it, on the real hub: every screen reference bound, and
// the paths a player taps through (against the computer, pass-and-play, an online table).
#include "scenes/LobbyScene.hpp"

#include <string>

#include <gtest/gtest.h>

#include "engine/ui/InputField.hpp"

#include "ui/MessageView.hpp"

#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/PrivateTablePlayerShareView.hpp"
#include "lobby/PrivateTableShareView.hpp"
#include "lobby/ScreenHooks.hpp"
#include "lobby/SelectionColor.hpp"
#include "match/RequirePlayerNotFoundView.hpp"
#include "session/HubFixture.hpp"

namespace {

using ludo::lobby::LobbyView;
using ludo::lobby::PrivateTableShareView;
using ludo::lobby::ScreenHook;
using ludo::lobby::ScreenHooks;
using ludo::lobby::SelectionColor;
using ludo::testsupport::ScriptedPeer;
using LudoGame::Constants;
namespace json = boost::json;

// Runs the real lobby scene against a scripted peer and stub boards. Tests act through tap() and
// check the scene's name, the stored preferences or the request that the peer received.
class LobbySceneTest : public ludo::testsupport::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        // The list is static, so it is cleared before the scene is built and again in TearDown.
        // Otherwise the online test's wait for has_value() could end at once with another test's
        // tables.
        SelectionColor::gameListResponse.reset();
        auto& scenes = engine_->scenes();
        scenes.registerScene("LobbyScene", &ludo::scenes::buildLobbyScene);
        for (const char* board : {"Board", "LocalPlayerBoard", "withComputerPlayerBoard"})
            scenes.registerScene(board, [](ludo::engine::Scene& s) { s.createRoot("BoardCanvas"); });
        ScriptedPeer::Options o;
        o.greet = true;
        o.autoPong = true;
        peer_.emplace(o);
        connectTo(*peer_);
        // Waits for the view as well as the scene's name, since lobby() dereferences the instance
        // without a check.
        ASSERT_TRUE(runUntil([&] { return scene() == "LobbyScene" && LobbyView::instance; }));
        runFrames(3);
    }
    void TearDown() override {
        SelectionColor::gameListResponse.reset();
        HubFixture::TearDown();
        // Released after the base teardown, so the client's connection is closed while the peer
        // still exists.
        peer_.reset();
    }
    std::string scene() { return engine_->scenes().activeSceneName(); }
    LobbyView& lobby() { return *LobbyView::instance; }
    /// Taps the object at `path` under the lobby's canvas, as a finger would.
    void tap(const std::string& path) {
        auto result = engine_->eventSystem().click(engine_->find("LobbyCanvas/" + path));
        // A failed click prints the path and the event system's reason. The assertion ends only
        // this helper, so the test carries on to its next line.
        ASSERT_TRUE(result.ok) << path << ": " << result.error;
        runFrames(1);
    }
    static ludo::engine::Prefs& prefs() { return ludo::engine::Prefs::instance(); }

    std::optional<ScriptedPeer> peer_;
};

TEST_F(LobbySceneTest, EveryReferenceOfTheLobbyScreensIsBound) {
    LobbyView& l = lobby();
    // The casts to const void* let pointers of different types share one list.
    for (const void* ref : {(const void*)l.fullName, (const void*)l.chips, (const void*)l.chipsImage,
                            (const void*)l.onlineindigator, (const void*)l.profilImage,
                            (const void*)l.logOutButton, (const void*)l.exitPanel})
        EXPECT_NE(ref, nullptr);
    EXPECT_TRUE(static_cast<bool>(l.coinPrefeb));
    // No profile has been sent yet, so the lobby still shows its guest name. The online test below
    // sends one and sees it replaced.
    EXPECT_EQ(l.fullName->text, "Guest");
    for (SelectionColor* p : {l.selectColorAndPlayerPanel, l.PrivateTablePlayerSeclectPanel,
                              l.withComputerPlayerSeclectPanel, l.localPlayerSeclectPanel}) {
        ASSERT_NE(p, nullptr);
        SCOPED_TRACE(p->gameObject().name());
        EXPECT_FALSE(p->gameObject().activeSelf());
        EXPECT_NE(p->check, nullptr);
        EXPECT_NE(p->popUp, nullptr);
        // Checked with ASSERT because the loop below indexes four entries.
        ASSERT_EQ(p->pinToggleButtons.size(), 4u);
        // The order matters beyond looks: a toggle's place in this list is what gets stored as
        // IndexPinValue, so green has to stay at index 2.
        const char* order[] = {"BluePinToggle", "RedPinToggle", "GreenPinToggle", "YellowPinToggle"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p->pinToggleButtons[i]->gameObject().name(), order[i]);
    }
    EXPECT_NE(l.selectColorAndPlayerPanel->EntryAmountText, nullptr);
    EXPECT_NE(l.selectColorAndPlayerPanel->WinAmountText, nullptr);
    // This reference stays null in the private panel, so code that serves all four panels has to
    // check WinAmountText before using it.
    EXPECT_EQ(l.PrivateTablePlayerSeclectPanel->WinAmountText, nullptr) << "private tables show no prize";
    EXPECT_NE(l.PrivateTablePlayerSeclectPanel->privateJoinRoomCode, nullptr);
    EXPECT_NE(l.localPlayerSeclectPanel->selectSingleOrTeamupToggleGroup, nullptr);
    ASSERT_NE(PrivateTableShareView::instance, nullptr);
    EXPECT_EQ(PrivateTableShareView::instance->privateTablePlayerShareView.size(), 3u);
    for (auto* slot : PrivateTableShareView::instance->privateTablePlayerShareView)
        EXPECT_FALSE(slot->filled());
}

TEST_F(LobbySceneTest, TheLobbysPlayersNotFoundHookOpensTheRealDialog) {
    ASSERT_NE(ludo::match::RequirePlayerNotFoundView::instance, nullptr);
    EXPECT_FALSE(ludo::match::RequirePlayerNotFoundView::instance->gameObject().activeSelf());
    // True means that a screen answered the hook. The string passed here has to arrive unchanged
    // in the dialog's message.
    EXPECT_TRUE(ScreenHooks::run(ScreenHook::RequirePlayerNotFoundViewShow, "Players not found"));
    auto& view = *ludo::match::RequirePlayerNotFoundView::instance;
    EXPECT_TRUE(view.gameObject().activeInHierarchy());
    EXPECT_EQ(view.message->text, "Players not found");
}

// A choice is stored twice, by toggle name and by index. Green is the third pin and gives 2; the
// four-player toggle gives 1.
TEST_F(LobbySceneTest, AgainstTheComputerByTapsStoresTheChoicesAndLoadsItsBoard) {
    tap("LobbyView/PlayWithComputer");
    ASSERT_TRUE(lobby().playWithComputer);
    // Gives the panel time to finish opening before its toggles are tapped.
    engine_->advance(0.4);
    tap("withComputerPlayerSeclectPanel/popUp/ColourToggles/GreenPinToggle");
    tap("withComputerPlayerSeclectPanel/popUp/PlayerToggles/4playerToggle");
    EXPECT_EQ(prefs().getString("pinColor"), "GreenPinToggle");
    EXPECT_EQ(prefs().getInt("IndexPinValue"), 2);
    EXPECT_EQ(prefs().getString("PlayerType"), "4playerToggle");
    EXPECT_EQ(prefs().getInt("IndexPlayerValue"), 1);
    tap("withComputerPlayerSeclectPanel/popUp/PlayButton");
    runFrames(1);
    EXPECT_EQ(scene(), "withComputerPlayerBoard");
    // The default of -1 tells a stored 0 from a missing key, which would otherwise both read as 0.
    EXPECT_EQ(prefs().getInt(Constants::PKeys::COMPUTER_PLAYER, -1), 0);
}

TEST_F(LobbySceneTest, PassAndPlayByTapsStoresTheModeAndReachesTheLocalBoard) {
    tap("LobbyView/PassAndPlay");
    engine_->advance(0.4);
    // Opening the panel already stores the single-player mode, before any toggle in it is tapped.
    EXPECT_EQ(prefs().getString(Constants::PKeys::SINGLE_ORTEAM_UP), "singlePlayerToggle");
    tap("localPlayerSeclectPanel/popUp/SingleOrTeamToggles/TeamUpplayerToggle");
    EXPECT_EQ(prefs().getString(Constants::PKeys::SINGLE_ORTEAM_UP), "TeamUpplayerToggle");
    tap("localPlayerSeclectPanel/popUp/NextButton");
    // Next hands over to the pass-and-play set-up, which shows the team variant.
    engine_->advance(0.4);
    ASSERT_NE(engine_->find("LobbyCanvas/LocalPlayerForSingleView"), nullptr);
    EXPECT_TRUE(engine_->find("LobbyCanvas/LocalPlayerForSingleView")->activeInHierarchy());
    EXPECT_TRUE(engine_->find("LobbyCanvas/LocalPlayerForSingleView/popUp/teamUpGame")->activeInHierarchy());
    tap("LocalPlayerForSingleView/popUp/PlayButton");
    runFrames(1);
    EXPECT_EQ(scene(), "LocalPlayerBoard");
    // No player toggle was tapped on this path: the team variant stores the four-player type by
    // itself.
    EXPECT_EQ(prefs().getString("PlayerType"), "4playerToggle");
}

TEST_F(LobbySceneTest, AButtonWhoseScreenIsMissingSaysSoAndAnOfferFromTheGameDoesNot) {
    // Whatever this build holds, nobody provides the daily bonus screen from here on.
    {
        // Providing the hook replaces the scene's own provider, and the returned handle withdraws
        // the new one when it is destroyed. The inner block ends its life at once, so the hook is
        // left with no provider, as the assertion after it confirms.
        auto gone = ScreenHooks::provide(ScreenHook::DailyBonusViewShow, [](const std::string&) {});
    }
    ASSERT_FALSE(ScreenHooks::provided(ScreenHook::DailyBonusViewShow));
    auto* message = ludo::ui::MessageView::instance;
    ASSERT_NE(message, nullptr);
    // With AskedBy::game the missing screen is reported through the return value alone. The same
    // hook reached from a button also opens the message pop-up, as the tap below shows.
    EXPECT_FALSE(ScreenHooks::run(ScreenHook::DailyBonusViewShow, {}, ludo::lobby::AskedBy::game));
    runFrames(1);
    EXPECT_FALSE(message->gameObject().activeInHierarchy()) << "the game's own offer pops nothing up";

    tap("LobbyView/BottomBar/DailyBonus");
    engine_->advance(0.5);
    EXPECT_TRUE(message->gameObject().activeInHierarchy());
    EXPECT_EQ(message->message->text, "The daily bonus is coming soon");
}

// The same key does two things: it opens the question when none is shown and closes it when it is.
// Frames run after each press so that the key is handled before the next check.
TEST_F(LobbySceneTest, ASecondBackKeyClosesTheExitQuestion) {
    ASSERT_NE(lobby().exitPanel, nullptr);
    engine_->pressBack();
    runFrames(2);
    EXPECT_TRUE(lobby().exitPanel->activeInHierarchy());
    engine_->pressBack();
    runFrames(2);
    EXPECT_FALSE(lobby().exitPanel->activeInHierarchy());
}

TEST_F(LobbySceneTest, PassAndPlayNamesAreTypedInTheSetUpThatReplacesTheModePanel) {
    tap("LobbyView/PassAndPlay");
    engine_->advance(0.4);
    tap("localPlayerSeclectPanel/popUp/NextButton");
    engine_->advance(0.4);
    // One panel at a time: the set-up stands in for the mode panel, not over it.
    EXPECT_FALSE(engine_->find("LobbyCanvas/localPlayerSeclectPanel")->activeInHierarchy());
    // A shared prefix; appending "1", "2" or "3" gives the path of that player's name field.
    const std::string names = "LobbyCanvas/LocalPlayerForSingleView/popUp/Names/Name";
    // Two players: two names to type.
    EXPECT_TRUE(engine_->find(names + "1")->activeInHierarchy());
    EXPECT_TRUE(engine_->find(names + "2")->activeInHierarchy());
    EXPECT_FALSE(engine_->find(names + "3")->activeInHierarchy());
    // The fields follow the chosen number of players at once: the third was hidden for two players
    // and appears within the frame that tap() runs.
    tap("LocalPlayerForSingleView/popUp/singleGame/PlayerToggles/3playerToggle");
    EXPECT_TRUE(engine_->find(names + "3")->activeInHierarchy());
    // The surrounding spaces are there on purpose: the stored name has to come out trimmed, as
    // "Asha".
    engine_->find(names + "1")->getComponent<ludo::engine::InputField>()->setText("  Asha  ");
    tap("LocalPlayerForSingleView/popUp/PlayButton");
    runFrames(1);
    EXPECT_EQ(scene(), "LocalPlayerBoard");
    EXPECT_EQ(prefs().getString("LocalPlayerName1"), "Asha");
    // Left empty: no name kept, so the board shows "Player 2".
    EXPECT_FALSE(prefs().hasKey("LocalPlayerName2"));
}

TEST_F(LobbySceneTest, OnlineTableByTapsSendsTheShownTable) {
    // The profile travels over the connection, so the user is waited for before the lobby's name
    // is checked. The extra frames let the view pick it up.
    ASSERT_TRUE(
        peer_->send("PROFILE_EVENT", {{"userName", "asha"}, {"fullName", "Asha Rao"}, {"totalAmount", 90}}));
    ASSERT_TRUE(runUntil([] { return LudoGame::Application::user.has_value(); }));
    runFrames(2);
    EXPECT_EQ(lobby().fullName->text, "Asha Rao");
    tap("LobbyView/PlayOnline");
    // The list is sent after the panel was opened, so the panel has to take it up while it is
    // already showing. Both tables are for two players, so both can be stepped through without
    // changing the number of players.
    ASSERT_TRUE(peer_->send(
        "GameListRequest",
        {{"GAME",
          json::array{json::object{{"id", 41}, {"maxPlayer", 2}, {"maxAmount", 5}, {"winAmount", 9}},
                      json::object{{"id", 42}, {"maxPlayer", 2}, {"maxAmount", 25}, {"winAmount", 45}}}}}));
    ASSERT_TRUE(runUntil([] { return SelectionColor::gameListResponse.has_value(); }));
    engine_->advance(1.2);
    // One step up moves from table 41 with entry 5 to table 42 with entry 25.
    tap("selectColorAndPlayerPanel/popUp/EntryRow/addButton");
    const auto* entry =
        engine_->find("LobbyCanvas/selectColorAndPlayerPanel/popUp/EntryRow/EntryBox/EntryAmountText");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getComponent<ludo::engine::Text>()->text, "25");
    // Empties the queue of requests sent so far, so the join found below must come from the tap on
    // Play.
    while (peer_->pendingRequests() > 0)
        (void)peer_->nextRequest();
    tap("selectColorAndPlayerPanel/popUp/PlayButton");
    std::optional<ScriptedPeer::Request> join;
    // Other commands may arrive first, so each poll reads everything waiting and keeps the join.
    // It is stored outside the lambda because requests leave the queue when read.
    ASSERT_TRUE(runUntil([&] {
        while (peer_->pendingRequests() > 0)
            if (auto r = peer_->nextRequest(); r && r->command == "JoinRoomRequest") join = r;
        return join.has_value();
    }));
    // The text is compared exactly, so the order of the keys counts too. Id 42 shows that the
    // table on display is sent, not the first in the list.
    EXPECT_EQ(json::serialize(join->param), R"({"GAME_ID":42,"JOIN_TYPE":"PLAYER"})");
}

} // namespace
