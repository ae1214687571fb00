// The settings screen and the update and maintenance dialog end to end: the real `ludo` process,
// driven over its automation driver, against the reference operator serving the versions, the
// maintenance notice and the download address it was started with.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "DriverClient.hpp"
#include "OperatorSettings.hpp"
#include "TempDir.hpp"
#include "server/ServerHarness.hpp"

namespace ludo::app::test {
namespace {

namespace json = boost::json;
using server::testing::ServerHarness;

// This path has no trailing slash, so the tests append "/popUp/..." to it. The settings path below
// ends in one and takes a row name directly.
constexpr const char* kDialog = "LobbyCanvas/AppSettingView";
constexpr const char* kSettings = "LobbyCanvas/SettingView/popUp/";

// A missing key and a value that is not a boolean both read as false, so only a true result proves
// that the reply carried the key.
bool flag(const json::object& o, const char* key) {
    const auto* v = o.if_contains(key);
    return v && v->is_bool() && v->get_bool();
}

// One headless client with its own data folder, kept across restarts.
class Client : public DriverClient {
public:
    using DriverClient::DriverClient;
    // An object without text reads as an empty string, so a comparison fails in the test instead
    // of throwing from an empty optional.
    std::string text(const std::string& path) { return textOf(path).value_or(""); }
    /// Runs frames while real time passes until the lobby has taken the operator's game settings
    /// (it then stores that it need not ask again this run); false after `timeout` real seconds.
    bool waitForGameSettings(double timeout) {
        // The limit is measured on the steady clock because the operator answers in real time,
        // however far the client's own frames have been advanced.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
        while (std::chrono::steady_clock::now() < end) {
            auto a =
                ask({{"cmd", "prefs"}, {"op", "get"}, {"key", "CallToAppSettingApi"}, {"type", "string"}});
            // The preference is stored as a string, so the test compares with the text "false"; a
            // missing value simply means another round.
            if (auto* v = a.if_contains("value"); v && v->is_string() && v->get_string() == "false")
                return true;
            // Each round needs both steps: the frames let the client act on an answer that has
            // arrived, and the sleep leaves real time for one to arrive. With a timeout of 20
            // seconds the 20 ms sleep allows at most 1000 rounds.
            advance(0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    /// The addresses the client asked the URL opener for since the last look.
    std::vector<std::string> opened() {
        std::vector<std::string> out;
        auto a = ask({{"cmd", "service"}});
        // The reply lists requests to other services as well, so both the service and the
        // operation are checked. The order of the requests is kept.
        if (auto* asked = a.if_contains("asked"); asked && asked->is_array())
            for (const auto& e : asked->get_array())
                if (e.is_object() && e.at("service") == "urlOpener" && e.at("op") == "open")
                    out.emplace_back(e.at("address").as_string());
        return out;
    }
    /// The commands this client sent to the game server since the last look.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        auto a = ask({{"cmd", "net"}});
        // Messages in the other direction are dropped. A reply without a message array gives an
        // empty list, which a loop looking for a forbidden command passes without a check.
        if (auto* m = a.if_contains("messages"); m && m->is_array())
            for (const auto& e : m->get_array())
                if (e.is_object() && e.at("dir") == "sent") out.emplace_back(e.at("cmd").as_string());
        return out;
    }
};

class SettingsEndToEndTest : public ::testing::Test {
protected:
    // The harness has to exist before the settings are written, since they are derived from it.
    // Call this before client(), which hands the resulting settings path to the process.
    void startOperator(server::ServerConfig config) {
        server_ = std::make_unique<ServerHarness>(config, true);
        settings_ = writeSettings(dir_.path(), *server_);
    }
    // The folder name is fixed, so every client made within one test works on the same stored
    // data.
    std::unique_ptr<Client> client() { return std::make_unique<Client>(settings_, dir_.path() / "client"); }
    static server::ServerConfig config() {
        // Returns a fresh copy with bots off; a test changes its versions or maintenance fields
        // before passing it to startOperator().
        auto c = server::testing::fastConfig();
        c.bots = false;
        return c;
    }

    // Members are destroyed in reverse order, so the harness goes before the temporary directory
    // object declared ahead of it. The client is a local of the test body and is gone before
    // either.
    TempDir dir_{"ludo-settings-e2e"};
    std::unique_ptr<ServerHarness> server_;
    std::filesystem::path settings_;
};

TEST_F(SettingsEndToEndTest, AForcedUpdateShowsOnlyTheUpdateButtonAndNoTableOpens) {
    auto c = config();
    // With the minimum at 2.0 the client must count as too old to go on. The next test sets 1.0
    // and 1.5 and expects an offer that can be declined.
    c.minVersion = 2.0;
    c.maxVersion = 2.0;
    c.apkUrl = "https://operator.test/ludo.apk";
    startOperator(c);
    auto ludo = client();
    ASSERT_TRUE(ludo->waitScene("LobbyScene", 30));
    // This wait is fatal on failure because everything after it reads or clicks the dialog.
    ASSERT_TRUE(ludo->waitShown(kDialog, true, 30)) << "the forced update never came";
    EXPECT_EQ(ludo->text(std::string(kDialog) + "/popUp/message"),
              "Your game is very old.\n Please update game for playing.");
    EXPECT_TRUE(ludo->shown(std::string(kDialog) + "/popUp/Buttons/update"));
    EXPECT_FALSE(ludo->shown(std::string(kDialog) + "/popUp/Buttons/cancel"));
    EXPECT_FALSE(ludo->shown(std::string(kDialog) + "/popUp/Buttons/ok"));
    // Reading the list empties it, so the look after the click holds only what the click caused.
    ludo->opened();
    EXPECT_TRUE(ludo->click(std::string(kDialog) + "/popUp/Buttons/update"));
    EXPECT_TRUE(ludo->shown(kDialog)) << "the update leaves the dialog up";
    // Comparing the whole list also proves that the address was opened exactly once and nothing
    // else was opened.
    EXPECT_EQ(ludo->opened(), std::vector<std::string>{"https://operator.test/ludo.apk"});

    // Discards the traffic of the start-up, so the loop at the end judges only what the two clicks
    // below send.
    ludo->sent();
    // Both clicks must be accepted although the dialog is up; what counts is that neither opens a
    // panel nor asks for the game list.
    EXPECT_TRUE(ludo->click("LobbyCanvas/LobbyView/PlayOnline"));
    EXPECT_TRUE(ludo->click("LobbyCanvas/LobbyView/PlayWithFriends"));
    // Without these frames the checks below would pass merely because the client had no time to
    // react.
    ludo->advance(1);
    EXPECT_FALSE(ludo->shown("LobbyCanvas/selectColorAndPlayerPanel"));
    EXPECT_FALSE(ludo->shown("LobbyCanvas/PrivateTablePlayerSeclectPanel"));
    EXPECT_TRUE(ludo->shown(kDialog));
    for (const auto& cmd : ludo->sent())
        EXPECT_NE(cmd, "GameListRequest");
    ludo->quit();
}

TEST_F(SettingsEndToEndTest, ACancelledOptionalUpdateIsNotOfferedAgainAfterAGameAgainstTheComputer) {
    auto c = config();
    // The offer is optional here, so the dialog must show cancel beside update, unlike the forced
    // case.
    c.minVersion = 1.0;
    c.maxVersion = 1.5;
    startOperator(c);
    auto ludo = client();
    ASSERT_TRUE(ludo->waitScene("LobbyScene", 30));
    ASSERT_TRUE(ludo->waitShown(kDialog, true, 30)) << "the optional update never came";
    EXPECT_EQ(ludo->text(std::string(kDialog) + "/popUp/message"),
              "New update is available.\nUpdate your game.");
    EXPECT_TRUE(ludo->shown(std::string(kDialog) + "/popUp/Buttons/update"));
    EXPECT_TRUE(ludo->shown(std::string(kDialog) + "/popUp/Buttons/cancel"));
    ASSERT_TRUE(ludo->click(std::string(kDialog) + "/popUp/Buttons/cancel"));
    ASSERT_TRUE(ludo->waitShown(kDialog, false, 5));

    // The game takes the client out of the lobby scene, so coming back loads the lobby anew, which
    // is the moment a second offer could appear.
    ASSERT_TRUE(ludo->click("LobbyCanvas/LobbyView/PlayWithComputer"));
    ludo->advance(1);
    ASSERT_TRUE(ludo->click("LobbyCanvas/withComputerPlayerSeclectPanel/popUp/PlayButton"));
    ASSERT_TRUE(ludo->waitScene("withComputerPlayerBoard", 20));
    ludo->advance(3);
    // Back to the lobby, as the result screen's button takes the player there.
    ASSERT_TRUE(isOk(ludo->ask({{"cmd", "load"}, {"scene", "LobbyScene"}})));
    // The lobby gets time to bring the dialog up again before its absence is checked.
    ludo->advance(3);
    EXPECT_FALSE(ludo->shown(kDialog));
    ludo->quit();
}

TEST_F(SettingsEndToEndTest, MaintenanceShowsTheOperatorsMessageWithOnlyOkAndOnlinePlayDoesNotStart) {
    auto c = config();
    c.maintenance = true;
    c.maintenanceMessage = "Back at noon";
    startOperator(c);
    auto ludo = client();
    ASSERT_TRUE(ludo->waitScene("LobbyScene", 30));
    // The settings arrive with the lobby; the maintenance shows when online play is asked for.
    ASSERT_TRUE(ludo->waitForGameSettings(20));
    // Clears what was sent while the lobby started, so the final loop covers the time from the
    // online click until after the dialog is closed.
    ludo->sent();
    ASSERT_TRUE(ludo->click("LobbyCanvas/LobbyView/PlayOnline"));
    ASSERT_TRUE(ludo->waitShown(kDialog, true, 5));
    EXPECT_EQ(ludo->text(std::string(kDialog) + "/popUp/message"), "Back at noon");
    EXPECT_FALSE(ludo->shown(std::string(kDialog) + "/popUp/Buttons/update"));
    EXPECT_FALSE(ludo->shown(std::string(kDialog) + "/popUp/Buttons/cancel"));
    EXPECT_TRUE(ludo->shown(std::string(kDialog) + "/popUp/Buttons/ok"));
    EXPECT_FALSE(ludo->shown("LobbyCanvas/selectColorAndPlayerPanel"));
    ASSERT_TRUE(ludo->click(std::string(kDialog) + "/popUp/Buttons/ok"));
    EXPECT_TRUE(ludo->waitShown(kDialog, false, 5));
    // Checked after ok has closed the dialog, so dismissing the notice must not start online play
    // either.
    for (const auto& cmd : ludo->sent())
        EXPECT_NE(cmd, "GameListRequest");
    ludo->quit();
}

TEST_F(SettingsEndToEndTest, TheSwitchesPersistAcrossARestart) {
    startOperator(config());
    auto ludo = client();
    ASSERT_TRUE(ludo->waitScene("LobbyScene", 30));
    ludo->advance(1);
    ASSERT_TRUE(ludo->click("LobbyCanvas/LobbyView/TopBar/Settings"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/SettingView", true, 5));
    ludo->advance(0.5);
    // Each switch is clicked once and must end up flipped. The values expected after the restart
    // are 0, 0 and 1, so on a new data folder audio and music start on and vibration starts off.
    for (const char* s : {"AudioRow/Audio", "MusicRow/music", "VibrateRow/vibrate"})
        ASSERT_TRUE(ludo->click(std::string(kSettings) + s)) << s;
    ASSERT_TRUE(ludo->click(std::string(kSettings) + "Header/closeButton"));
    ludo->advance(1);
    EXPECT_FALSE(ludo->shown("LobbyCanvas/SettingView"));
    ludo->quit();

    // Restarting the same object after quit() keeps its data folder, so the values read below can
    // only come from what the first run stored.
    ludo->start();
    ASSERT_TRUE(ludo->waitScene("LobbyScene", 30));
    ludo->advance(1);
    ASSERT_TRUE(ludo->click("LobbyCanvas/LobbyView/TopBar/Settings"));
    ludo->advance(0.5);
    EXPECT_FALSE(flag(ludo->get(std::string(kSettings) + "AudioRow/Audio"), "isOn"));
    EXPECT_FALSE(flag(ludo->get(std::string(kSettings) + "MusicRow/music"), "isOn"));
    EXPECT_TRUE(flag(ludo->get(std::string(kSettings) + "VibrateRow/vibrate"), "isOn"));
    // The first pair fixes the element type for the whole list, so the keys are C strings and the
    // values are ints. Reading the stored preferences backs up the switch states, where a missing
    // key would also read as off.
    for (const auto& [key, value] : {std::pair{"AUDIO", 0}, {"MUSIC", 0}, {"VIBRATE", 1}}) {
        auto a = ludo->ask({{"cmd", "prefs"}, {"op", "get"}, {"key", key}, {"type", "int"}});
        // Fatal on failure, because at() on the next line throws when the key is absent.
        ASSERT_TRUE(a.contains("value")) << key;
        EXPECT_EQ(a.at("value"), value) << key;
    }
    ludo->quit();
}

} // namespace
} // namespace ludo::app::test
