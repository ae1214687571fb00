// Accounts end to end: the real `ludo` process on the headless backend, driven over its automation
// driver, against the reference operator: sign-up, logout, a wrong and a right password, the login by
// the stored token after a restart, and the forgotten-password dialog.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <signal.h>

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "DriverClient.hpp"
#include "OperatorSettings.hpp"
#include "TempDir.hpp"
#include "server/ServerHarness.hpp"
#include "support/PrivateDisplay.hpp"
#include "support/ServerLogCapture.hpp"
#include "support/ShellOutput.hpp"

namespace ludo::app::test {
namespace {

namespace json = boost::json;
using server::testing::ServerHarness;

// Scene paths of the lobby's objects. Those that end in a slash are prefixes, to which a test
// appends the name of a child; the others name one object.
constexpr const char* kLogIn = "LobbyCanvas/logInPanel/";
constexpr const char* kSignUp = "LobbyCanvas/signUpPanel/";
constexpr const char* kMessage = "LobbyCanvas/MessageView/popUp/message";
constexpr const char* kLogOut = "LobbyCanvas/LobbyView/TopBar/logOutButton";
constexpr const char* kName = "LobbyCanvas/LobbyView/TopBar/fullName";
constexpr const char* kChips = "LobbyCanvas/LobbyView/TopBar/Balance/chips";
constexpr const char* kLobbyPicture = "LobbyCanvas/LobbyView/TopBar/profilImage";
constexpr const char* kProfile = "LobbyCanvas/ProfileView/popUp/";

// What a shell command prints, without the last line break.
using ludo::testsupport::shellOut;

// Reads the file as raw bytes, with no conversion of line breaks. A file that cannot be opened
// gives an empty string.
std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Client : public DriverClient {
public:
    /// `window`: the window build with the desktop's services (else headless); `extra`: more environment.
    Client(const std::filesystem::path& settings, const std::filesystem::path& data, bool window = false,
           const std::map<std::string, std::string>& extra = {})
        : DriverClient(settings, data, {.window = window, .env = extra}) {}
    std::string text(const std::string& path) { return textOf(path).value_or(""); }
    std::string sprite(const std::string& path) {
        auto o = get(path);
        auto* t = o.if_contains("sprite");
        return t && t->is_string() ? std::string(t->get_string()) : std::string();
    }
    /// Answers the waiting picture pick with `file`.
    bool pick(const std::string& file) {
        if (!waitPick()) return false;
        return isOk(ask({{"cmd", "service"}, {"service", "imagePicker"}, {"op", "answer"}, {"file", file}}));
    }
    /// Waits (in real time, frames running) until the client has asked for a picture.
    bool waitPick() {
        for (int i = 0; i < 100; ++i) {
            auto a = ask({{"cmd", "service"}});
            if (auto* w = a.if_contains("waiting"); w && w->is_object())
                if (auto* n = w->get_object().if_contains("imagePicker");
                    n && n->is_number() && n->to_number<int>() > 0)
                    return true;
            advance(0.1);
        }
        return false;
    }
    bool hasPref(const char* key) {
        auto a = ask({{"cmd", "prefs"}, {"op", "get"}, {"key", key}, {"type", "string"}});
        const auto* v = a.if_contains("value");
        return v && v->is_string();
    }
};

// Keeps the operator's log lines (one-time and reset codes go there) while it lives.
using OperatorLog = ludo::testsupport::ServerLogCapture;

// Gives each test its own operator, database, upload folder and settings in a temporary directory,
// so accounts of one test are unknown to the next. The helpers are the steps the tests share. They
// start from the lobby, and several assume a certain signed-in state. An ASSERT in a void helper
// ends that helper, not the test that called it.
class AccountEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto c = server::testing::fastConfig();
        c.bots = false;
        // Inside the test's directory, so that a test can open the stored pictures itself.
        c.uploadDir = (dir_.path() / "uploads").string();
        // A file, so that the operator's own tool can work on it beside the running server.
        c.databasePath = (dir_.path() / "operator.sqlite").string();
        server_ = std::make_unique<ServerHarness>(c, true);
        // Needs the harness made above, because the settings are written for that server.
        settings_ = writeSettings(dir_.path(), *server_);
    }
    // Each call uses the same data directory, which is what lets a client started after quit find
    // the token its predecessor stored.
    std::unique_ptr<Client> client() { return std::make_unique<Client>(settings_, dir_.path() / "client"); }

