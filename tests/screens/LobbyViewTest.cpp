// The lobby against the real hub, a scripted game-server peer and the HTTPS API server: the game
// settings fetch and its checks, the play buttons' guards, the resume notice and the pending
// rewarded-video claim.
#include "lobby/LobbyView.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/resources/Resources.hpp"
#include "engine/storage/ProtectedStore.hpp"
#include "frontend/headless/HeadlessAnalyticsService.hpp"
#include "screens/LobbyFixture.hpp"

namespace {

using ludo::engine::Prefs;
using ludo::lobby::LobbyView;
using ludo::lobby::ScreenHook;
using ludo::lobby::ScreenHooks;
using ludo::testsupport::LobbyFixture;
using ludo::testsupport::ScriptedPeer;
using LudoGame::Constants;
namespace json = boost::json;

/// What the update and maintenance screens were asked to show.
struct Shown {
    std::string hook;
    std::string text;
};

// Provides the three settings screens' hooks with recorders, so a test can read in `shown_` which
// screen the lobby asked for and with what text, without building those screens.
class LobbyViewTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        // Makes one handler for each screen. The handler keeps `this` and writes to `shown_`, so
        // it must not outlive the fixture.
        auto record = [this](const char* name) {
            return [this, name](const std::string& text) { shown_.push_back({name, text}); };
        };
        hooks_.push_back(ScreenHooks::provide(ScreenHook::AppSettingViewMinVersion, record("min")));
        hooks_.push_back(ScreenHooks::provide(ScreenHook::AppSettingViewMinAndMaxVersion, record("minmax")));
        hooks_.push_back(ScreenHooks::provide(ScreenHook::AppSettingViewMaintenance, record("maintenance")));
    }
    void TearDown() override {
        // The subscriptions are dropped before the base tears down, so no handler is called while
        // the engine is being taken apart.
        hooks_.clear();
        LobbyFixture::TearDown();
    }
    std::vector<Shown> shown_;
    // Holding a subscription keeps its handler in place. `restart` does not touch them, so the
    // recorders work across several runs in one test.
    std::vector<ludo::engine::Subscription> hooks_;
};

// --- game settings ------------------------------------------------------------------------------------

TEST_F(LobbyViewTest, SettingsAreFetchedOncePerRunAndNotAgainAfterAMatch) {
    ScriptedPeer peer(peerOptions());
    answerGameSettings(gameSettings(1.0f, 1.2f));
    enterLobby(peer);
    EXPECT_EQ(settingsFetches(), 1u);
    // The flag is stored as text. A usable answer turns it to "false", and that is what keeps the
    // lobby start after a match from fetching again.
    EXPECT_EQ(prefs().getString(Constants::PKeys::CallToAppSettingApi), "false");
    ASSERT_TRUE(LudoGame::Application::gameSettingData);
    EXPECT_FLOAT_EQ(LudoGame::Application::gameSettingData->data.maxVersion, 1.2f);
    const auto fetch = requestsTo(kSettingsPath).front();
    EXPECT_EQ(fetch.param("key"), ludo::testsupport::kApiKey);

    playAMatchAndReturn();
    EXPECT_EQ(settingsFetches(), 1u) << "a lobby start after a match must not fetch again";

    // The next run: the start-up screen asks for the settings to be fetched again.
    restart();
    // The stored flag was "false" when the first run ended and the restart keeps it, so a second
    // fetch shows that start-up has set it back.
    ScriptedPeer again(peerOptions());
    enterLobby(again);
    EXPECT_EQ(settingsFetches(), 2u);
}

// The HTML page comes with status 200, so the status code alone cannot show that the answer is
// unusable.
TEST_F(LobbyViewTest, AnHtmlAnswerIsDroppedAndFetchedAgainAtTheNextLobbyStart) {
    ScriptedPeer peer(peerOptions());
    answerGameSettings("<!DOCTYPE html><html><body>Bad gateway</body></html>", "text/html");
    enterLobby(peer);
    EXPECT_EQ(settingsFetches(), 1u);
    // The flag is still "true" and no settings are kept, so the fetch remains due at the next
    // lobby start.
    EXPECT_EQ(prefs().getString(Constants::PKeys::CallToAppSettingApi), "true");
    EXPECT_FALSE(LudoGame::Application::gameSettingData);
    EXPECT_TRUE(shown_.empty());

    // With a good answer in place, the first return raises the count to 2 and turns the flag to
    // "false"; the second return therefore leaves it at 2.
    answerGameSettings(gameSettings(1.0f, 1.2f));
    playAMatchAndReturn();
    EXPECT_EQ(settingsFetches(), 2u) << "the dropped answer is fetched again";
    EXPECT_EQ(prefs().getString(Constants::PKeys::CallToAppSettingApi), "false");
    ASSERT_TRUE(LudoGame::Application::gameSettingData);

    playAMatchAndReturn();
    EXPECT_EQ(settingsFetches(), 2u);
}

