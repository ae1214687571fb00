// The account panels of the lobby scene as the program builds them, on the real hub against a scripted
// game server and the test HTTPS server: login, sign-up, Google and Facebook through the headless
// sign-in service, the pending social sign-in across reconnections, forgotten and changed passwords.
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "account/AccountCommon.hpp"
#include "account/ChangePasswordView.hpp"
#include "account/ForgatePasswordView.hpp"
#include "account/LogInView.hpp"
#include "account/SGoogleLogin.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/services/Services.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "frontend/headless/HeadlessAnalyticsService.hpp"
#include "frontend/headless/HeadlessSignInService.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/ScreenHooks.hpp"
#include "lobby/SelectionColor.hpp"
#include "scenes/LobbyScene.hpp"
#include "session/HubFixture.hpp"
#include "ui/LoaderView.hpp"
#include "ui/MessageView.hpp"

namespace {

using ludo::account::ChangePasswordView;
using ludo::account::ForgatePasswordView;
using ludo::account::LogInView;
using ludo::engine::SignInProvider;
using ludo::engine::SignInResult;
using ludo::frontend::HeadlessSignInService;
using ludo::lobby::LobbyView;
using ludo::lobby::ScreenHook;
using ludo::lobby::ScreenHooks;
using ludo::testsupport::ScriptedPeer;
namespace json = boost::json;

// Prefixes relative to LobbyCanvas, to be followed by the name of a child object.
constexpr const char* kLogIn = "logInPanel/";
constexpr const char* kSignUp = "signUpPanel/";

// Every test begins in the lobby, signed out and connected to its own peer. An ASSERT inside a
// helper such as tap() or type() leaves only that helper, so the test body goes on after the
// failure is recorded.
class AccountPanelsTest : public ludo::testsupport::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        // This response is static and would otherwise carry over from an earlier test in the same
        // process. TearDown clears it again for the tests that follow.
        ludo::lobby::SelectionColor::gameListResponse.reset();
        auto& scenes = engine_->scenes();
        scenes.registerScene("LobbyScene", &ludo::scenes::buildLobbyScene);
        // The boards are stubs with a single root object, since these tests never look inside
        // them.
        for (const char* board : {"Board", "LocalPlayerBoard", "withComputerPlayerBoard"})
            scenes.registerScene(board, [](ludo::engine::Scene& s) { s.createRoot("BoardCanvas"); });
        ScriptedPeer::Options o;
        o.greet = true;
        o.autoPong = true;
        peer_.emplace(o);
        connectTo(*peer_);
        // Both conditions are needed before a test touches the lobby: the scene must be active and
        // its view must have set the instance.
        ASSERT_TRUE(runUntil([&] { return scene() == "LobbyScene" && LobbyView::instance; }));
        runFrames(3);
        // The cast gives access to the headless extras, waiting(), answer() and signOuts. Services
        // keeps ownership.
        signIn_ = dynamic_cast<HeadlessSignInService*>(ludo::engine::Services::instance().signIn.get());
        ASSERT_NE(signIn_, nullptr);
    }
    // The peer is destroyed after the base fixture has torn down, so it is still there while the
    // client side shuts down.
    void TearDown() override {
        ludo::lobby::SelectionColor::gameListResponse.reset();
        HubFixture::TearDown();
        peer_.reset();
    }
    std::string scene() { return engine_->scenes().activeSceneName(); }
    ludo::engine::GameObject* at(const std::string& path) { return engine_->find("LobbyCanvas/" + path); }
    // A path that finds no object counts as not shown, just like an inactive object or one under
    // an inactive parent.
    bool shown(const std::string& path) {
        auto* o = at(path);
        return o && o->activeInHierarchy();
    }
    // Clicks through the event system instead of calling the handler, so an object that cannot be
    // clicked fails the test with the reason. The frame afterwards lets the effects of the click
    // run.
    void tap(const std::string& path) {
        auto result = engine_->eventSystem().click(at(path));
        ASSERT_TRUE(result.ok) << path << ": " << result.error;
        runFrames(1);
    }
    // Replaces the whole text of the field and leaves the spaces in it alone.
    void type(const std::string& path, const std::string& text) {
        auto* o = at(path);
        ASSERT_NE(o, nullptr) << path;
        o->getComponent<ludo::engine::InputField>()->setText(text);
    }
    // Empty when the message box is missing or hidden, so text left over in a closed box is not
    // taken for a new message.
    std::string message() {
        auto* m = ludo::ui::MessageView::instance;
        return m && m->gameObject().activeInHierarchy() ? m->message->text : std::string();
    }
    bool loaderShown() {
        auto* l = ludo::ui::LoaderView::instance;
        return l && l->gameObject().activeInHierarchy();
    }
    /// Every request (keep-alives left out) the peer has had since the last call.
    std::vector<ScriptedPeer::Request> sent() {
        // Gives the client a few frames to pass on what the last action queued before the peer's
        // requests are counted.
        runFrames(3);
        std::vector<ScriptedPeer::Request> out;
        // Takes requests off the peer's queue until it is empty. A call whose result is thrown
        // away therefore clears earlier traffic before the step under test.
        while (peer_->pendingRequests() > 0)
            if (auto r = peer_->nextRequest(std::chrono::milliseconds(100)); r && r->command != "_ping_pong")
                out.push_back(std::move(*r));
        return out;
    }
    // Also consumes the requests it filters out. To check two commands from the same action, call
    // sent() once and search its result.
    std::vector<ScriptedPeer::Request> sentOf(const std::string& command) {
        std::vector<ScriptedPeer::Request> out;
        for (auto& r : sent())
            if (r.command == command) out.push_back(std::move(r));
        return out;
    }
    // Boost.JSON keeps members in the order of insertion, so comparing these lists checks the
    // order of the keys as well as their names.
    static std::vector<std::string> keys(const json::object& o) {
        std::vector<std::string> out;
        for (const auto& kv : o)
            out.emplace_back(kv.key());
        return out;
    }
    // The marker for a missing or non-string value differs from an empty string, so a test can
    // tell an absent key from one sent as "".
    static std::string str(const json::object& o, const char* key) {
        const auto* v = o.if_contains(key);
        return v && v->is_string() ? std::string(v->get_string()) : std::string("<none>");
    }
    // Works only for a signed-out player. When it returns, the panel has reached its full size.
    void openLogIn() {
        tap("LobbyView/PlayOnline");
        ASSERT_TRUE(shown("logInPanel")) << "a signed-out player must get the login panel";
        engine_->advance(0.5); // the opening animation
    }
    // A complete successful answer, with an e-mail, for tests that change the timing and not the
    // data.
    static SignInResult googleResult() {
        SignInResult r;
        r.ok = true;
        r.id = "g-107";
        r.displayName = "Asha Rao";
        r.email = "asha@example.com";
        r.photoUrl = "https://pictures.example/asha.png";
        r.accessToken = "ya29.token";
        return r;
    }
    // Counts sign-ins that were asked for and have not been answered yet, whichever the provider.
    std::size_t waitingSignIns() const { return signIn_->waiting().size(); }

    // Optional because the peer is built in SetUp with its options and must be destroyed at a
    // chosen point in TearDown.
    std::optional<ScriptedPeer> peer_;
    // Not owned; it is looked up again for each test.
    HeadlessSignInService* signIn_ = nullptr;
};

