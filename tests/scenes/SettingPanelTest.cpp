// The settings screen and the update and maintenance dialog of the lobby scene as the program builds
// it, on the real hub: the switches, the entries and the three forms, tapped as a finger would.
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "frontend/headless/HeadlessAudioService.hpp"
#include "frontend/headless/HeadlessUrlOpener.hpp"
#include "frontend/headless/HeadlessWebViewService.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/ScreenHooks.hpp"
#include "lobby/SelectionColor.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "scenes/LobbyScene.hpp"
#include "session/HubFixture.hpp"
#include "ui/AppSettingView.hpp"
#include "ui/SettingView.hpp"
#include "ui/SoundManager.hpp"

namespace {

using ludo::engine::GameObject;
using ludo::lobby::LobbyView;
using ludo::lobby::ScreenHook;
using ludo::lobby::ScreenHooks;
using ludo::lobby::SelectionColor;
using ludo::testsupport::ScriptedPeer;
using ludo::ui::AppSettingView;
using ludo::ui::SettingView;
using LudoGame::Constants;
namespace json = boost::json;

// Both prefixes end in a slash, so an entry's path can be appended to them directly.
constexpr const char* kSettings = "LobbyCanvas/SettingView/popUp/";
constexpr const char* kDialog = "LobbyCanvas/AppSettingView/popUp/";

// Starts the program's real lobby against a scripted peer and works it through taps on object
// paths. The tests feed game-settings answers to the lobby themselves when they want the update or
// maintenance dialog.
class SettingPanelTest : public ludo::testsupport::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        // The answer is held in a static, so it is dropped before and after each test; otherwise
        // one test's answer would still be there in the next.
        SelectionColor::gameListResponse.reset();
        // The answer at the start carries zero versions and no maintenance, so a dialog that
        // appears later comes from the test's own settings body.
        https().route("GET", "/api/v1/ludoquillappsetting", [](const ludo::testsupport::RecordedRequest&) {
            return ludo::testsupport::Reply(200, settingsBody(0, 0), "application/json");
        });
        registerScenes();
        ScriptedPeer::Options o;
        o.greet = true;
        o.autoPong = true;
        peer_.emplace(o);
        connectTo(*peer_);
        // The scene's name alone is not enough, since the helpers use LobbyView::instance without
        // checking it.
        ASSERT_TRUE(runUntil([&] { return scene() == "LobbyScene" && LobbyView::instance; }));
        // Waits for the hub's opening traffic to end, so that it doesn't mix with what a test does
        // next.
        ASSERT_TRUE(runUntil([&] { return hubIdle(); }));
        runFrames(3);
    }
    void TearDown() override {
        SelectionColor::gameListResponse.reset();
        HubFixture::TearDown();
        // The peer goes last, so it is still there while the base class takes down the engine
        // connected to it.
        peer_.reset();
    }
    // Kept apart from SetUp because registrations belong to one engine: a test that makes a new
    // engine has to call this again.
    void registerScenes() {
        auto& scenes = engine_->scenes();
        scenes.registerScene("LobbyScene", &ludo::scenes::buildLobbyScene);
        for (const char* board : {"Board", "LocalPlayerBoard", "withComputerPlayerBoard"})
            scenes.registerScene(board, [](ludo::engine::Scene& s) { s.createRoot("BoardCanvas"); });
    }
    // Builds a whole settings answer. The defaults leave maintenance off and the message and
    // address empty, so a test names only what it is about.
    static std::string settingsBody(double minVersion, double maxVersion, bool maintenance = false,
                                    const std::string& message = "", const std::string& apkUrl = "") {
        json::object data{{"id", 1},
                          {"minVersion", minVersion},
                          {"maxVersion", maxVersion},
                          {"maintenance", maintenance},
                          {"message", message},
                          {"apkUrl", apkUrl}};
        return json::serialize(json::object{{"status", true}, {"message", "ok"}, {"data", data}});
    }

    std::string scene() { return engine_->scenes().activeSceneName(); }
    GameObject* find(const std::string& path) { return engine_->find(path); }
    // A failed assertion here ends only this helper: the failure is recorded with the path, but
    // the calling test carries on with its next line.
    void tap(const std::string& path) {
        auto result = engine_->eventSystem().click(find(path));
        ASSERT_TRUE(result.ok) << path << ": " << result.error;
        runFrames(1);
    }
    // False both for an object that is missing and for one that is inactive or under an inactive
    // parent. A mistyped path therefore passes any check that something is hidden.
    bool shown(const std::string& path) {
        auto* o = find(path);
        return o && o->activeInHierarchy();
    }
    /// Opens the settings from the lobby's top bar and lets the panel grow.
    void openSettings() {
        tap("LobbyCanvas/LobbyView/TopBar/Settings");
        // runUntilTime counts from the start of the run, so the time passed so far is added to
        // make this half a second from now.
        runUntilTime(now() - startTime_ + 0.5);
        ASSERT_TRUE(shown("LobbyCanvas/SettingView"));
    }
    // Gives a closing panel time to finish, again counted from now. Checking that a panel is gone
    // without this wait can catch it still closing.
    void settle() { runUntilTime(now() - startTime_ + 0.6); }
    // Takes a path below the settings popup. The object and its Toggle must exist, as neither is
    // checked before use.
    ludo::engine::Toggle& toggle(const char* path) {
        return *find(std::string(kSettings) + path)->getComponent<ludo::engine::Toggle>();
    }
    ludo::frontend::HeadlessUrlOpener& opener() {
        return dynamic_cast<ludo::frontend::HeadlessUrlOpener&>(
            *ludo::engine::Services::instance().urlOpener);
    }
    ludo::frontend::HeadlessAudioService& audio() {
        return dynamic_cast<ludo::frontend::HeadlessAudioService&>(*ludo::engine::Services::instance().audio);
    }
    // Counts calls on the background music's source only, so click sounds and other effects don't
    // disturb the number. The log keeps growing, so callers compare a count from before with one
    // from after.
    int musicCalls(ludo::frontend::HeadlessAudioService::Op op) {
        int n = 0;
        for (const auto& c : audio().calls)
            if (c.op == op && c.request.source == ludo::ui::SoundManager::backGroundAudioSource) ++n;
        return n;
    }
    static ludo::engine::Prefs& prefs() { return ludo::engine::Prefs::instance(); }
    /// The lobby's handling of a game-settings answer, as the fetch at its start would run it.
    static void lobbyOnGameSettings(const std::string& body) { LobbyView::instance->onGameSettings(body); }

    // Optional so that a test can destroy the peer and build a new one in the middle of a run, as
    // the restart test does.
    std::optional<ScriptedPeer> peer_;
};