    /// Signs up `email` from the lobby and waits until the lobby shows the player.
    void signUp(Client& ludo, const std::string& email, const std::string& password,
                const std::string& name) {
        // Expects a client that is signed out. The scene and the online indicator are waited for
        // first, because the steps after them need the operator.
        ASSERT_TRUE(ludo.waitScene("LobbyScene", 30));
        ASSERT_TRUE(ludo.waitShown("LobbyCanvas/LobbyView/TopBar/onlineindigator", true, 10));
        ludo.advance(2);
        ASSERT_TRUE(ludo.click("LobbyCanvas/LobbyView/PlayOnline"));
        ASSERT_TRUE(ludo.waitShown("LobbyCanvas/logInPanel", true, 5));
        ludo.advance(0.5);
        ASSERT_TRUE(ludo.click(std::string(kLogIn) + "signUpButton"));
        ASSERT_TRUE(ludo.waitShown("LobbyCanvas/signUpPanel", true, 5));
        ludo.advance(0.5);
        ASSERT_TRUE(ludo.type(std::string(kSignUp) + "userName", name));
        ASSERT_TRUE(ludo.type(std::string(kSignUp) + "emailId", email));
        ASSERT_TRUE(ludo.type(std::string(kSignUp) + "password", password));
        ASSERT_TRUE(ludo.click(std::string(kSignUp) + "signUpButton"));
        // The name in the top bar is the proof of success. If it does not appear, the dialog's
        // text is printed, which usually holds the operator's reason.
        ASSERT_TRUE(ludo.waitText(kName, name, 20)) << ludo.text(kMessage);
        ludo.advance(1);
    }
    /// Logs in from the lobby's login panel; false when the lobby does not show `name` after it.
    bool logIn(Client& ludo, const std::string& email, const std::string& password, const std::string& name) {
        // Needs a signed-out lobby, where PlayOnline opens the login panel. The results of typing
        // and clicking are not checked one by one, since a failed step shows in the final wait for
        // the name.
        if (!ludo.click("LobbyCanvas/LobbyView/PlayOnline")) return false;
        if (!ludo.waitShown("LobbyCanvas/logInPanel", true, 5)) return false;
        ludo.advance(0.5);
        ludo.type(std::string(kLogIn) + "userName", email);
        ludo.type(std::string(kLogIn) + "password", password);
        ludo.click(std::string(kLogIn) + "logInButton");
        return ludo.waitText(kName, name, 15);
    }
    /// Tries a login that the operator is to refuse; its message.
    std::string refusedLogIn(Client& ludo, const std::string& email, const std::string& password) {
        // The marker differs from nextMessage's "<no message>", so a failed comparison tells
        // whether the panel or the answer was missing.
        if (!ludo.click("LobbyCanvas/LobbyView/PlayOnline")) return "<no login panel>";
        if (!ludo.waitShown("LobbyCanvas/logInPanel", true, 5)) return "<no login panel>";
        ludo.advance(0.5);
        ludo.type(std::string(kLogIn) + "userName", email);
        ludo.type(std::string(kLogIn) + "password", password);
        ludo.click(std::string(kLogIn) + "logInButton");
        std::string message = ludo.nextMessage(15);
        // A refusal leaves the login panel open. It is closed here so that the next helper can
        // start from PlayOnline again.
        ludo.click(std::string(kLogIn) + "closeButton");
        ludo.advance(0.5);
        return message;
    }
    void logOut(Client& ludo) {
        ASSERT_TRUE(ludo.click(kLogOut));
        ASSERT_TRUE(ludo.waitText(kName, "Guest", 5));
        // Takes the operator's logout answer off the screen. Left there, it would be returned by
        // the next nextMessage in place of the message a test waits for.
        ludo.nextMessage(10);
    }
    // Needs a signed-in player and returns with the profile open. The short advance lets it settle
    // before its controls are used.
    void openProfile(Client& ludo) {
        ASSERT_TRUE(ludo.click("LobbyCanvas/LobbyView/TopBar/profilImage"));
        ASSERT_TRUE(ludo.waitShown("LobbyCanvas/ProfileView", true, 5));
        ludo.advance(0.5);
    }
    /// Changes the password through the profile's change-password dialog; the operator's message.
    std::string changePassword(Client& ludo, const std::string& old, const std::string& fresh,
                               const std::string& again) {
        // Starts from the lobby with the profile closed. It does not wait for the password dialog
        // to close: after a refusal the dialog stays open, and a test can correct a field and
        // submit again.
        openProfile(ludo);
        EXPECT_TRUE(ludo.click(std::string(kProfile) + "changePasswordButton"));
        EXPECT_TRUE(ludo.waitShown("LobbyCanvas/ChangePasswordView", true, 5));
        ludo.advance(0.5);
        EXPECT_FALSE(ludo.shown("LobbyCanvas/ProfileView")) << "the profile closes first";
        ludo.type("LobbyCanvas/ChangePasswordView/popUp/oldPassword", old);
        ludo.type("LobbyCanvas/ChangePasswordView/popUp/newPassword", fresh);
        ludo.type("LobbyCanvas/ChangePasswordView/popUp/retypePassword", again);
        ludo.click("LobbyCanvas/ChangePasswordView/popUp/submitButton");
        return ludo.nextMessage(15);
    }
    /// Writes a PNG picture with ImageMagick (a tool of its own, not this program's encoder).
    std::string picture(const std::string& name, int width, int height, const char* colour) {
        // Makes a picture of one solid colour and returns its full path. The name may contain a
        // folder, as in "Pictures/beach.png", but that folder must exist already.
        const auto file = dir_.path() / name;
        const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                    " xc:" + colour + " " + file.string();
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return file.string();
    }