// With version 1.5, a minimum of 1.6 gives the old-version text, and a range of 1.4 to 1.6 gives
// the softer update text. A version equal to the maximum, or to both limits, shows nothing.
TEST_F(LobbyViewTest, VersionAgainstTheOperatorsVersions) {
    struct Case {
        const char* version;
        float minVersion, maxVersion;
        std::vector<std::string> expected; // hook, text; empty for nothing shown
    };
    const std::vector<Case> cases{
        {"1.5", 1.6f, 1.6f, {"min", "Your game is very old.\n Please update game for playing."}},
        {"1.5", 1.4f, 1.6f, {"minmax", "New update is available.\nUpdate your game."}},
        {"1.5", 1.4f, 1.5f, {}},
        {"1.5", 1.5f, 1.5f, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("version ") + c.version + " min " + std::to_string(c.minVersion) + " max " +
                     std::to_string(c.maxVersion));
        // Each case is a run of its own. The version and the answer are set after the restart but
        // before `enterLobby`, because the check is made at the lobby start.
        shown_.clear();
        restart();
        setVersion(c.version);
        answerGameSettings(gameSettings(c.minVersion, c.maxVersion));
        ScriptedPeer peer(peerOptions());
        enterLobby(peer);
        ASSERT_EQ(settingsFetches() > 0, true);
        if (c.expected.empty()) {
            // The streamed part is evaluated only when the check fails, and then `shown_` has an
            // entry, so `front()` is not called on an empty vector.
            EXPECT_TRUE(shown_.empty()) << shown_.front().hook;
        } else {
            // In the first case 1.5 is below the minimum and also below the maximum, both 1.6, yet
            // only the minimum notice may appear.
            ASSERT_EQ(shown_.size(), 1u);
            EXPECT_EQ(shown_[0].hook, c.expected[0]);
            EXPECT_EQ(shown_[0].text, c.expected[1]);
        }
    }
}

// Covers four runs, two operator texts by two play buttons. An empty text selects the default one;
// other text is shown unchanged.
TEST_F(LobbyViewTest, MaintenanceShowsTheOperatorsTextOrTheDefaultAndKeepsTheMode) {
    struct Case {
        std::string message;
        std::string expected;
    };
    const std::vector<Case> cases{{"", "Game is under maintenance\n try after sometime"},
                                  {"Back at 18:00 with new tables", "Back at 18:00 with new tables"}};
    for (const auto& c : cases) {
        for (bool friends : {false, true}) {
            SCOPED_TRACE((friends ? "friends, message \"" : "online, message \"") + c.message + "\"");
            shown_.clear();
            restart();
            // Both versions are 1.0, below the app's 1.2, so no version notice is mixed in with
            // the maintenance one.
            answerGameSettings(gameSettings(1.0f, 1.0f, true, c.message));
            ScriptedPeer peer(peerOptions());
            enterLobby(peer);
            signIn(peer);
            (void)drain(peer);
            if (friends)
                lobbyView().playWithFriendClick();
            else
                lobbyView().playOnlineClick();
            // Counts notices from the lobby start and the click together: there must be exactly
            // one.
            ASSERT_EQ(shown_.size(), 1u);
            EXPECT_EQ(shown_[0].hook, "maintenance");
            EXPECT_EQ(shown_[0].text, c.expected);
            // A refused click must leave nothing behind: no mode flag, no open panel and, as the
            // last check shows, no request for the game list.
            EXPECT_FALSE(lobbyView().onlineMultiPlayer || lobbyView().playWithFriend)
                << "the mode must not change";
            EXPECT_FALSE(lobbyView().selectColorAndPlayerPanel->gameObject().activeSelf());
            EXPECT_FALSE(lobbyView().PrivateTablePlayerSeclectPanel->gameObject().activeSelf());
            EXPECT_TRUE(only(drain(peer), "GameListRequest").empty());
        }
    }
}