class CashSettingPanelTest : public SettingPanelTest {
protected:
    void SetUp() override {
        // Set before the base SetUp, because that is where the lobby is built; setting it
        // afterwards would come too late for the entries shown at the start.
        cashGame_ = true;
        SettingPanelTest::SetUp();
    }
};

// Works in two halves: the first changes all three switches from their defaults of on, on and off,
// the second starts a new engine over the same stored settings and expects the opposite of each
// default.
TEST_F(SettingPanelTest, TheSwitchesAreStoredMusicStopsAtOnceAndTheyAreShownAfterARestart) {
    openSettings();
    EXPECT_TRUE(toggle("AudioRow/Audio").isOn());
    EXPECT_TRUE(toggle("MusicRow/music").isOn());
    EXPECT_FALSE(toggle("VibrateRow/vibrate").isOn());

    // The count is taken just before the tap, so that stops from the lobby's start are left out.
    const int stopsBefore = musicCalls(ludo::frontend::HeadlessAudioService::Op::Stop);
    tap(std::string(kSettings) + "MusicRow/music");
    // The fallback of -1 tells a stored 0 from a setting that was never written.
    EXPECT_EQ(prefs().getInt(Constants::PKeys::MUSIC, -1), 0);
    EXPECT_EQ(musicCalls(ludo::frontend::HeadlessAudioService::Op::Stop), stopsBefore + 1)
        << "music goes quiet the moment the switch is turned off";
    const int playsBefore = musicCalls(ludo::frontend::HeadlessAudioService::Op::Play);
    tap(std::string(kSettings) + "MusicRow/music");
    EXPECT_EQ(prefs().getInt(Constants::PKeys::MUSIC, -1), 1);
    EXPECT_EQ(musicCalls(ludo::frontend::HeadlessAudioService::Op::Play), playsBefore + 1);
    // This third tap leaves the music off, which the second half relies on: it expects no music at
    // all after the restart.
    tap(std::string(kSettings) + "MusicRow/music");

    tap(std::string(kSettings) + "AudioRow/Audio");
    EXPECT_EQ(prefs().getInt(Constants::PKeys::AUDIO, -1), 0);
    tap(std::string(kSettings) + "VibrateRow/vibrate");
    EXPECT_EQ(prefs().getInt(Constants::PKeys::VIBRATE, -1), 1);

    // The next start of the program shows what was stored, and stores nothing by showing it.
    peer_.reset();
    // A new engine knows neither the scenes nor the peer, so both are set up again in the order
    // SetUp uses. The stored settings are left alone, as they are what is being tested.
    makeEngine();
    registerScenes();
    ScriptedPeer::Options o;
    o.greet = true;
    o.autoPong = true;
    peer_.emplace(o);
    connectTo(*peer_);
    ASSERT_TRUE(runUntil([&] { return scene() == "LobbyScene" && LobbyView::instance; }));
    runFrames(3);
    // This is a full count and not a difference: the music played in the first half must not be in
    // the new engine's log.
    EXPECT_EQ(musicCalls(ludo::frontend::HeadlessAudioService::Op::Play), 0) << "music stays off";
    openSettings();
    EXPECT_FALSE(toggle("AudioRow/Audio").isOn());
    EXPECT_FALSE(toggle("MusicRow/music").isOn());
    EXPECT_TRUE(toggle("VibrateRow/vibrate").isOn());
    // Read again after the panel has opened. Setting a toggle to its stored state could fire its
    // change handler and write a wrong value back.
    EXPECT_EQ(prefs().getInt(Constants::PKeys::AUDIO, -1), 0);
    EXPECT_EQ(prefs().getInt(Constants::PKeys::MUSIC, -1), 0);
    EXPECT_EQ(prefs().getInt(Constants::PKeys::VIBRATE, -1), 1);
}

