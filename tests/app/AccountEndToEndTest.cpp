// Accounts end to end: the real `ludo` process on the headless backend, driven over its automation
// driver, against the reference operator: sign-up, logout, a wrong and a right password, the login by
// the stored token after a restart, and the forgotten-password dialog.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "LudoProcess.hpp"
#include "OperatorSettings.hpp"
#include "TempDir.hpp"
#include "server/ServerHarness.hpp"

namespace ludo::app::test {
namespace {

namespace json = boost::json;
using server::testing::ServerHarness;

constexpr const char* kLogIn = "LobbyCanvas/logInPanel/";
constexpr const char* kSignUp = "LobbyCanvas/signUpPanel/";
constexpr const char* kMessage = "LobbyCanvas/MessageView/popUp/message";
constexpr const char* kLogOut = "LobbyCanvas/LobbyView/TopBar/logOutButton";
constexpr const char* kName = "LobbyCanvas/LobbyView/TopBar/fullName";

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Client {
public:
    Client(const std::filesystem::path& settings, const std::filesystem::path& data)
        : settings_(settings), data_(data) {
        LudoProcess::Env env;
        env.set = {{"XDG_CONFIG_HOME", (data_ / "config").string()}};
        env.unset = {"LUDO_CONFIG"};
        process_ = std::make_unique<LudoProcess>(
            std::vector<std::string>{"--headless", "--automation", "stdio", "--data-dir", dataDir().string(),
                                     "--config", settings_.string()},
            env);
    }
    std::filesystem::path dataDir() const { return data_ / "data"; }
    void quit() {
        ask({{"cmd", "quit"}});
        EXPECT_EQ(process_->wait(), 0);
        process_.reset();
    }
    json::object ask(const json::object& cmd) {
        const std::string line = json::serialize(cmd);
        if (!process_->writeLine(line)) {
            ADD_FAILURE() << "cannot write " << line;
            return {};
        }
        auto answer = process_->readLine();
        if (!answer) {
            ADD_FAILURE() << "no answer to " << line;
            return {};
        }
        boost::system::error_code ec;
        json::value v = json::parse(*answer, ec);
        if (ec || !v.is_object()) {
            ADD_FAILURE() << "not a JSON object: " << *answer;
            return {};
        }
        return v.get_object();
    }
    bool click(const std::string& path) { return isOk(ask({{"cmd", "click"}, {"path", path}})); }
    bool type(const std::string& path, const std::string& text) {
        return isOk(ask({{"cmd", "type"}, {"path", path}, {"text", text}}));
    }
    void advance(double seconds) { ask({{"cmd", "advance"}, {"seconds", seconds}}); }
    json::object get(const std::string& path) {
        auto a = ask({{"cmd", "get"}, {"path", path}});
        if (auto* o = a.if_contains("object"); o && o->is_object()) return o->get_object();
        return {};
    }
    bool shown(const std::string& path) {
        auto o = get(path);
        const auto* v = o.if_contains("activeInHierarchy");
        return v && v->is_bool() && v->get_bool();
    }
    std::string text(const std::string& path) {
        auto o = get(path);
        auto* t = o.if_contains("text");
        return t && t->is_string() ? std::string(t->get_string()) : std::string();
    }
    bool waitShown(const std::string& path, bool on, double timeout) {
        return isOk(ask({{"cmd", "waitUntil"},
                         {"path", path},
                         {"property", "activeInHierarchy"},
                         {"equals", on},
                         {"timeout", timeout}}));
    }
    bool waitText(const std::string& path, const std::string& text, double timeout) {
        return isOk(ask({{"cmd", "waitUntil"},
                         {"path", path},
                         {"property", "text"},
                         {"equals", text},
                         {"timeout", timeout}}));
    }
    bool waitScene(const char* scene, double timeout) {
        return isOk(
            ask({{"cmd", "waitUntil"}, {"property", "scene"}, {"equals", scene}, {"timeout", timeout}}));
    }
    /// The message dialog's text once it shows; then it is closed.
    std::string nextMessage(double timeout) {
        if (!waitShown("LobbyCanvas/MessageView", true, timeout)) return "<no message>";
        std::string m = text(kMessage);
        closeMessage();
        return m;
    }
    void closeMessage() {
        click("LobbyCanvas/MessageView/popUp/Close");
        advance(0.5);
    }
    bool hasPref(const char* key) {
        auto a = ask({{"cmd", "prefs"}, {"op", "get"}, {"key", key}, {"type", "string"}});
        const auto* v = a.if_contains("value");
        return v && v->is_string();
    }

private:
    std::filesystem::path settings_, data_;
    std::unique_ptr<LudoProcess> process_;
};

class AccountEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto c = server::testing::fastConfig();
        c.bots = false;
        server_ = std::make_unique<ServerHarness>(c, true);
        settings_ = writeSettings(dir_.path(), *server_);
    }
    std::unique_ptr<Client> client() { return std::make_unique<Client>(settings_, dir_.path() / "client"); }

    TempDir dir_{"ludo-account-e2e"};
    std::unique_ptr<ServerHarness> server_;
    std::filesystem::path settings_;
};

