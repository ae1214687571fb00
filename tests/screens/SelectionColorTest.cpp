// The table selection panels against the real hub and a scripted game-server peer: the table list
// and its filter, the steppers' limits, the player-count toggles, the reset on every opening, one
// list request per run and the preselection routine's retries.
#include "lobby/SelectionColor.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/headless/HeadlessAnalyticsService.hpp"
#include "screens/LobbyFixture.hpp"

namespace {

using ludo::engine::Toggle;
using ludo::lobby::SelectionColor;
using ludo::testsupport::LobbyFixture;
using ludo::testsupport::ScriptedPeer;
using LudoGame::Constants;
namespace json = boost::json;

// Builds one server table entry. minAmount is half of maxAmount, so the two can't be confused: for
// entry 10 the object holds 5 and 10, and the tests expect the panel to show "10", the maxAmount.
json::object table(int id, int maxPlayer, double entry, double prize) {
    return {{"id", id},
            {"gameType", 0},
            {"gameName", "Table " + std::to_string(id)},
            {"minAmount", entry / 2},
            {"maxAmount", entry},
            {"winAmount", prize},
            {"minPlayer", 2},
            {"maxPlayer", maxPlayer}};
}

/// Two- and four-player tables interleaved, as the server lists them.
json::object tableList() {
    // Ids 11 to 13 are two-player tables and 21 and 22 four-player ones. Because they alternate,
    // one step up from 11 must skip 21 to land on 12; a panel that stepped through the raw list
    // would fail.
    return {{"GAME", json::array{table(11, 2, 10, 18), table(21, 4, 20, 70), table(12, 2, 50, 90),
                                 table(22, 4, 100, 350), table(13, 2, 250, 450)}}};
}

/// The shown table as (id, entry text, prize text, stored entry amount).
struct Shown {
    // The stored amount is compared as an exact float, which works because the amounts used here
    // are small whole numbers.
    int id;
    std::string entry;
    std::string prize;
    float stored;
    friend bool operator==(const Shown&, const Shown&) = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Shown. It makes a failed comparison print the fields.
void PrintTo(const Shown& s, std::ostream* os) {
    *os << "{id " << s.id << ", entry \"" << s.entry << "\", prize \"" << s.prize << "\", stored " << s.stored
        << "}";
}

// Each test starts signed in, in the lobby, with the peer's received requests already drained. A
// test that counts requests therefore sees only those that it caused itself.
class SelectionColorTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        // The peer must exist before the lobby is entered, since entering and signing in both talk
        // to it.
        peer_.emplace(peerOptions());
        enterLobby(*peer_);
        signIn(*peer_);
        (void)drain(*peer_);
    }
    void TearDown() override {
        // The base class shuts down while the peer is still there; the peer goes last, in the
        // reverse of the set-up order.
        LobbyFixture::TearDown();
        peer_.reset();
    }

    SelectionColor& online() { return *lobbyView().selectColorAndPlayerPanel; }
    SelectionColor& friends() { return *lobbyView().PrivateTablePlayerSeclectPanel; }
    SelectionColor& computer() { return *lobbyView().withComputerPlayerSeclectPanel; }
    SelectionColor& local() { return *lobbyView().localPlayerSeclectPanel; }

    /// Opens a panel by its lobby button, answers the list request when one comes, and runs past the
    /// panel's own set-up (the 1 s list check).
    void open(SelectionColor& panel, bool answerList = true) {
        // The panel's address picks the lobby button, so the panel opens through the lobby's own
        // handler instead of being shown directly. A failed ASSERT in this helper ends only the
        // helper; the calling test carries on.
        if (&panel == &online()) lobbyView().playOnlineClick();
        if (&panel == &friends()) lobbyView().playWithFriendClick();
        if (&panel == &computer()) lobbyView().playWithComputerClick();
        if (&panel == &local()) lobbyView().playNpassClick();
        ASSERT_TRUE(panel.gameObject().activeSelf());
        // The response is a static shared by the four panels. Only the first opening waits for an
        // answer; once a list is held the peer sends nothing, and a later open goes straight to
        // the time step.
        if (answerList && !SelectionColor::gameListResponse) {
            ASSERT_TRUE(peer_->send("GameListRequest", tableList()));
            ASSERT_TRUE(runUntil([] { return SelectionColor::gameListResponse.has_value(); }));
        }
        // Slightly more than the 1 s check, so that it has run by the time the helper returns.
        engine_->advance(1.1);
    }
    void close(SelectionColor& panel) {
        panel.hide();
        // hide() does not have to deactivate the panel at once; after 0.4 s it must be inactive,
        // which lets the next open count as a fresh activation.
        engine_->advance(0.4);
        ASSERT_FALSE(panel.gameObject().activeSelf());
    }
    // Returns a reference, so it can't use an ASSERT macro, which needs a void function. An
    // unknown name is recorded as a failure and the first toggle stands in, so the group must hold
    // at least one.
    Toggle& toggle(ludo::engine::ToggleGroup* group, const std::string& name) {
        for (Toggle* t : group->toggles())
            if (t->gameObject().name() == name) return *t;
        ADD_FAILURE() << "no toggle " << name;
        return *group->toggles().front();
    }
    // Reads the id and both texts from the panel but the entry amount from the stored settings, so
    // one comparison also catches a panel that shows one table and stores another.
    static Shown shown(SelectionColor& p) {
        return {p.gameID, p.EntryAmountText->text, p.WinAmountText->text,
                prefs().getFloat(Constants::PKeys::ENTRY_AMOUNT)};
    }
    // Drains the peer, so each call reports only the requests that came since the last drain, and
    // other kinds of request drained with them are lost.
    std::vector<Request> listRequests() { return only(drain(*peer_), "GameListRequest"); }