TEST_F(AccountPanelsTest, EveryReferenceIsBoundAndThePanelsAnimateIn) {
    LobbyView& lobby = *LobbyView::instance;
    ASSERT_NE(lobby.logInPanel, nullptr);
    ASSERT_NE(lobby.signUpPanel, nullptr);
    ASSERT_NE(LogInView::instance, nullptr);
    EXPECT_EQ(LogInView::instance->signUpPanel, lobby.signUpPanel);
    // Casting to plain pointers lets one loop check references of unrelated types.
    for (const void* ref :
         {(const void*)LogInView::instance->userName, (const void*)LogInView::instance->password,
          (const void*)ForgatePasswordView::instance, (const void*)ChangePasswordView::instance})
        EXPECT_NE(ref, nullptr);
    EXPECT_FALSE(shown("logInPanel"));
    tap("LobbyView/PlayOnline");
    ASSERT_TRUE(shown("logInPanel"));
    // tap() has run only one frame, so the animation has barely begun.
    EXPECT_LT(lobby.logInPanel->transform().localScale.x, 0.01f) << "the panel grows from nothing";
    engine_->advance(0.2);
    EXPECT_GT(lobby.logInPanel->transform().localScale.x, 1.0f) << "then overshoots to 1.2";
    // Together with the 0.2 above this makes half a second, the time other tests wait after
    // opening a panel.
    engine_->advance(0.3);
    EXPECT_FLOAT_EQ(lobby.logInPanel->transform().localScale.x, 1.0f);
}