TEST_F(LobbyViewTest, OnlineAndFriendsWithoutAConnectionShowConnectionLost) {
    // No "Ludo" server in the settings: the hub never connects.
    startProgram();
    // `enterLobby` needs a peer to connect to, so here the program is started and the lobby
    // awaited separately.
    reachLobby();
    for (bool friends : {false, true}) {
        SCOPED_TRACE(friends ? "friends" : "online");
        if (friends)
            lobbyView().playWithFriendClick();
        else
            lobbyView().playOnlineClick();
        runFrames(1);
        EXPECT_EQ(messageShown(), "Connection lost \n Please check your Connection");
        EXPECT_FALSE(lobbyView().onlineMultiPlayer || lobbyView().playWithFriend);
        EXPECT_FALSE(lobbyView().selectColorAndPlayerPanel->gameObject().activeSelf());
        EXPECT_FALSE(lobbyView().PrivateTablePlayerSeclectPanel->gameObject().activeSelf());
        // Closes the dialog by hand so that the second pass has to open it again; left open, the
        // text of the first pass would satisfy the check.
        ludo::ui::MessageView::instance->gameObject().setActive(false);
    }
    EXPECT_EQ(lobbyView().fullName->text, "Guest");
    EXPECT_EQ(lobbyView().chips->text, "0");
    // The light has three states in these tests: red without a connection, yellow when connected
    // but not signed in, and green after a profile push.
    EXPECT_EQ(lobbyView().onlineindigator->sprite,
              ludo::engine::Resources::instance().sprite("Ui/light-red"));
}

// --- session events -----------------------------------------------------------------------------------

TEST_F(LobbyViewTest, ResumeNoticeWithARoomLoadsTheBoardAndLeavesTheCodeAlone) {
    ScriptedPeer peer(peerOptions());
    enterLobby(peer);
    signIn(peer);
    // A code is stored on purpose, to show that resuming neither sends a join request with it nor
    // erases it.
    prefs().setString(Constants::PKeys::CODE, "PT-4417");
    (void)drain(peer);
    // Two rooms are offered, and the first one, room-71, is the one stored for the board to
    // resume.
    push(peer, "ReconnectGameEvent", {{"rooms", json::array{"room-71", "room-72"}}},
         [&] { return scene() == "Board"; });
    EXPECT_EQ(prefs().getString(Constants::PKeys::ROOM_NAME), "room-71");
    EXPECT_EQ(prefs().getInt(Constants::PKeys::RECONNECT), 1);
    EXPECT_EQ(prefs().getString(Constants::PKeys::CODE), "PT-4417");
    EXPECT_TRUE(only(drain(peer), "PrivateJoinRequest").empty()) << "the stored code must not be used";
}

TEST_F(LobbyViewTest, PendingRewardVideoIsClaimedOncePerProfilePushUntilAClaimSucceeds) {
    ScriptedPeer peer(peerOptions());
    enterLobby(peer);
    // This flag is the text "True" or "False" with a capital, unlike the lower-case settings flag,
    // so the exact spelling matters.
    prefs().setString(Constants::PKeys::RewardVideo, "True");
    // Each call empties the peer's queue, so a count covers only the requests since the call
    // before.
    auto claims = [&] { return only(drain(peer), "BonusClaimRequest"); };

    signIn(peer);
    auto first = claims();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(json::serialize(first[0].param), R"({"id":5})");

    signIn(peer);
    EXPECT_EQ(claims().size(), 1u) << "each profile push claims once";

    // A failed answer changes nothing; the next push claims again.
    push(peer, "BonusClaimRequest", {{"status", false}, {"message", "try later"}}, [] { return true; });
    // The condition given to `push` holds from the start, so these frames give the failed answer
    // time to be handled before the flag is checked.
    runFrames(3);
    EXPECT_EQ(prefs().getString(Constants::PKeys::RewardVideo), "True");
    signIn(peer);
    EXPECT_EQ(claims().size(), 1u);

    // Success can be waited for through the flag, so the sign-in that follows is known to come
    // after the credit.
    push(peer, "BonusClaimRequest", {{"status", true}, {"message", "credited"}},
         [&] { return prefs().getString(Constants::PKeys::RewardVideo) == "False"; });
    signIn(peer);
    EXPECT_TRUE(claims().empty()) << "a credited video is not claimed again";
}

TEST_F(LobbyViewTest, ProfilePushShowsThePlayerAndStoresTheToken) {
    ScriptedPeer peer(peerOptions());
    enterLobby(peer);
    EXPECT_EQ(lobbyView().onlineindigator->sprite,
              ludo::engine::Resources::instance().sprite("Ui/light-yellow"));
    signIn(peer);
    EXPECT_EQ(lobbyView().fullName->text, "Asha Rao");
    EXPECT_EQ(lobbyView().chips->text, "250");
    EXPECT_TRUE(lobbyView().logOutButton->gameObject().activeSelf());
    EXPECT_EQ(lobbyView().onlineindigator->sprite,
              ludo::engine::Resources::instance().sprite("Ui/light-green"));
    EXPECT_EQ(ludo::engine::ProtectedStore::instance().get(Constants::PKeys::ACCESS_TOKEN), "tok-lobby-7c1d");
    auto* analytics = dynamic_cast<ludo::frontend::HeadlessAnalyticsService*>(
        ludo::engine::Services::instance().analytics.get());
    // Must be an assertion that ends the test, since the lines after it dereference the pointer.
    ASSERT_NE(analytics, nullptr);
    ASSERT_FALSE(analytics->events.empty());
    EXPECT_EQ(analytics->events.back().name, "login");
}