    std::optional<ScriptedPeer> peer_;
};

TEST_F(SelectionColorTest, OnlinePanelStepsThroughTwoAndFourPlayerTablesWithinTheirLimits) {
    open(online());
    SelectionColor& p = online();
    EXPECT_EQ(shown(p), (Shown{11, "10", "18", 10.0f})) << "the first two-player table";

    // One press and the table that must be shown after it; the presses run on one panel in
    // sequence, so each row starts from the row before.
    struct Step {
        const char* action;
        Shown expected;
    };
    // A press at either end leaves everything as it was, with no wrap-around. Changing the player
    // count goes to the first table of the new group and does not keep the position: from 12, the
    // second two-player table, "4players" gives 21 and not 22.
    const std::vector<Step> steps{
        {"minus", {11, "10", "18", 10.0f}}, // at the first table
        {"plus", {12, "50", "90", 50.0f}},    {"plus", {13, "250", "450", 250.0f}},
        {"plus", {13, "250", "450", 250.0f}}, // at the last table
        {"minus", {12, "50", "90", 50.0f}},   {"4players", {21, "20", "70", 20.0f}},
        {"minus", {21, "20", "70", 20.0f}},   {"plus", {22, "100", "350", 100.0f}},
        {"plus", {22, "100", "350", 100.0f}}, {"2players", {11, "10", "18", 10.0f}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.action);
        const std::string a = s.action;
        if (a == "plus") p.add();
        if (a == "minus") p.minus();
        if (a == "4players") toggle(p.selectPinPlayerToggleGroup, "4playerToggle").setIsOn(true);
        if (a == "2players") toggle(p.selectPinPlayerToggleGroup, "2playerToggle").setIsOn(true);
        EXPECT_EQ(shown(p), s.expected);
    }
    // The last row chose two players, so the stored name and index must be that toggle's. The
    // default of -1 keeps a missing index from passing as 0.
    EXPECT_EQ(prefs().getString("PlayerType"), "2playerToggle");
    EXPECT_EQ(prefs().getInt("IndexPlayerValue", -1), 0);
}

TEST_F(SelectionColorTest, ThreePlayerToggleStoresItsChoiceAndKeepsTheShownTable) {
    open(online());
    SelectionColor& p = online();
    // Moves off the first table, so that a toggle which reset the position would be noticed as a
    // jump from 12 back to 11.
    p.add();
    const Shown before = shown(p);
    ASSERT_EQ(before.id, 12);
    toggle(p.selectPinPlayerToggleGroup, "3playerToggle").setIsOn(true);
    EXPECT_EQ(prefs().getString("PlayerType"), "3playerToggle");
    EXPECT_EQ(prefs().getInt("IndexPlayerValue", -1), 2);
    EXPECT_EQ(p.playerToggleIndex, 2);
    EXPECT_EQ(shown(p), before);
}

TEST_F(SelectionColorTest, FriendsPanelListsFourPlayerTablesOnlyAndShowsNoPrize) {
    open(friends());
    SelectionColor& p = friends();
    std::vector<int> seen{p.gameID};
    // Four presses are more than the two tables need. The presses at the end repeat id 22, which
    // the check against the last seen id drops, leaving 21 and 22.
    for (int i = 0; i < 4; ++i) {
        p.add();
        if (seen.back() != p.gameID) seen.push_back(p.gameID);
    }
    EXPECT_EQ(seen, (std::vector<int>{21, 22}));
    EXPECT_EQ(p.EntryAmountText->text, "100");
    EXPECT_EQ(p.WinAmountText->text, "") << "private tables show no prize";
    for (const auto& g : p.filtergame)
        EXPECT_EQ(g.maxPlayer, 4);
}