TEST_F(AccountPanelsTest, LoginSendsWhatWasTypedAndTheLobbyClosesThePanelOnSuccess) {
    openLogIn();
    (void)sent();
    type(std::string(kLogIn) + "userName", "asha@example.com");
    // The spaces at both ends and in the middle would reveal any trimming on the way to the
    // server.
    type(std::string(kLogIn) + "password", " pass word ");
    tap(std::string(kLogIn) + "logInButton");
    auto logins = sentOf("_login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(str(logins[0].param, "USERNAME"), "asha@example.com");
    EXPECT_EQ(str(logins[0].param, "PASSWORD"), " pass word ") << "sent exactly as typed";
    EXPECT_EQ(str(logins[0].param, "LOBBY_NAME"), "LUDO_LOBBY");
    // The loader stays up from the request until the server's answer arrives, and the panel closes
    // on that answer, not on the press.
    EXPECT_TRUE(loaderShown());
    ASSERT_TRUE(peer_->send("_login", {{"status", true}, {"message", "ok"}}));
    ASSERT_TRUE(runUntil([&] { return !shown("logInPanel"); }));
    EXPECT_FALSE(loaderShown());
}

TEST_F(AccountPanelsTest, SignUpSendsTheNormalColumnAndLogsTheSignUpEvent) {
    // Only the refer code is stored and the agent code is not, so one request covers both a stored
    // and a missing code.
    ludo::engine::Prefs::instance().setString("ReferCode", "R-12");
    openLogIn();
    tap(std::string(kLogIn) + "signUpButton");
    EXPECT_FALSE(shown("logInPanel"));
    ASSERT_TRUE(shown("signUpPanel"));
    engine_->advance(0.5);
    (void)sent();
    type(std::string(kSignUp) + "userName", "Asha Rao");
    type(std::string(kSignUp) + "emailId", "asha@example.com");
    type(std::string(kSignUp) + "password", "s3cret");
    tap(std::string(kSignUp) + "signUpButton");
    auto regs = sentOf("_register");
    ASSERT_EQ(regs.size(), 1u);
    const auto& p = regs[0].param;
    // The ordinary sign-up has no image, socialId, socialType or accessToken; these belong to the
    // social form of the same command.
    EXPECT_EQ(keys(p), (std::vector<std::string>{"email", "fullName", "deviceId", "refferId", "agentId",
                                                 "LOBBY_NAME", "USERNAME", "PASSWORD"}));
    EXPECT_EQ(str(p, "email"), "asha@example.com");
    EXPECT_EQ(str(p, "fullName"), "Asha Rao");
    EXPECT_EQ(str(p, "refferId"), "R-12");
    EXPECT_EQ(str(p, "agentId"), "") << "no stored agent code still sends the key";
    // The login name is the e-mail address. What was typed into the userName field goes out as
    // fullName.
    EXPECT_EQ(str(p, "USERNAME"), "asha@example.com");
    EXPECT_EQ(str(p, "PASSWORD"), "s3cret");
    auto* analytics = dynamic_cast<ludo::frontend::HeadlessAnalyticsService*>(
        ludo::engine::Services::instance().analytics.get());
    ASSERT_NE(analytics, nullptr);
    ASSERT_FALSE(analytics->events.empty());
    // Only the last event is compared, since the lobby may have logged others before it.
    EXPECT_EQ(analytics->events.back().name, "sign_up");
    // Back to the login panel.
    tap(std::string(kSignUp) + "logInButton");
    EXPECT_TRUE(shown("logInPanel"));
    EXPECT_FALSE(shown("signUpPanel"));
}

TEST_F(AccountPanelsTest, GoogleWhileConnectedRegistersWithTheSocialColumnAndOnePressAtATime) {
    openLogIn();
    (void)sent();
    tap(std::string(kLogIn) + "googleButton");
    // The guard is shared by both providers: after the first press neither a second Google press
    // nor a Facebook one adds a request.
    tap(std::string(kLogIn) + "googleButton");
    tap(std::string(kLogIn) + "facebookButton");
    EXPECT_EQ(waitingSignIns(), 1u) << "a second press while one is pending asks nothing more";
    ASSERT_TRUE(signIn_->answer(SignInProvider::Google, googleResult()));
    runFrames(2);
    EXPECT_EQ(ludo::engine::Engine::instance().find("GoogleLogin"), nullptr) << "the receiver is removed";
    auto regs = sentOf("_register");
    ASSERT_EQ(regs.size(), 1u);
    const auto& p = regs[0].param;
    // The same command as the ordinary sign-up, with four social keys added between fullName and
    // deviceId.
    EXPECT_EQ(keys(p), (std::vector<std::string>{"email", "fullName", "image", "socialId", "socialType",
                                                 "accessToken", "deviceId", "refferId", "agentId",
                                                 "LOBBY_NAME", "USERNAME", "PASSWORD"}));
    EXPECT_EQ(str(p, "socialType"), "GOOGLE");
    EXPECT_EQ(str(p, "socialId"), "g-107");
    EXPECT_EQ(str(p, "USERNAME"), "asha@example.com");
    // A social account has no typed password, so the one from the deployment settings is sent.
    EXPECT_EQ(str(p, "PASSWORD"), deploymentSettings().social_password);
    EXPECT_TRUE(loaderShown());
    tap(std::string(kLogIn) + "facebookButton");
    // The provider has answered by now, so nothing waits there, yet the press is still ignored:
    // the pending state lasts until the reply to _register.
    EXPECT_EQ(waitingSignIns(), 0u) << "still pending until the server answers";
    ASSERT_TRUE(peer_->send("_register", {{"status", true}, {"message", "welcome"}}));
    ASSERT_TRUE(runUntil([&] { return !LogInView::instance->socialPending(); }));
    EXPECT_FALSE(shown("logInPanel"));
}

TEST_F(AccountPanelsTest, ASocialResultWhileDisconnectedGoesOutOnceOnTheNextConnection) {
    openLogIn();
    tap(std::string(kLogIn) + "googleButton");
    peer_->closeClient();
    // The result must arrive after the client has noticed the lost connection, or it would be sent
    // straight away and the deferred path would go untested.
    ASSERT_TRUE(runUntil([] { return !ludo::account::common::connected(); }));
    ASSERT_TRUE(signIn_->answer(SignInProvider::Google, googleResult()));
    EXPECT_TRUE(sentOf("_register").empty());
    // The hub reconnects by itself; the greeting raises the connection event.
    std::vector<ScriptedPeer::Request> regs;
    ASSERT_TRUE(runUntil(
        [&] {
            // Each sent() empties the peer's queue, so matches are collected outside the
            // predicate, which may run many times before one appears.
            for (auto& r : sent())
                if (r.command == "_register") regs.push_back(r);
            return !regs.empty();
        },
        std::chrono::seconds(15)));
    // A second registration in the same batch would be counted here.
    EXPECT_EQ(regs.size(), 1u);
    EXPECT_EQ(str(regs[0].param, "socialType"), "GOOGLE");
    // Another reconnection before the answer sends nothing more.
    peer_->closeClient();
    ASSERT_TRUE(runUntil([] { return !ludo::account::common::connected(); }));
    // The longer limit leaves time for the hub's own reconnection, which the test does not
    // trigger.
    ASSERT_TRUE(runUntil([] { return ludo::account::common::connected(); }, std::chrono::seconds(15)));
    // The waiting result was used up by the first send, even though the server has not replied to
    // it.
    EXPECT_TRUE(sentOf("_register").empty());
}

TEST_F(AccountPanelsTest, FacebookCasesFailureCancelAndAnAccountWithoutEmail) {
    openLogIn();
    (void)sent();
    // Cancelled: nothing shown, and the next press asks again.
    tap(std::string(kLogIn) + "facebookButton");
    SignInResult cancelled;
    cancelled.cancelled = true;
    ASSERT_TRUE(signIn_->answer(SignInProvider::Facebook, cancelled));
    runFrames(2);
    // A cancelled sign-in carries no error and must stay silent, unlike the failed one below.
    EXPECT_EQ(message(), "");
    // Failed: the fixed message.
    tap(std::string(kLogIn) + "facebookButton");
    // One waiting request shows that the cancelled attempt released the pending state.
    ASSERT_EQ(waitingSignIns(), 1u);
    SignInResult failed;
    failed.error = "graph error";
    ASSERT_TRUE(signIn_->answer(SignInProvider::Facebook, failed));
    runFrames(2);
    // The provider's own text, "graph error", is not shown for Facebook, whereas a failed Google
    // sign-in shows its error as it came.
    EXPECT_EQ(message(), "Facebook login failed");
    EXPECT_TRUE(sentOf("_register").empty());
    // No e-mail: "email" is "", the user name is the Facebook id.
    tap(std::string(kLogIn) + "facebookButton");
    ASSERT_EQ(waitingSignIns(), 1u);
    // The e-mail is left unset on purpose, so the id has to serve as the user name.
    SignInResult fb;
    fb.ok = true;
    fb.id = "fb-55";
    fb.displayName = "Ravi Kumar";
    fb.photoUrl = "https://graph.example/fb-55/picture?type=large&return_ssl_resources=1";
    fb.accessToken = "EAAB";
    ASSERT_TRUE(signIn_->answer(SignInProvider::Facebook, fb));
    auto regs = sentOf("_register");
    ASSERT_EQ(regs.size(), 1u);
    EXPECT_EQ(str(regs[0].param, "email"), "");
    EXPECT_EQ(str(regs[0].param, "USERNAME"), "fb-55");
    EXPECT_EQ(str(regs[0].param, "socialType"), "FACEBOOK");
    EXPECT_EQ(str(regs[0].param, "fullName"), "Ravi Kumar");
    EXPECT_EQ(str(regs[0].param, "accessToken"), "EAAB");
}

TEST_F(AccountPanelsTest, AFailedGoogleResultShowsItsErrorAndLeavesNothingWaiting) {
    openLogIn();
    (void)sent();
    tap(std::string(kLogIn) + "googleButton");
    SignInResult bad;
    bad.error = "DEVELOPER_ERROR";
    ASSERT_TRUE(signIn_->answer(SignInProvider::Google, bad));
    runFrames(2);
    EXPECT_EQ(message(), "DEVELOPER_ERROR");
    // A failure before any registration ends the pending state at once, without an answer from the
    // game server.
    EXPECT_FALSE(LogInView::instance->socialPending());
    // Dropping the connection and letting it return would fire a handler still waiting to
    // register.
    peer_->closeClient();
    ASSERT_TRUE(runUntil([] { return !ludo::account::common::connected(); }));
    ASSERT_TRUE(runUntil([] { return ludo::account::common::connected(); }, std::chrono::seconds(15)));
    EXPECT_TRUE(sentOf("_register").empty()) << "no connection handler was left behind";
}

TEST_F(AccountPanelsTest, LogoutSignsOutOfBothProviders) {
    ASSERT_TRUE(
        peer_->send("PROFILE_EVENT", {{"userName", "asha"}, {"fullName", "Asha Rao"}, {"token", "t"}}));
    // The logout needs a user, and the profile event is what fills it in.
    ASSERT_TRUE(runUntil([] { return LudoGame::Application::user.has_value(); }));
    runFrames(2);
    // Clears earlier sign-outs so that only those caused by the button are counted.
    signIn_->signOuts.clear();
    tap("LobbyView/TopBar/logOutButton");
    // Both providers are signed out whichever one was used, or none. The order between them is not
    // checked.
    EXPECT_NE(std::find(signIn_->signOuts.begin(), signIn_->signOuts.end(), SignInProvider::Google),
              signIn_->signOuts.end());
    EXPECT_NE(std::find(signIn_->signOuts.begin(), signIn_->signOuts.end(), SignInProvider::Facebook),
              signIn_->signOuts.end());
    EXPECT_EQ(sentOf("_logout").size(), 1u);
}

TEST_F(AccountPanelsTest, ForgottenPasswordClosesAtOnceOnSuccessAndStaysOpenOnRefusal) {
    // Read by the server's thread.
    auto ok = std::make_shared<std::atomic<bool>>(false);
    // The handler holds its own share of the flag, so the flag stays valid for as long as the
    // route exists, and changing it later changes the next answer.
    https().route("POST", "/api/v1/forgotpassword", [ok](const ludo::testsupport::RecordedRequest&) {
        // Both answers have HTTP status 200; only the status member of the body tells success from
        // refusal.
        return ludo::testsupport::Reply(200, *ok ? R"({"status":true,"message":"Check your mail"})"
                                                 : R"({"status":false,"message":"No such account"})");
    });
    openLogIn();
    tap(std::string(kLogIn) + "forgatePasswordButton");
    ASSERT_TRUE(shown("ForgatePasswordView"));
    engine_->advance(0.5);
    type("ForgatePasswordView/popUp/email", "asha@example.com");
    tap("ForgatePasswordView/popUp/submitButton");
    ASSERT_TRUE(runUntil([&] { return message() == "No such account"; }));
    EXPECT_TRUE(shown("ForgatePasswordView"));
    auto posts = requestsTo("/api/v1/forgotpassword");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].param("email"), "asha@example.com");
    // Closing the box first makes message() empty, so the next wait can only be met by the new
    // answer.
    ludo::ui::MessageView::instance->hide();
    engine_->advance(0.5);
    *ok = true;
    tap("ForgatePasswordView/popUp/submitButton");
    ASSERT_TRUE(runUntil([&] { return message() == "Check your mail"; }));
    // No extra time is advanced before this check, in contrast to the half second that other
    // closings are given.
    EXPECT_FALSE(shown("ForgatePasswordView")) << "closed at once, without the closing animation";
    // The typed address stays for the next showing.
    ScreenHooks::run(ScreenHook::ForgatePasswordViewShow);
    // Showing the panel again does not clear the field.
    EXPECT_EQ(ForgatePasswordView::instance->email->text(), "asha@example.com");
}