TEST_F(LobbyViewTest, ASignInRegistersThePushTokenWithTheAccountsAccessToken) {
    ScriptedPeer peer(peerOptions());
    enterLobby(peer);
    // Stored before the sign-in, because the registration it sets off sends this value.
    prefs().setString(Constants::PKeys::Token, "push-device-91");
    // Sets a new starting point for the request log, so an earlier call to the same path does not
    // end the wait below.
    markRequests();
    auto answer = userRecord();
    answer["status"] = true;
    push(peer, "_login", answer, [&] { return !requestsTo("/api/v1/fcm").empty(); });
    const auto sent = requestsTo("/api/v1/fcm").front();
    // Two different tokens travel in this request: `token` is the push token from the prefs, and
    // `user.token` is the access token from the sign-in record.
    EXPECT_EQ(sent.param("user.userName"), "asha");
    EXPECT_EQ(sent.param("token"), "push-device-91");
    EXPECT_EQ(sent.param("user.token"), "tok-lobby-7c1d");
}

TEST_F(LobbyViewTest, LoginErrorShowsGuest43AndLogoutShowsGuestWithMessageAndReason) {
    ScriptedPeer peer(peerOptions());
    enterLobby(peer);
    signIn(peer);
    push(peer, "_login_error", {{"status", false}, {"message", "Token expired"}},
         [&] { return lobbyView().fullName->text == "Guest43"; });
    EXPECT_EQ(lobbyView().chips->text, "0");
    EXPECT_FALSE(LudoGame::Application::user);
    EXPECT_FALSE(lobbyView().logOutButton->gameObject().activeSelf());
    EXPECT_FALSE(ludo::engine::ProtectedStore::instance().has(Constants::PKeys::ACCESS_TOKEN));

    // The login error removed the player, so a new sign-in is needed for the logout to have one to
    // remove. The wait for "Guest" is an exact match, so "Guest43" would not meet it.
    signIn(peer);
    push(peer, "_logout", {{"status", true}, {"message", "Logged out"}, {"reason", "another device"}},
         [&] { return lobbyView().fullName->text == "Guest"; });
    EXPECT_EQ(messageShown(), "Logged out\nanother device");
    EXPECT_FALSE(LudoGame::Application::user);
}

TEST_F(LobbyViewTest, BackKeyOpensTheExitPanelOnlyWithoutAnOpenPanel) {
    ScriptedPeer peer(peerOptions());
    enterLobby(peer);
    lobbyView().playWithComputerClick();
    runFrames(2);
    engine_->pressBack();
    runFrames(1);
    EXPECT_FALSE(lobbyView().exitPanel->activeSelf()) << "the open panel takes the back key";
    // The panel does not close at once, so the second key press waits until it is inactive;
    // pressed earlier, the key could still go to the panel.
    runUntil([&] { return !lobbyView().withComputerPlayerSeclectPanel->gameObject().activeSelf(); });
    engine_->pressBack();
    runFrames(1);
    EXPECT_TRUE(lobbyView().exitPanel->activeSelf());
}

TEST_F(LobbyViewTest, CoinAnimationLandsTenCoinsOnTheBalanceIcon) {
    ScriptedPeer peer(peerOptions());
    enterLobby(peer);
    // The coins are created next to the lobby, under its parent, so that is where they are
    // counted.
    ludo::engine::GameObject& parent = *lobbyView().gameObject().parent();
    auto coins = [&] {
        int n = 0;
        for (const auto& c : parent.children())
            if (c->name() == "Coin" && !c->destroying()) ++n;
        return n;
    };
    lobbyView().claimRewardCoinAnimation();
    EXPECT_EQ(coins(), 10);
    // At 0.65 s the first coin has landed and the second has not, which shows that the coins
    // arrive one after another.
    engine_->advance(0.6 + 0.05);
    EXPECT_EQ(coins(), 9) << "the first coin lands 0.6 s after the call";
    // This brings the total to 1.55 s, so the other nine must land within 0.95 s of the first.
    engine_->advance(0.9);
    EXPECT_EQ(coins(), 0);
}

} // namespace