    // Declared before server_, so it is destroyed after it: the database and upload folder outlive
    // the server that uses them.
    TempDir dir_{"ludo-account-e2e"};
    std::unique_ptr<ServerHarness> server_;
    std::filesystem::path settings_;
};

// Follows one account through its whole life. Each stage starts from the state the previous one
// left, so the order of the blocks matters, and the steps are written out rather than taken from
// the helpers because the states between them are checked too.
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
    // The expected token comes from the operator's database, not from the client, so the search
    // below looks for the value that is really in force.
    ASSERT_TRUE(account.has_value());
    const std::string token = server_->db().currentToken(account->id);
    ASSERT_FALSE(token.empty());
    ludo->advance(1);
    EXPECT_FALSE(ludo->hasPref("ACCESS_TOKEN"));
    // The search is on raw bytes: the token must occur in protected.store and, by the loop below,
    // in no other regular file under the data directory.
    EXPECT_NE(fileText(ludo->dataDir() / "protected.store").find(token), std::string::npos);
    for (const auto& e : std::filesystem::recursive_directory_iterator(ludo->dataDir())) {
        if (e.is_regular_file() && e.path().filename() != "protected.store") {
            EXPECT_EQ(fileText(e.path()).find(token), std::string::npos) << e.path();
        }
    }

    // Logout, then a wrong password shows the operator's message, then the right one signs in.
    ASSERT_TRUE(ludo->click(kLogOut));
    ASSERT_TRUE(ludo->waitText(kName, "Guest", 5));
    // Any text passes, as only the marker for a missing dialog is refused. The call also closes
    // the dialog before the login panel is used.
    EXPECT_NE(ludo->nextMessage(10), "<no message>") << "the operator's logout answer";
    ASSERT_TRUE(ludo->click("LobbyCanvas/LobbyView/PlayOnline"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/logInPanel", true, 5));
    ludo->advance(0.5);
    ASSERT_TRUE(ludo->type(std::string(kLogIn) + "userName", email));
    ASSERT_TRUE(ludo->type(std::string(kLogIn) + "password", "not-the-password"));
    ASSERT_TRUE(ludo->click(std::string(kLogIn) + "logInButton"));
    EXPECT_EQ(ludo->nextMessage(10), "Invalid user name or password");
    // The refusal must leave the panel open, because the next attempt types just the password and
    // relies on the user name still being in its field.
    EXPECT_TRUE(ludo->shown("LobbyCanvas/logInPanel"));
    ASSERT_TRUE(ludo->type(std::string(kLogIn) + "password", "first-pass-1"));
    ASSERT_TRUE(ludo->click(std::string(kLogIn) + "logInButton"));
    ASSERT_TRUE(ludo->waitText(kName, "Asha Rao", 20)) << ludo->text(kMessage);
    EXPECT_FALSE(ludo->shown("LobbyCanvas/logInPanel"));
    ludo->advance(1);
    // The first process must have ended before client() starts the next one on the same data
    // directory.
    ludo->quit();

    // Restart: signed in by the stored token.
    ludo = client();
    ASSERT_TRUE(ludo->waitScene("LobbyScene", 30));
    // No login step comes before this wait, so the name can appear only if the stored token was
    // accepted.
    ASSERT_TRUE(ludo->waitText(kName, "Asha Rao", 20));
    EXPECT_TRUE(ludo->shown(kLogOut));

    // Forgotten password from the login panel: the dialog closes at once, then the message shows.
    ASSERT_TRUE(ludo->click(kLogOut));
    ASSERT_TRUE(ludo->waitText(kName, "Guest", 5));
    // The answer is closed and not compared, since the logout message was tested above.
    ludo->nextMessage(10);
    ASSERT_TRUE(ludo->click("LobbyCanvas/LobbyView/PlayOnline"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/logInPanel", true, 5));
    ludo->advance(0.5);
    ASSERT_TRUE(ludo->click(std::string(kLogIn) + "forgatePasswordButton"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/ForgatePasswordView", true, 5));
    ludo->advance(0.5);
    ASSERT_TRUE(ludo->type("LobbyCanvas/ForgatePasswordView/popUp/email", email));
    ASSERT_TRUE(ludo->click("LobbyCanvas/ForgatePasswordView/popUp/submitButton"));
    // Waits without closing the dialog, unlike nextMessage, because the next checks look at the
    // state at the moment the message appears.
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/MessageView", true, 20));
    EXPECT_FALSE(ludo->shown("LobbyCanvas/ForgatePasswordView")) << "closed in the same frame as the message";
    EXPECT_FALSE(ludo->text(kMessage).empty());
    ludo->quit();
}

// Takes one account through three passwords and a reset code. After each change the test tries
// what should no longer work as well as what should, so a change that merely adds a second valid
// password would fail.
TEST_F(AccountEndToEndTest, ChangedPasswordAndARedeemedResetCode) {
    // Created before the reset is requested, since it keeps the lines logged while it lives.
    OperatorLog log;
    const std::string email = "ravi@example.com";
    auto ludo = client();
    signUp(*ludo, email, "first-pass-1", "Ravi K");

    // Passwords that differ stop on the client; then the change goes through.
    EXPECT_EQ(changePassword(*ludo, "first-pass-1", "second-pass-2", "second-pass-X"),
              "Your passwords do not match.");
    EXPECT_TRUE(ludo->shown("LobbyCanvas/ChangePasswordView")) << "stays open for a correction";
    // Just the repetition is typed again. The old and the new password are still in their fields,
    // which the success below confirms.
    ludo->type("LobbyCanvas/ChangePasswordView/popUp/retypePassword", "second-pass-2");
    ludo->click("LobbyCanvas/ChangePasswordView/popUp/submitButton");
    EXPECT_EQ(ludo->nextMessage(15), "Your password has been changed");
    // Waits for the dialog to close, so that the logout button is clicked in the lobby.
    EXPECT_TRUE(ludo->waitShown("LobbyCanvas/ChangePasswordView", false, 5));
    logOut(*ludo);
    EXPECT_EQ(refusedLogIn(*ludo, email, "first-pass-1"), "Invalid user name or password");
    ASSERT_TRUE(logIn(*ludo, email, "second-pass-2", "Ravi K"));

    // Forgotten: the reset code from the operator's log signs in once and is redeemed as the old
    // password of a change.
    logOut(*ludo);
    ASSERT_TRUE(ludo->click("LobbyCanvas/LobbyView/PlayOnline"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/logInPanel", true, 5));
    ludo->advance(0.5);
    ASSERT_TRUE(ludo->click(std::string(kLogIn) + "forgatePasswordButton"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/ForgatePasswordView", true, 5));
    ludo->advance(0.5);
    ASSERT_TRUE(ludo->type("LobbyCanvas/ForgatePasswordView/popUp/email", email));
    ASSERT_TRUE(ludo->click("LobbyCanvas/ForgatePasswordView/popUp/submitButton"));
    // The wording is not compared. Waiting for the answer also makes sure that the operator has
    // handled the request before its log is searched.
    EXPECT_NE(ludo->nextMessage(20), "<no message>");
    // Takes the text that follows this phrase in the log. The e-mail address is part of the
    // phrase, which ties the code to this account.
    const std::string code = log.after("password reset for " + email + ": reset code ");
    // Checked before use, so that a changed log line fails here and not later as a refused login.
    ASSERT_EQ(code.size(), 10u);
    // The login panel is still open behind the closed dialog; logIn starts from the lobby and
    // opens it afresh.
    ludo->click(std::string(kLogIn) + "closeButton");
    ludo->advance(0.5);
    ASSERT_TRUE(logIn(*ludo, email, code, "Ravi K")) << ludo->text(kMessage);
    // The code stands in for the old password. This change redeems it, and the two refusals below
    // show that neither the password before the reset nor the code works afterwards.
    EXPECT_EQ(changePassword(*ludo, code, "third-pass-3", "third-pass-3"), "Your password has been changed");
    logOut(*ludo);
    EXPECT_EQ(refusedLogIn(*ludo, email, "second-pass-2"), "Invalid user name or password");
    EXPECT_EQ(refusedLogIn(*ludo, email, code), "Invalid user name or password")
        << "a redeemed code is spent";
    ASSERT_TRUE(logIn(*ludo, email, "third-pass-3", "Ravi K"));
    ludo->quit();
}

TEST_F(AccountEndToEndTest, ProfileAvatarAndUploadedPhoto) {
    auto ludo = client();
    signUp(*ludo, "meera@example.com", "meera-pass-1", "Meera S");
    const auto account = server_->db().accountByUserName("meera@example.com");
    ASSERT_TRUE(account.has_value());

    // Avatar 3, saved: the operator's message, then the lobby's picture.
    openProfile(*ludo);
    EXPECT_EQ(ludo->text(std::string(kProfile) + "totalAmountCell/totalAmount"), ludo->text(kChips));
    EXPECT_FALSE(ludo->text(kChips).empty());
    ASSERT_TRUE(ludo->click(std::string(kProfile) + "Avatars/3"));
    EXPECT_EQ(ludo->sprite(std::string(kProfile) + "profileImage"), "Avtar/3");
    ASSERT_TRUE(ludo->type(std::string(kProfile) + "name", "Meera Shah"));
    ASSERT_TRUE(ludo->click(std::string(kProfile) + "saveButton"));
    EXPECT_EQ(ludo->nextMessage(15), "Profile updated");
    EXPECT_TRUE(ludo->waitShown("LobbyCanvas/ProfileView", false, 5));
    EXPECT_TRUE(ludo->waitText(kName, "Meera Shah", 10));
    EXPECT_EQ(ludo->sprite(kLobbyPicture), "Avtar/3");
    EXPECT_EQ(server_->db().accountByUserName("meera@example.com")->image, "3")
        << "the server's name, no path";

    // Saving again without a choice sends the picture shown (still "3").
    openProfile(*ludo);
    ASSERT_TRUE(ludo->click(std::string(kProfile) + "saveButton"));
    EXPECT_EQ(ludo->nextMessage(15), "Profile updated");
    EXPECT_EQ(server_->db().accountByUserName("meera@example.com")->image, "3");

    // A file that is no picture: a message, and nothing is uploaded.
    const auto notPicture = dir_.path() / "notes.png";
    std::ofstream(notPicture) << "not a picture at all";
    openProfile(*ludo);
    ASSERT_TRUE(ludo->click(std::string(kProfile) + "uploadButton"));
    ASSERT_TRUE(ludo->pick(notPicture.string()));
    EXPECT_EQ(ludo->nextMessage(5), "Please choose a JPEG or PNG picture.");
    EXPECT_FALSE(ludo->shown("LobbyCanvas/LoaderView"));

    // A photo of the player's own, uploaded: the lobby shows it.
    ASSERT_TRUE(ludo->click(std::string(kProfile) + "uploadButton"));
    ASSERT_TRUE(ludo->pick(picture("me.png", 600, 400, "orange")));
    EXPECT_EQ(ludo->nextMessage(15), "Picture updated");
    const std::string stored = server_->db().accountByUserName("meera@example.com")->image;
    ASSERT_EQ(stored.rfind("https://", 0), 0u) << stored;
    ASSERT_TRUE(ludo->waitFor(kLobbyPicture, "sprite", json::string(stored), 15))
        << ludo->sprite(kLobbyPicture);

    // The upload kept a reduced picture: its larger side is 150.
    const auto name = stored.substr(stored.find_last_of('/') + 1);
    const std::string size = shellOut("identify -format '%w %h' " + server_->config().uploadDir + "/" + name);
    EXPECT_EQ(size, "150 100");
    ludo->quit();
}

// The window build with the desktop's own file chooser: the profile's upload opens GTK's chooser in
// the program, a file is chosen in it through the desktop's accessibility interface (AT-SPI, on a
// D-Bus session of the test's own) and the lobby shows the uploaded photo.
TEST_F(AccountEndToEndTest, TheWindowsFileChooserPicksTheUploadedPhoto) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    if (std::system("/usr/bin/python3 -c 'import pyatspi' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-pyatspi is not installed";
    // The accessibility bus is named on the display's root window: a display of the test's own.
    ludo::testsupport::PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "no X server of the test's own (Xvfb)";
    ::setenv("DISPLAY", display.name().c_str(), 1);
    const std::string bus = shellOut("dbus-daemon --session --fork --print-address=1 --print-pid=1");
    const auto newline = bus.find('\n');
    ASSERT_NE(newline, std::string::npos) << bus;
    struct BusStop {
        int pid;
        ~BusStop() { ::kill(pid, SIGTERM); }
    } stop{std::stoi(bus.substr(newline + 1))};
    const std::string address = bus.substr(0, newline);

    // The chooser opens in the player's pictures folder.
    const auto data = dir_.path() / "window-client";
    std::filesystem::create_directories(data / "config");
    const auto pictures = dir_.path() / "Pictures";
    std::filesystem::create_directories(pictures);
    std::ofstream(data / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
    picture("Pictures/beach.png", 1600, 800, "seagreen");

    Client ludo(settings_, data, true, {{"DBUS_SESSION_BUS_ADDRESS", address}, {"GTK_USE_PORTAL", "0"}});
    signUp(ludo, "nina@example.com", "nina-pass-1", "Nina J");
    openProfile(ludo);
    ASSERT_TRUE(ludo.click(std::string(kProfile) + "uploadButton"));

    // Chosen in the dialog, while the window goes on drawing frames.
    const std::string script = std::string(LUDO_SOURCE_DIR) + "/tests/frontend_desktop/pick_in_chooser.py";
    const std::string command =
        "DBUS_SESSION_BUS_ADDRESS='" + address + "' /usr/bin/python3 " + script + " 'Pick Image' beach.png";
    int scriptStatus = -1;
    std::thread chooser([&] { scriptStatus = std::system(command.c_str()); });
    const bool uploaded = ludo.waitText(kMessage, "Picture updated", 60);
    chooser.join();
    EXPECT_EQ(scriptStatus, 0) << command;
    ASSERT_TRUE(uploaded) << ludo.text(kMessage);
    const std::string stored = server_->db().accountByUserName("nina@example.com")->image;
    ASSERT_EQ(stored.rfind("https://", 0), 0u) << stored;
    EXPECT_TRUE(ludo.waitFor(kLobbyPicture, "sprite", json::string(stored), 15))
        << ludo.sprite(kLobbyPicture);
    // The picker was asked as the profile asks, and the upload was reduced (1600 x 800 to 150 x 75).
    const auto name = stored.substr(stored.find_last_of('/') + 1);
    EXPECT_EQ(shellOut("identify -format '%w %h' " + server_->config().uploadDir + "/" + name), "150 75");
    ludo.quit();
}

// The cash-game edition: the KYC screen from the settings screen, its verification tab and the PAN card.
class KycEndToEndTest : public AccountEndToEndTest {
protected:
    void SetUp() override {
        // The base must run first, since it writes the settings file that is edited here.
        AccountEndToEndTest::SetUp();
        std::string text = fileText(settings_);
        const auto at = text.find("cash_game = false");
        ASSERT_NE(at, std::string::npos);
        // 17 is the length of "cash_game = false". The file has been read in full before it is
        // opened again for writing, and the temporary stream closes it before a client starts.
        text.replace(at, 17, "cash_game = true");
        std::ofstream(settings_, std::ios::trunc) << text;
    }
    // Starts from the lobby of a signed-in player. The PAN card panel is the one shown on opening,
    // so the helper returns when that panel is up.
    void openKyc(Client& ludo) {
        ASSERT_TRUE(ludo.click("LobbyCanvas/LobbyView/TopBar/Settings"));
        ASSERT_TRUE(ludo.waitShown("LobbyCanvas/SettingView", true, 5));
        ludo.advance(0.5);
        ASSERT_TRUE(ludo.click("LobbyCanvas/SettingView/popUp/kycButton"));
        ASSERT_TRUE(ludo.waitShown("LobbyCanvas/KycView", true, 5));
        ASSERT_TRUE(ludo.waitShown(kPan, true, 5));
        ludo.advance(0.5);
    }
    // `name` is the tab's object name: "Pancard", "Bank" or "Verification". The short advance lets
    // the panels change over.
    void tab(Client& ludo, const char* name) {
        ASSERT_TRUE(ludo.click(std::string("LobbyCanvas/KycView/popUp/TabView/Tabs/") + name));
        ludo.advance(0.3);
    }
    static constexpr const char* kPan = "LobbyCanvas/KycView/popUp/Panels/PancardPanel";
    static constexpr const char* kBank = "LobbyCanvas/KycView/popUp/Panels/BankPanel";
    static constexpr const char* kVerify = "LobbyCanvas/KycView/popUp/Panels/VerificationPanel";
};

// Goes through the verification tab: the e-mail row from sending to verified, then the mobile row
// as far as a running wait. Refusals by the client and by the operator are told apart by their
// messages.
TEST_F(KycEndToEndTest, EmailAndMobileCodes) {
    OperatorLog log;
    const std::string email = "lata@example.com";
    auto ludo = client();
    signUp(*ludo, email, "lata-pass-1", "Lata M");
    openKyc(*ludo);
    tab(*ludo, "Verification");
    ASSERT_TRUE(ludo->waitShown(kVerify, true, 5));
    EXPECT_FALSE(ludo->shown(kPan));
    // The e-mail and the mobile controls lie side by side in this panel, so one prefix serves both
    // rows.
    const std::string row = std::string(kVerify) + "/";
    EXPECT_EQ(ludo->text(row + "emailIdIF"), email);
    EXPECT_TRUE(ludo->shown(row + "resendEmailButton")) << "never sent: ready at once";
    EXPECT_FALSE(ludo->shown(row + "emailVerifyImage"));

    // Sent: the wait counts down from 180 s.
    ASSERT_TRUE(ludo->click(row + "resendEmailButton"));
    EXPECT_EQ(ludo->nextMessage(15), "A code has been sent");
    EXPECT_EQ(ludo->text(row + "emailTimer"), "180 sec : Wait for resend email.");
    EXPECT_FALSE(ludo->shown(row + "resendEmailButton"));
    // The address is locked once a code has been sent to it.
    EXPECT_FALSE(ludo->interactable(row + "emailIdIF"));
    // nextMessage has already advanced 0.5 s, at which the text still says 180. With another 2.05
    // s about 2.55 s have passed, two whole seconds are gone, and 180 - 2 = 178.
    ludo->advance(2.05);
    EXPECT_EQ(ludo->text(row + "emailTimer"), "178 sec : Wait for resend email.");

    // A 5-digit code is refused here, a wrong one by the operator, the right one verifies.
    ASSERT_TRUE(ludo->type(row + "emailIdOTPIF", "12345"));
    ASSERT_TRUE(ludo->click(row + "emailOTPVerifyButton"));
    EXPECT_EQ(ludo->nextMessage(5), "Please enter valid email id otp!");
    const std::string otp = log.after("(email " + email + "): ");
    ASSERT_EQ(otp.size(), 6u);
    // The wrong code has six digits, so it passes the client's length check and reaches the
    // operator. If the real code happens to be "000000", "111111" is used, so the two can never be
    // equal.
    ASSERT_TRUE(ludo->type(row + "emailIdOTPIF", otp == "000000" ? "111111" : "000000"));
    ASSERT_TRUE(ludo->click(row + "emailOTPVerifyButton"));
    EXPECT_EQ(ludo->nextMessage(15), "The code is wrong or has expired");
    EXPECT_FALSE(ludo->shown(row + "emailVerifyImage"));
    // The blanks around the code must not count. The same code works after the wrong attempt, so
    // one refusal does not use it up.
    ASSERT_TRUE(ludo->type(row + "emailIdOTPIF", " " + otp + " "));
    ASSERT_TRUE(ludo->click(row + "emailOTPVerifyButton"));
    EXPECT_EQ(ludo->nextMessage(15), "Verified");
    EXPECT_TRUE(ludo->shown(row + "emailVerifyImage"));
    EXPECT_FALSE(ludo->interactable(row + "emailIdIF"));
    for (const char* hidden : {"resendEmailButton", "emailTimer", "emailIdOTPIF", "emailOTPVerifyButton"})
        EXPECT_FALSE(ludo->shown(row + hidden)) << hidden;
    // The operator's record is checked as well, since the image on the screen shows just what the
    // client believes.
    EXPECT_TRUE(server_->db().accountByUserName(email)->emailVerify);

    // The mobile row: nine digits are refused; a sent code's wait goes on after a tab switch.
    ASSERT_TRUE(ludo->type(row + "mobileNoIF", "987654321"));
    ASSERT_TRUE(ludo->click(row + "resendMobileNoButton"));
    EXPECT_EQ(ludo->nextMessage(5), "Please enter valid mobile no.!");
    ASSERT_TRUE(ludo->type(row + "mobileNoIF", "9876543210"));
    ASSERT_TRUE(ludo->click(row + "resendMobileNoButton"));
    EXPECT_EQ(ludo->nextMessage(15), "A code has been sent");
    tab(*ludo, "Bank");
    ludo->advance(1);
    tab(*ludo, "Verification");
    // Read right after the return to the tab and compared below with the text 3.05 s later. A
    // timer that merely kept its text after the switch would pass the two checks in between but
    // not that one.
    const std::string shownAfter = ludo->text(row + "mobileNoTimer");
    EXPECT_TRUE(ludo->shown(row + "mobileNoTimer"));
    EXPECT_FALSE(ludo->shown(row + "resendMobileNoButton"));
    ludo->advance(3.05);
    EXPECT_NE(ludo->text(row + "mobileNoTimer"), shownAfter) << "the count-down runs again";
    EXPECT_TRUE(ludo->shown(row + "emailVerifyImage")) << "a verified row stays locked";
    ludo->quit();
}

// Follows one PAN card record from an empty form through submission, restart and correction to
// approval. The record's id and photo name are kept from the first submission and compared later,
// to show that the same record is changed and no second one is made.
TEST_F(KycEndToEndTest, PanCardSubmittedShownAgainCorrectedAndApproved) {
    const std::string email = "dev@example.com";
    auto ludo = client();
    signUp(*ludo, email, "dev-pass-1", "Dev P");
    openKyc(*ludo);
    const std::string pan = std::string(kPan) + "/";

    // Empty: the first check of the order.
    ASSERT_TRUE(ludo->click(pan + "submitButton"));
    EXPECT_EQ(ludo->nextMessage(5), "Please Enter name from Pan Card!");
    // The date fields: digits only, an impossible day or month is emptied while typing.
    ASSERT_TRUE(ludo->type(pan + "dobDDIF", "32"));
    EXPECT_EQ(ludo->text(pan + "dobDDIF/Text"), "");
    ASSERT_TRUE(ludo->type(pan + "dobMMIF", "13"));
    EXPECT_EQ(ludo->text(pan + "dobMMIF/Text"), "");
    ASSERT_TRUE(ludo->type(pan + "dobYYYYIF", "19a9"));
    EXPECT_EQ(ludo->text(pan + "dobYYYYIF/Text"), "199");
    ASSERT_TRUE(ludo->type(pan + "nameOnPancardIF", "Dev Patel"));
    ASSERT_TRUE(ludo->type(pan + "dobDDIF", "5"));
    ASSERT_TRUE(ludo->type(pan + "dobMMIF", "11"));
    ASSERT_TRUE(ludo->click(pan + "submitButton"));
    // "199" passes the digit filter but not the check on submitting. The name, day and month are
    // filled by now, so the year is the first field to fail.
    EXPECT_EQ(ludo->nextMessage(5), "Please Enter dob Year(YYYY) from Pan Card!") << "199 is no year";
    ASSERT_TRUE(ludo->type(pan + "dobYYYYIF", "1990"));
    ASSERT_TRUE(ludo->type(pan + "numberOnPancardIF", "ABCDE1234F"));
    ASSERT_TRUE(ludo->click(pan + "submitButton"));
    // With the text fields all valid, the missing picture is what is left to complain about.
    EXPECT_EQ(ludo->nextMessage(5), "Please select Pan Card Image!");

    // With a photo: submitted, one record.
    ASSERT_TRUE(ludo->click(pan + "photoButton"));
    ASSERT_TRUE(ludo->pick(picture("pan.png", 400, 250, "skyblue")));
    ASSERT_TRUE(ludo->click(pan + "submitButton"));
    EXPECT_EQ(ludo->nextMessage(15), "Submitted for review");
    const auto account = server_->db().accountByUserName(email);
    ASSERT_TRUE(account.has_value());
    // Read from the operator's database. The fields of a record are stored as JSON text, which is
    // parsed below.
    auto records = server_->db().kyc(account->id, "id");
    ASSERT_EQ(records.size(), 1u);
    const std::int64_t id = records[0].id;
    const json::object first = json::parse(records[0].fields).as_object();
    // The day was typed as "5". The stored date has two digits for it, and the form shows "05"
    // after the restart.
    EXPECT_EQ(first.at("dobOnId").as_string(), "05/11/1990");
    const std::string photo(first.at("image").as_string());
    ASSERT_FALSE(photo.empty());
    // Needed before the second client, which uses the same data directory.
    ludo->quit();

    // After a restart the operator's record fills the form, photo included.
    ludo = client();
    ASSERT_TRUE(ludo->waitScene("LobbyScene", 30));
    ASSERT_TRUE(ludo->waitText(kName, "Dev P", 20));
    openKyc(*ludo);
    // Only the first field is waited for; once it is filled, the others are read directly.
    ASSERT_TRUE(ludo->waitFor(pan + "nameOnPancardIF/Text", "text", "Dev Patel", 15));
    EXPECT_EQ(ludo->text(pan + "dobDDIF/Text"), "05");
    EXPECT_EQ(ludo->text(pan + "dobMMIF/Text"), "11");
    EXPECT_EQ(ludo->text(pan + "dobYYYYIF/Text"), "1990");
    EXPECT_EQ(ludo->text(pan + "numberOnPancardIF/Text"), "ABCDE1234F");
    // The photo comes over the network with the player's token: wait in real time for it.
    std::string shownPhoto;
    // At most 100 rounds of 50 ms, about 5 s. The sleep gives the transfer real time, and the
    // advance lets the client run frames to take the picture in. The loop ends early once the
    // sprite names the stored photo.
    for (int i = 0; i < 100 && shownPhoto.find("kyc-photo/" + photo) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ludo->advance(0.05);
        shownPhoto = ludo->sprite(pan + "photoButton/photo");
    }
    EXPECT_NE(shownPhoto.find("kyc-photo/" + photo), std::string::npos) << shownPhoto;

    // Corrected without a new photo: the same record, the photo kept.
    ASSERT_TRUE(ludo->type(pan + "numberOnPancardIF", "ABCDE9999F"));
    ASSERT_TRUE(ludo->click(pan + "submitButton"));
    EXPECT_EQ(ludo->nextMessage(15), "Submitted for review");
    records = server_->db().kyc(account->id, "id");
    // Still one record with the same id: the correction replaced the number in place. No picture
    // was picked, so the image must be the one first submitted.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, id);
    const json::object second = json::parse(records[0].fields).as_object();
    EXPECT_EQ(second.at("number").as_string(), "ABCDE9999F");
    EXPECT_EQ(second.at("image").as_string(), photo);

    // Approved with the operator's tool: read-only, with its remark.
    const std::string tool = std::string(LUDO_BINARY_DIR) + "/server/ludo-server --data-dir " +
                             dir_.path().string() + " --database " + server_->config().databasePath +
                             " kyc " + std::to_string(id) + " approve --remark 'Checked by hand'";
    // The tool is a second process that works on the database file while the server is running.
    // Exit code 0 means that it accepted the command.
    ASSERT_EQ(std::system(tool.c_str()), 0) << tool;
    // The approval was made outside the client. The test leaves the tab and comes back, then waits
    // for the remark to show that the new state has arrived.
    tab(*ludo, "Bank");
    tab(*ludo, "Pancard");
    ASSERT_TRUE(ludo->waitFor(pan + "remarkText", "text", "Checked by hand", 15));
    EXPECT_EQ(ludo->text(pan + "numberOnPancardIF/Text"), "ABCDE9999F");
    for (const char* control : {"nameOnPancardIF", "dobDDIF", "dobMMIF", "dobYYYYIF", "numberOnPancardIF",
                                "photoButton", "submitButton"})
        EXPECT_FALSE(ludo->interactable(pan + control)) << control;
    // A control that is not interactable must refuse the click too, so false is the expected
    // result here.
    EXPECT_FALSE(ludo->click(pan + "submitButton"));

    // The bank tab starts with its own first check.
    tab(*ludo, "Bank");
    ASSERT_TRUE(ludo->waitShown(kBank, true, 5));
    ludo->advance(0.5);
    // Nothing has been filled in, so the message shows which check comes first on this tab.
    ASSERT_TRUE(ludo->click(std::string(kBank) + "/submitButton"));
    EXPECT_EQ(ludo->nextMessage(10), "Please select Bank name!");
    ludo->quit();
}

} // namespace
} // namespace ludo::app::test
