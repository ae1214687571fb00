// The chosen language across restarts of the real headless client, driven through the automation
// driver: the lobby starts in the stored language, and a stored language the file lacks starts the
// lobby in English rather than in raw keys.
#include <filesystem>
#include <string>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "DriverLine.hpp"
#include "LudoProcess.hpp"
#include "TempDir.hpp"

namespace ludo::app::test {
namespace {

namespace json = boost::json;

class Client {
public:
    explicit Client(const std::filesystem::path& dataDir)
        : process_({"--headless", "--automation", "stdio", "--data-dir", dataDir.string()},
                   isolatedEnv(dataDir)) {}

    json::object ask(const json::object& command) { return askLine(process_, json::serialize(command)); }
    static bool ok(const json::object& a) {
        const auto* o = a.if_contains("ok");
        return o && o->is_bool() && o->get_bool();
    }
    bool reachLobby() {
        const auto a =
            ask({{"cmd", "waitUntil"}, {"property", "scene"}, {"equals", "LobbyScene"}, {"timeout", 10}});
        ask({{"cmd", "advance"}, {"seconds", 0.5}});
        return ok(a);
    }
    std::string text(const std::string& path) {
        const auto a = ask({{"cmd", "get"}, {"path", "LobbyCanvas/" + path}});
        const auto* o = a.if_contains("object");
        const auto* t = o && o->is_object() ? o->get_object().if_contains("text") : nullptr;
        return t && t->is_string() ? std::string(t->get_string()) : "<no text at " + path + ">";
    }
    std::string stored() {
        const auto a = ask({{"cmd", "prefs"}, {"op", "get"}, {"key", "_language"}, {"type", "string"}});
        const auto* v = a.if_contains("value");
        return v && v->is_string() ? std::string(v->get_string()) : "<none>";
    }
    void store(const std::string& language) {
        EXPECT_TRUE(ok(ask({{"cmd", "prefs"},
                            {"op", "set"},
                            {"key", "_language"},
                            {"type", "string"},
                            {"value", language}})));
    }
    bool click(const std::string& path) {
        return ok(ask({{"cmd", "click"}, {"path", "LobbyCanvas/" + path}}));
    }
    void advance(double seconds) { ask({{"cmd", "advance"}, {"seconds", seconds}}); }
    int quit() {
        EXPECT_TRUE(ok(ask({{"cmd", "quit"}})));
        return process_.wait();
    }

private:
    LudoProcess process_;
};

TEST(EndToEndLanguageTest, TheLobbyStartsInTheStoredLanguageAndAnUnknownOneFallsBackToEnglish) {
    TempDir data{"ludo-language"};
    struct Run {
        const char* storedBefore; ///< what the previous run left stored; null for a fresh data folder
        const char* title;        ///< the online tile's title
        const char* store;        ///< the store button's caption
        const char* storedAfter;
    };
    const Run runs[] = {
        {nullptr, "Play Online", "Store", "English"},
        {"Hindi", "ऑनलाइन खेलें", "स्टोर", "Hindi"},
        {"Gujarati", "ઓનલાઇન રમો", "સ્ટોર", "Gujarati"},
        {"Punjabi", "ਔਨਲਾਈਨ ਖੇਡੋ", "ਸਟੋਰ", "Punjabi"},
        // Not in the file: the lobby shows English texts, not their keys.
        {"Klingon", "Play Online", "Store", "English"},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.storedBefore ? run.storedBefore : "fresh");
        if (run.storedBefore) {
            Client before(data.path());
            ASSERT_TRUE(before.reachLobby());
            before.store(run.storedBefore);
            ASSERT_EQ(before.quit(), 0);
        }
        Client c(data.path());
        ASSERT_TRUE(c.reachLobby());
        EXPECT_EQ(c.text("LobbyView/PlayOnline/Title"), run.title);
        EXPECT_EQ(c.text("LobbyView/BottomBar/Store/Caption"), run.store);
        EXPECT_EQ(c.stored(), run.storedAfter);
        EXPECT_EQ(c.quit(), 0);
    }
}

// The way a player takes: the settings button, the language entry, a language; the lobby changes at
// once and starts in it again after a restart.
TEST(EndToEndLanguageTest, ChoosingHindiFromTheSettingsChangesTheLobbyAtOnceAndAfterARestart) {
    TempDir data{"ludo-language-click"};
    {
        Client c(data.path());
        ASSERT_TRUE(c.reachLobby());
        ASSERT_EQ(c.text("LobbyView/PlayOnline/Title"), "Play Online");
        ASSERT_TRUE(c.click("LobbyView/TopBar/Settings"));
        c.advance(0.5);
        ASSERT_TRUE(c.click("SettingView/popUp/languageButton"));
        c.advance(0.5);
        ASSERT_TRUE(c.click("LanguageView/popUp/selectLanguageToggleGroup/HindiToggle"));
        c.advance(0.1);
        EXPECT_EQ(c.text("LobbyView/PlayOnline/Title"), "ऑनलाइन खेलें");
        EXPECT_EQ(c.text("LobbyView/BottomBar/Store/Caption"), "स्टोर");
        ASSERT_TRUE(c.click("LanguageView/popUp/ContinueButton"));
        EXPECT_EQ(c.stored(), "Hindi");
        EXPECT_EQ(c.quit(), 0);
    }
    Client again(data.path());
    ASSERT_TRUE(again.reachLobby());
    EXPECT_EQ(again.text("LobbyView/PlayOnline/Title"), "ऑनलाइन खेलें");
    EXPECT_EQ(again.quit(), 0);
}

} // namespace
} // namespace ludo::app::test