TEST_F(AccountPanelsTest, TheGameServersForgotPasswordAnswerIsShownOnTheLoginPanel) {
    openLogIn();
    ScreenHooks::run(ScreenHook::ForgatePasswordViewShow);
    engine_->advance(0.5);
    // This answer comes over the game connection and not over HTTPS, and no request was sent in
    // this test, so the listener alone must react.
    ASSERT_TRUE(peer_->send("ForgetPasswordRequest", {{"status", true}, {"message", "Reset sent"}}));
    ASSERT_TRUE(runUntil([&] { return message() == "Reset sent"; }));
    // On this path the panel closes with its animation, so time has to pass before it is hidden.
    engine_->advance(0.5);
    EXPECT_FALSE(shown("ForgatePasswordView"));
}

TEST_F(AccountPanelsTest, ChangePasswordChecksTheRetypedOneAndListensOnlyWhileOpen) {
    ChangePasswordView& view = *ChangePasswordView::instance;
    // Opening and closing several times shows that listening starts anew with each showing and
    // ends with each closing.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ScreenHooks::run(ScreenHook::ChangePasswordViewShow));
        EXPECT_TRUE(view.listening());
        view.backButton();
        engine_->advance(0.5);
        EXPECT_FALSE(view.listening());
        EXPECT_FALSE(shown("ChangePasswordView"));
    }
    ScreenHooks::run(ScreenHook::ChangePasswordViewShow);
    engine_->advance(0.5);
    (void)sent();
    type("ChangePasswordView/popUp/oldPassword", "old");
    // The two new passwords differ only in the first letter's case.
    type("ChangePasswordView/popUp/newPassword", "Secret");
    type("ChangePasswordView/popUp/retypePassword", "secret");
    tap("ChangePasswordView/popUp/submitButton");
    EXPECT_EQ(message(), "Your passwords do not match.") << "letter case counts";
    // The mismatch is caught before anything is sent to the server.
    EXPECT_TRUE(sentOf("PasswordChangeRequest").empty());
    ludo::ui::MessageView::instance->hide();
    engine_->advance(0.5);
    type("ChangePasswordView/popUp/retypePassword", "Secret");
    tap("ChangePasswordView/popUp/submitButton");
    auto reqs = sentOf("PasswordChangeRequest");
    ASSERT_EQ(reqs.size(), 1u);
    // Comparing the serialized text fixes the key order too, and shows that the retyped password
    // is not sent.
    EXPECT_EQ(json::serialize(reqs[0].param), R"({"old_password":"old","new_password":"Secret"})");
    // A refusal shows its message and leaves the panel open and listening, which is why the
    // success below can arrive without another submit.
    ASSERT_TRUE(peer_->send("PasswordChangeRequest", {{"status", false}, {"message", "Wrong password"}}));
    ASSERT_TRUE(runUntil([&] { return message() == "Wrong password"; }));
    EXPECT_TRUE(shown("ChangePasswordView"));
    ASSERT_TRUE(peer_->send("PasswordChangeRequest", {{"status", true}, {"message", "Password changed"}}));
    ASSERT_TRUE(runUntil([&] { return message() == "Password changed"; }));
    // Only a successful answer closes the panel, and it does so with the closing animation.
    engine_->advance(0.5);
    EXPECT_FALSE(shown("ChangePasswordView"));
}

} // namespace