TEST_F(SelectionColorTest, EveryOpeningResetsThePlayerCountToTwo) {
    for (SelectionColor* panel : {&online(), &friends(), &computer(), &local()}) {
        SCOPED_TRACE(panel->gameObject().name());
        // Stores the four-player choice beforehand; without it the reset to two would leave no
        // visible trace.
        prefs().setString("PlayerType", "4playerToggle");
        // Presses the button directly instead of calling open(), because the reset must be checked
        // before any list answer arrives and before the clock moves.
        if (panel == &online()) lobbyView().playOnlineClick();
        if (panel == &friends()) lobbyView().playWithFriendClick();
        if (panel == &computer()) lobbyView().playWithComputerClick();
        if (panel == &local()) lobbyView().playNpassClick();
        EXPECT_EQ(prefs().getString("PlayerType"), "2playerToggle") << "reset as the panel shows";
        EXPECT_EQ(panel->increaseDecreaseNumber, -1);
        // True only for the first panel in the loop; the others find the shared list already held.
        if (!SelectionColor::gameListResponse) {
            ASSERT_TRUE(peer_->send("GameListRequest", tableList()));
            ASSERT_TRUE(runUntil([] { return SelectionColor::gameListResponse.has_value(); }));
        }
        engine_->advance(1.1);
        close(*panel);
    }
    // Four players chosen last time: the online panel still opens on two.
    open(online());
    toggle(online().selectPinPlayerToggleGroup, "4playerToggle").setIsOn(true);
    ASSERT_EQ(prefs().getString("PlayerType"), "4playerToggle");
    close(online());
    open(online());
    EXPECT_EQ(prefs().getString("PlayerType"), "2playerToggle");
    // Checks the toggle itself as well as the stored name, so the picture on screen and the
    // setting can't drift apart.
    EXPECT_TRUE(toggle(online().selectPinPlayerToggleGroup, "2playerToggle").isOn());
    EXPECT_EQ(online().gameID, 11);
}

TEST_F(SelectionColorTest, TheTableListIsRequestedOncePerRun) {
    open(online());
    EXPECT_EQ(listRequests().size(), 1u);
    close(online());
    open(online());
    close(online());
    // The friends panel never asked for a list of its own: it filters the one fetched for the
    // online panel, and so starts at 21.
    open(friends());
    EXPECT_TRUE(listRequests().empty()) << "the held list serves every later opening";
    EXPECT_EQ(friends().gameID, 21);
}

TEST_F(SelectionColorTest, PreselectionAsksForTheListEveryTwoSecondsAndGivesUpAfterTen) {
    open(online(), /*answerList=*/false);
    (void)drain(*peer_);
    const double began = now();
    // Lists the request times relative to the start of the routine. The request sent by the
    // opening is older than `began` and falls out; the tiny tolerance keeps an entry made exactly
    // at the start, and rounding to hundredths allows exact comparison.
    auto sentAfter = [&] {
        std::vector<double> out;
        for (double t : logTimes("Send GameListRequest"))
            if (t >= began - 1e-9) out.push_back(std::round((t - began) * 100) / 100);
        return out;
    };
    (void)online().startRoutine(online().selectGameId("4", 22));
    // Runs past the tenth second far enough for a request at 12 s to show up, which would prove
    // that the routine had not given up.
    engine_->advance(14.0);
    EXPECT_EQ(sentAfter(), (std::vector<double>{2, 4, 6, 8, 10}));
    EXPECT_EQ(online().gameID, 0) << "no list, nothing to select";
}

TEST_F(SelectionColorTest, PreselectionPicksTheAskedTableOnceTheListArrives) {
    open(online(), /*answerList=*/false);
    (void)online().startRoutine(online().selectGameId("4", 22));
    // Three seconds lies between the attempts at 2 s and 4 s, so the list arrives while the
    // routine is waiting.
    engine_->advance(3.0);
    ASSERT_TRUE(peer_->send("GameListRequest", tableList()));
    ASSERT_TRUE(runUntil([] { return SelectionColor::gameListResponse.has_value(); }));
    // Carries the clock from 3 s past the 4 s mark, when the routine looks again and finds the
    // list.
    engine_->advance(1.5);
    EXPECT_EQ(online().gameID, 22);
    EXPECT_EQ(online().EntryAmountText->text, "100");
    EXPECT_EQ(prefs().getString("PlayerType"), "4playerToggle");
}