// The other entries are checked too, so a panel that shows nothing at all can't pass.
TEST_F(SettingPanelTest, OutsideCashGameTheKycAndWithdrawalEntriesAreHidden) {
    openSettings();
    EXPECT_FALSE(shown(std::string(kSettings) + "kycButton"));
    EXPECT_FALSE(shown(std::string(kSettings) + "withdrawalButton"));
    for (const char* entry :
         {"languageButton", "supportChatButton", "supportEmailButton", "privacyButton", "moreGamesButton"})
        EXPECT_TRUE(shown(std::string(kSettings) + entry)) << entry;
}

TEST_F(CashSettingPanelTest, SignedOutTheAccountEntriesOpenTheLoginPanelSignedInTheirScreens) {
    // An entry, the screen it must open and the text that screen must be given.
    struct Case {
        const char* entry;
        ScreenHook screen;
        const char* argument;
    };
    const std::vector<Case> cases{{"kycButton", ScreenHook::KycViewShow, "Pancard"},
                                  {"withdrawalButton", ScreenHook::WithdrawViewShow, ""},
                                  {"supportChatButton", ScreenHook::SupportChatViewShow, ""}};
    std::vector<std::string> logins, screens;
    // Stands in for the login panel and only notes that it was asked for.
    auto login = ScreenHooks::provide(ScreenHook::LogInPanelShow,
                                      [&](const std::string&) { logins.push_back("login"); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        auto target = ScreenHooks::provide(c.screen, [&](const std::string& a) { screens.push_back(a); });
        // The round before ended signed in, so the user is cleared at the start of each one.
        LudoGame::Application::user.reset();
        logins.clear();
        screens.clear();
        openSettings();
        ASSERT_TRUE(shown(std::string(kSettings) + c.entry)) << "cash game shows the entry";
        tap(std::string(kSettings) + c.entry);
        EXPECT_EQ(logins.size(), 1u);
        EXPECT_TRUE(screens.empty());
        settle();
        EXPECT_FALSE(shown("LobbyCanvas/SettingView")) << "the settings close";

        // An empty user is enough to count as signed in; the entries look for a user, not for its
        // details.
        LudoGame::Application::user = Ludo::model::User{};
        logins.clear();
        openSettings();
        tap(std::string(kSettings) + c.entry);
        EXPECT_TRUE(logins.empty());
        // Compares the whole list, which checks the argument and also that the screen was opened
        // exactly once.
        EXPECT_EQ(screens, std::vector<std::string>{c.argument});
        settle();
        EXPECT_FALSE(shown("LobbyCanvas/SettingView"));
    }
    LudoGame::Application::user.reset();
}

TEST_F(SettingPanelTest, TheOperatorsPagesTheSupportMailAndTheLanguageScreen) {
    openSettings();
    tap(std::string(kSettings) + "supportEmailButton");
    tap(std::string(kSettings) + "privacyButton");
    const std::string site = https().baseUrl();
    ASSERT_EQ(opener().opened.size(), 2u);
    EXPECT_EQ(opener().opened[0], "mailto:help@ludo.test?subject=&body=");
    EXPECT_EQ(opener().opened[1], Constants::SiteUrl::BASE_URL_FOR_LUDO_QUILL() + "privacy-policy.php");
    // Finding the site's address at position 0 means the base address starts with it, so the pages
    // come from the test server.
    EXPECT_EQ(Constants::SiteUrl::BASE_URL_FOR_LUDO_QUILL().rfind(site, 0), 0u);

    tap(std::string(kSettings) + "moreGamesButton");
    auto& web =
        dynamic_cast<ludo::frontend::HeadlessWebViewService&>(*ludo::engine::Services::instance().webView);
    ASSERT_EQ(web.opened.size(), 1u);
    // More games opens inside the program's web view, unlike mail and privacy, which go to the url
    // opener.
    EXPECT_EQ(web.opened[0].url, Constants::SiteUrl::BASE_URL_FOR_LUDO_QUILL());
    EXPECT_TRUE(shown("LobbyCanvas/SettingView")) << "the pages leave the settings open";

    // The lobby's language screen takes over; the settings go at once.
    tap(std::string(kSettings) + "languageButton");
    runFrames(30);
    EXPECT_TRUE(shown("LobbyCanvas/LanguageView"));
    EXPECT_FALSE(shown("LobbyCanvas/SettingView"));

    int languages = 0;
    // From here the request goes to this counter instead of the real language screen, so the
    // second pass looks only at how often it is asked for and at the settings closing.
    auto language =
        ScreenHooks::provide(ScreenHook::LanguageViewShow, [&](const std::string&) { ++languages; });
    openSettings();
    tap(std::string(kSettings) + "languageButton");
    EXPECT_EQ(languages, 1);
    EXPECT_FALSE(shown("LobbyCanvas/SettingView"));
}

TEST_F(SettingPanelTest, MailAddressesAreEscapedWithSpacesAsPercentTwenty) {
    EXPECT_EQ(SettingView::mailtoAddress("a@b.c", "", ""), "mailto:a@b.c?subject=&body=");
    // The second address shows each case: a space becomes %20 and not a plus, a real plus becomes
    // %2B, and the characters & = ? become %26, %3D and %3F, so they can't split the address into
    // further fields.
    EXPECT_EQ(SettingView::mailtoAddress("a@b.c", "Hi there+you", "1&2=3?"),
              "mailto:a@b.c?subject=Hi%20there%2Byou&body=1%262%3D3%3F");
}

TEST_F(SettingPanelTest, AForcedUpdateOffersOnlyTheUpdateAndNoWayOnline) {
    struct Case {
        const char* apkUrl;
        std::string opens;
    };
    // With an address from the operator the button opens that one; with none it falls back to the
    // store address.
    const std::vector<Case> cases{{"https://operator.test/ludo.apk", "https://operator.test/ludo.apk"},
                                  {"", "https://store.test/ludo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.apkUrl);
        // Cleared for each case, because the check below compares the full list of opened
        // addresses.
        opener().opened.clear();
        // A minimum of 1.5 is what forces the update. The optional case further down has the same
        // maximum but a minimum of 1.0.
        lobbyOnGameSettings(settingsBody(1.5, 1.5, false, "", c.apkUrl));
        runFrames(30);
        ASSERT_TRUE(shown("LobbyCanvas/AppSettingView"));
        EXPECT_EQ(find(std::string(kDialog) + "message")->getComponent<ludo::engine::Text>()->text,
                  "Your game is very old.\n Please update game for playing.");
        EXPECT_TRUE(shown(std::string(kDialog) + "Buttons/update"));
        EXPECT_FALSE(shown(std::string(kDialog) + "Buttons/cancel"));
        EXPECT_FALSE(shown(std::string(kDialog) + "Buttons/ok"));

        tap(std::string(kDialog) + "Buttons/update");
        EXPECT_EQ(opener().opened, std::vector<std::string>{c.opens});
        EXPECT_TRUE(shown("LobbyCanvas/AppSettingView")) << "the dialog stays";

        // The play tiles lie under the dialog; pressed anyway, they only bring the update back.
        tap("LobbyCanvas/LobbyView/PlayOnline");
        tap("LobbyCanvas/LobbyView/PlayWithFriends");
        // The tiles must open neither of their panels, so the forced update can't be passed by way
        // of online play or a private table.
        EXPECT_FALSE(shown("LobbyCanvas/selectColorAndPlayerPanel"));
        EXPECT_FALSE(shown("LobbyCanvas/PrivateTablePlayerSeclectPanel"));
        EXPECT_TRUE(shown("LobbyCanvas/AppSettingView"));
    }
}

TEST_F(SettingPanelTest, ACancelledOptionalUpdateIsNotOfferedAgainInTheRun) {
    // The minimum is met and only the maximum is newer, so the dialog adds a cancel button to the
    // update.
    lobbyOnGameSettings(settingsBody(1.0, 1.5));
    runFrames(30);
    ASSERT_TRUE(shown("LobbyCanvas/AppSettingView"));
    EXPECT_EQ(find(std::string(kDialog) + "message")->getComponent<ludo::engine::Text>()->text,
              "New update is available.\nUpdate your game.");
    EXPECT_TRUE(shown(std::string(kDialog) + "Buttons/update"));
    EXPECT_TRUE(shown(std::string(kDialog) + "Buttons/cancel"));
    EXPECT_FALSE(shown(std::string(kDialog) + "Buttons/ok"));

    tap(std::string(kDialog) + "Buttons/cancel");
    settle();
    EXPECT_FALSE(shown("LobbyCanvas/AppSettingView"));
    ASSERT_TRUE(LudoGame::Application::gameSettingData);
    // Cancelling sets both stored versions to zero, and that is how the refusal is remembered:
    // later checks in this run find no newer version to offer.
    EXPECT_EQ(LudoGame::Application::gameSettingData->data.minVersion, 0.0f);
    EXPECT_EQ(LudoGame::Application::gameSettingData->data.maxVersion, 0.0f);

    // A game against the computer and back to the lobby: no offer.
    tap("LobbyCanvas/LobbyView/PlayWithComputer");
    tap("LobbyCanvas/withComputerPlayerSeclectPanel/popUp/PlayButton");
    ASSERT_TRUE(runUntil([&] { return scene() == "withComputerPlayerBoard"; }));
    engine_->scenes().loadSceneAsync("LobbyScene");
    ASSERT_TRUE(runUntil([&] { return scene() == "LobbyScene" && LobbyView::instance; }));
    ASSERT_TRUE(runUntil([&] { return hubIdle(); }));
    // As many frames as the dialog was given to appear above, so its absence now means something.
    runFrames(30);
    EXPECT_FALSE(shown("LobbyCanvas/AppSettingView"));
}

TEST_F(SettingPanelTest, MaintenanceShowsTheOperatorsMessageWithOnlyOkAndNoTable) {
    // The second round has an empty message and must show the built-in text instead of a blank
    // dialog.
    for (const std::string message : {"Back at noon", ""}) {
        SCOPED_TRACE(message);
        // The versions are ones that call for no update, so maintenance is the only reason for a
        // dialog.
        lobbyOnGameSettings(settingsBody(1.0, 1.0, true, message));
        runFrames(5);
        EXPECT_FALSE(shown("LobbyCanvas/AppSettingView")) << "maintenance shows when play is asked for";
        tap("LobbyCanvas/LobbyView/PlayOnline");
        runFrames(30);
        ASSERT_TRUE(shown("LobbyCanvas/AppSettingView"));
        EXPECT_EQ(find(std::string(kDialog) + "message")->getComponent<ludo::engine::Text>()->text,
                  message.empty() ? "Game is under maintenance\n try after sometime" : message);
        EXPECT_FALSE(shown(std::string(kDialog) + "Buttons/update"));
        EXPECT_FALSE(shown(std::string(kDialog) + "Buttons/cancel"));
        EXPECT_TRUE(shown(std::string(kDialog) + "Buttons/ok"));
        // The dialog takes the place of the colour and player choice, so no table can be started
        // from this tile.
        EXPECT_FALSE(shown("LobbyCanvas/selectColorAndPlayerPanel"));
        // Closing the dialog also prepares the next round, which begins by expecting it hidden.
        tap(std::string(kDialog) + "Buttons/ok");
        settle();
        EXPECT_FALSE(shown("LobbyCanvas/AppSettingView"));
    }
}

} // namespace