TEST_F(AccountEndToEndTest, SignUpLogoutLoginRestartAndForgottenPassword) {
    const std::string email = "asha@example.com";
    auto ludo = client();
    ASSERT_TRUE(ludo->waitScene("LobbyScene", 30));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/LobbyView/TopBar/onlineindigator", true, 10));
    ludo->advance(2);

    // Signed out, online play asks for an account.
    ASSERT_TRUE(ludo->click("LobbyCanvas/LobbyView/PlayOnline"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/logInPanel", true, 5));
    EXPECT_FALSE(ludo->shown("LobbyCanvas/selectColorAndPlayerPanel"));
    ludo->advance(0.5);

    // Sign up: signed in, the name and the logout button shown.
    ASSERT_TRUE(ludo->click(std::string(kLogIn) + "signUpButton"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/signUpPanel", true, 5));
    ludo->advance(0.5);
    ASSERT_TRUE(ludo->type(std::string(kSignUp) + "userName", "Asha Rao"));
    ASSERT_TRUE(ludo->type(std::string(kSignUp) + "emailId", email));
    ASSERT_TRUE(ludo->type(std::string(kSignUp) + "password", "first-pass-1"));
    ASSERT_TRUE(ludo->click(std::string(kSignUp) + "signUpButton"));
    ASSERT_TRUE(ludo->waitText(kName, "Asha Rao", 20)) << ludo->text(kMessage);
    EXPECT_TRUE(ludo->shown(kLogOut));
    EXPECT_FALSE(ludo->shown("LobbyCanvas/signUpPanel"));
    EXPECT_FALSE(ludo->shown("LobbyCanvas/logInPanel"));

    // The token lives in the protected store only.
    auto account = server_->db().accountByUserName(email);
    ASSERT_TRUE(account.has_value());
    const std::string token = server_->db().currentToken(account->id);
    ASSERT_FALSE(token.empty());
    ludo->advance(1);
    EXPECT_FALSE(ludo->hasPref("ACCESS_TOKEN"));
    EXPECT_NE(fileText(ludo->dataDir() / "protected.store").find(token), std::string::npos);
    for (const auto& e : std::filesystem::recursive_directory_iterator(ludo->dataDir())) {
        if (e.is_regular_file() && e.path().filename() != "protected.store") {
            EXPECT_EQ(fileText(e.path()).find(token), std::string::npos) << e.path();
        }
    }

    // Logout, then a wrong password shows the operator's message, then the right one signs in.
    ASSERT_TRUE(ludo->click(kLogOut));
    ASSERT_TRUE(ludo->waitText(kName, "Guest", 5));
    EXPECT_NE(ludo->nextMessage(10), "<no message>") << "the operator's logout answer";
    ASSERT_TRUE(ludo->click("LobbyCanvas/LobbyView/PlayOnline"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/logInPanel", true, 5));
    ludo->advance(0.5);
    ASSERT_TRUE(ludo->type(std::string(kLogIn) + "userName", email));
    ASSERT_TRUE(ludo->type(std::string(kLogIn) + "password", "not-the-password"));
    ASSERT_TRUE(ludo->click(std::string(kLogIn) + "logInButton"));
    EXPECT_EQ(ludo->nextMessage(10), "Invalid user name or password");
    EXPECT_TRUE(ludo->shown("LobbyCanvas/logInPanel"));
    ASSERT_TRUE(ludo->type(std::string(kLogIn) + "password", "first-pass-1"));
    ASSERT_TRUE(ludo->click(std::string(kLogIn) + "logInButton"));
    ASSERT_TRUE(ludo->waitText(kName, "Asha Rao", 20)) << ludo->text(kMessage);
    EXPECT_FALSE(ludo->shown("LobbyCanvas/logInPanel"));
    ludo->advance(1);
    ludo->quit();

    // Restart: signed in by the stored token.
    ludo = client();
    ASSERT_TRUE(ludo->waitScene("LobbyScene", 30));
    ASSERT_TRUE(ludo->waitText(kName, "Asha Rao", 20));
    EXPECT_TRUE(ludo->shown(kLogOut));

    // Forgotten password from the login panel: the dialog closes at once, then the message shows.
    ASSERT_TRUE(ludo->click(kLogOut));
    ASSERT_TRUE(ludo->waitText(kName, "Guest", 5));
    ludo->nextMessage(10);
    ASSERT_TRUE(ludo->click("LobbyCanvas/LobbyView/PlayOnline"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/logInPanel", true, 5));
    ludo->advance(0.5);
    ASSERT_TRUE(ludo->click(std::string(kLogIn) + "forgatePasswordButton"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/ForgatePasswordView", true, 5));
    ludo->advance(0.5);
    ASSERT_TRUE(ludo->type("LobbyCanvas/ForgatePasswordView/popUp/email", email));
    ASSERT_TRUE(ludo->click("LobbyCanvas/ForgatePasswordView/popUp/submitButton"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/MessageView", true, 20));
    EXPECT_FALSE(ludo->shown("LobbyCanvas/ForgatePasswordView")) << "closed in the same frame as the message";
    EXPECT_FALSE(ludo->text(kMessage).empty());
    ludo->quit();
}

} // namespace
} // namespace ludo::app::test