TEST_F(SelectionColorTest, ALateTableListKeepsThePreselectedPlayerCountAndTable) {
    open(online());
    (void)online().startRoutine(online().selectGameId("4", 22));
    // With the list already held the routine needs no retry, so half a second is enough.
    engine_->advance(0.5);
    ASSERT_EQ(online().gameID, 22);
    // A second answer (a request sent while the preselection waited) comes after it.
    const auto answers = logTimes("OnResponse GameListRequest").size();
    ASSERT_TRUE(peer_->send("GameListRequest", tableList()));
    // The response is already set from the opening, so waiting for it would return at once. A
    // growing count of logged answers is what shows that the second one was handled.
    ASSERT_TRUE(runUntil([&] { return logTimes("OnResponse GameListRequest").size() > answers; }));
    EXPECT_EQ(prefs().getString("PlayerType"), "4playerToggle");
    EXPECT_EQ(online().gameID, 22) << "a four-player table stays under the four-player toggle";
}

TEST_F(SelectionColorTest, JoiningAnOnlineTableStoresTheRoomAndLoadsTheBoard) {
    open(online());
    // Steps to the second table, so the GAME_ID sent shows that the join uses the shown table and
    // not the first in the list.
    online().add();
    ASSERT_EQ(online().gameID, 12);
    (void)drain(*peer_);
    online().OnPlayButtonClick();
    auto joins = only(drain(*peer_), "JoinRoomRequest");
    ASSERT_EQ(joins.size(), 1u);
    // Compares the serialized text, so the order of the keys matters as well as their values.
    EXPECT_EQ(json::serialize(joins[0].param), R"({"GAME_ID":12,"JOIN_TYPE":"PLAYER"})");

    // A refusal comes first: the server's message is shown and the lobby stays loaded. The later
    // acceptance is then handled without a second press of the play button.
    push(*peer_, "JoinRoomRequest", {{"status", false}, {"message", "Table is full"}},
         [&] { return messageShown() == "Table is full"; });
    EXPECT_EQ(scene(), "LobbyScene");

    push(*peer_, "JoinRoomRequest", {{"status", true}, {"roomCategory", 0}, {"ROOM_NAME", "room-9"}},
         [&] { return scene() == "Board"; });
    EXPECT_EQ(prefs().getInt(Constants::PKeys::MULTI_PLAYER), 1);
    EXPECT_EQ(prefs().getString(Constants::PKeys::ROOM_NAME), "room-9");
    // Gives null if another analytics service is installed, hence the check before its recorded
    // events are read.
    auto* analytics = dynamic_cast<ludo::frontend::HeadlessAnalyticsService*>(
        ludo::engine::Services::instance().analytics.get());
    ASSERT_NE(analytics, nullptr);
    ASSERT_FALSE(analytics->events.empty());
    EXPECT_EQ(analytics->events.back(),
              (ludo::engine::AnalyticsEvent{"Board", "Online_Multiplayer", 2, std::nullopt}));
}

TEST_F(SelectionColorTest, PlayWithoutAShownTableShowsConnectionLostAndSendsNothing) {
    // Without a list the panel has no table to join, so the play button must stop at the message.
    open(online(), /*answerList=*/false);
    online().OnPlayButtonClick();
    EXPECT_EQ(messageShown(), "Connection lost \n Please check your Connection");
    EXPECT_TRUE(only(drain(*peer_), "JoinRoomRequest").empty());
}

TEST_F(SelectionColorTest, ColourToggleStoresItsNameAndIndex) {
    open(computer());
    SelectionColor& p = computer();
    EXPECT_TRUE(p.pinToggleButtons[1]->isOn()) << "the stored index (default 1) comes back on";
    // Index 1 is left out because it is already on from the stored default. The order is not
    // ascending, so the index must come from the toggle pressed.
    const std::vector<std::pair<int, const char*>> cases{
        {0, "BluePinToggle"}, {3, "YellowPinToggle"}, {2, "GreenPinToggle"}};
    for (const auto& [index, name] : cases) {
        SCOPED_TRACE(name);
        p.pinToggleButtons[index]->setIsOn(true);
        EXPECT_EQ(prefs().getString("pinColor"), name);
        EXPECT_EQ(prefs().getInt("IndexPinValue", -1), index);
        EXPECT_EQ(p.pinToggleIndex, index);
    }
    p.withComputerPlayerButtonClick();
    runFrames(2);
    EXPECT_EQ(scene(), "withComputerPlayerBoard");
    // The default of -1 tells a stored 0 from a setting that was never written.
    EXPECT_EQ(prefs().getInt(Constants::PKeys::COMPUTER_PLAYER, -1), 0);
}

} // namespace
