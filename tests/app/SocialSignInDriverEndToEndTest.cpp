// Google and Facebook sign-in on the headless client, driven over its automation driver, against the
// reference operator: the login panel's button asks the sign-in service, the test plays the provider
// part itself (the authorization-code flow with PKCE at the operator's development identity provider)
// and answers the waiting sign-in with the real access token through the driver's `service` command.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <httplib.h>

#include "DriverClient.hpp"
#include "OperatorSettings.hpp"
#include "TempDir.hpp"
#include "server/ServerHarness.hpp"
#include "support/ShellOutput.hpp"

namespace ludo::app::test {
namespace {

namespace json = boost::json;
using server::testing::ServerHarness;

// The provider name and "Button" are appended, so "google" gives
// "LobbyCanvas/logInPanel/googleButton".
constexpr const char* kLogIn = "LobbyCanvas/logInPanel/";
constexpr const char* kLogOut = "LobbyCanvas/LobbyView/TopBar/logOutButton";
constexpr const char* kName = "LobbyCanvas/LobbyView/TopBar/fullName";
constexpr const char* kMessage = "LobbyCanvas/MessageView/popUp/message";
// Where the provider sends the browser; nobody listens there, the test reads the code off the redirect.
constexpr const char* kRedirect = "http://127.0.0.1:53682/callback";

std::string shell(const std::string& command) {
    return ludo::testsupport::shellOutput(command);
}

class Client : public DriverClient {
public:
    using DriverClient::DriverClient;
    std::string text(const std::string& path) { return textOf(path).value_or(""); }
    // A message that never shows is not a failure here: the wait runs out, nothing is clicked and
    // the frames still advance.
    void closeMessageWhenShown(double timeout) {
        if (waitShown("LobbyCanvas/MessageView", true, timeout)) click("LobbyCanvas/MessageView/popUp/Close");
        advance(0.5);
    }
};

// What the provider said about the person the test signed in as.
struct ProviderAnswer {
    // All fields stay empty when the provider flow fails. The picture is filled for Google only,
    // since the Graph request does not ask for one.
    std::string accessToken, id, name, email, picture;
};

class SocialSignInDriverEndToEndTest : public ::testing::Test {
protected:
    // Every test gets its own operator without bots. The settings file is written from the running
    // harness, so the harness comes first.
    void SetUp() override {
        auto c = server::testing::fastConfig();
        c.bots = false;
        server_ = std::make_unique<ServerHarness>(c, true);
        settings_ = writeSettings(dir_.path(), *server_);
    }

    // Connects over TLS and verifies the server against the harness's own certificate, so server_
    // must already be set. Each call makes a new connection object, and a read gives up after 20
    // seconds.
    std::unique_ptr<httplib::SSLClient> provider() const {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", server_->apiPort());
        c->set_ca_cert_path(server_->tls().certFile().string().c_str());
        c->enable_server_certificate_verification(true);
        c->set_read_timeout(20);
        return c;
    }

    /// The authorization-code flow with PKCE at the development provider, as the first one-click
    /// person, ending in the provider's access token and its profile of that person.
    ProviderAnswer signInAtProvider(const std::string& p) {
        // 48 random bytes give 64 base64 characters without padding. The first tr makes them
        // URL-safe and the second drops the newline, so the verifier also fits between the single
        // quotes of the next command.
        const std::string verifier = shell("openssl rand -base64 48 | tr '+/' '-_' | tr -d '=\\n'");
        // printf is used because a trailing newline would be hashed too and the provider would
        // compute another challenge. The 32-byte digest becomes 44 base64 characters, and dropping
        // the one "=" leaves the 43 checked below.
        const std::string challenge = shell("printf '%s' '" + verifier +
                                            "' | openssl dgst -sha256 -binary | openssl base64 -A | "
                                            "tr '+/' '-_' | tr -d '='");
        EXPECT_GE(verifier.size(), 43u);
        EXPECT_EQ(challenge.size(), 43u);
        const httplib::Params ask{
            {"client_id", "ludo-desktop-dev"}, {"redirect_uri", kRedirect},       {"state", "e2e-state"},
            {"code_challenge", challenge},     {"code_challenge_method", "S256"}, {"response_type", "code"}};
        auto http = provider();
        const auto page = http->Get(httplib::append_query_params("/dev-idp/" + p + "/authorize", ask));
        // The function returns a value, so the fatal ASSERT macros cannot be used in it. Each
        // failed step records a failure and returns an empty answer instead.
        if (!page || page->status != 200) {
            ADD_FAILURE() << "no authorize page";
            return {};
        }
        // The first form is the first one-click person: post its hidden fields with the approve button.
        static const std::regex form(R"re(<form method="post" action="([^"]+)">(.*?)</form>)re");
        // The pattern depends on the attribute order type, name, value; an input written in
        // another order is not collected.
        static const std::regex hidden(R"re(<input type="hidden" name="([^"]+)" value="([^"]*)">)re");
        std::smatch f;
        // The search stops at the leftmost form. Group 1 is the address to post to and group 2 the
        // markup inside. The dot does not match a line break in this regex grammar, so the form
        // has to stand on one line.
        if (!std::regex_search(page->body, f, form)) {
            ADD_FAILURE() << "no form on " << page->body;
            return {};
        }
        // The copy must outlive the loop below, because the regex iterators point into this
        // string.
        const std::string inner = f[2];
        httplib::Params fields;
        // A default-constructed iterator marks the end. Group 1 of each match is the field's name
        // and group 2 its value.
        for (std::sregex_iterator h(inner.begin(), inner.end(), hidden), end; h != end; ++h)
            fields.emplace((*h)[1], (*h)[2]);
        fields.emplace("action", "approve");
        // httplib does not follow redirects unless told to, so the 302 and its Location header
        // stay readable here.
        const auto back = http->Post(f[1].str(), fields);
        if (!back || back->status != 302) {
            ADD_FAILURE() << "the approval did not redirect";
            return {};
        }
        const std::string location = back->get_header_value("Location");
        EXPECT_TRUE(location.starts_with(std::string(kRedirect) + "?")) << location;
        httplib::Params q;
        // Takes everything after the question mark and splits it into parameters. The parser lives
        // in httplib's detail namespace, so an update of the library may change it.
        httplib::detail::parse_query_text(location.substr(location.find('?') + 1), q);
        // The provider has to hand back the state it was given unchanged; that is how an answer is
        // matched to its request. The count guards against reading past the end when it is
        // missing.
        EXPECT_EQ(q.count("state") ? q.find("state")->second : "", "e2e-state");
        // The verifier itself is sent only now. The provider can hash it and compare the result
        // with the challenge from the first request, while the redirect address and client id
        // repeat the values given there.
        const auto token = http->Post("/dev-idp/" + p + "/token",
                                      httplib::Params{{"grant_type", "authorization_code"},
                                                      {"code", q.count("code") ? q.find("code")->second : ""},
                                                      {"redirect_uri", kRedirect},
                                                      {"client_id", "ludo-desktop-dev"},
                                                      {"code_verifier", verifier}});
        if (!token || token->status != 200) {
            ADD_FAILURE() << "token exchange: " << (token ? token->body : "no answer");
            return {};
        }
        ProviderAnswer a;
        a.accessToken = json::value_to<std::string>(json::parse(token->body).at("access_token"));
        const httplib::Headers bearer{{"Authorization", "Bearer " + a.accessToken}};
        // Google's profile names the person's id "sub" and Graph names it "id". Every p other than
        // "google" takes the Graph branch.
        if (p == "google") {
            const auto info = http->Get("/dev-idp/google/userinfo", bearer);
            if (!info || info->status != 200) {
                ADD_FAILURE() << "no user-info";
                return {};
            }
            const json::value who = json::parse(info->body);
            a.id = json::value_to<std::string>(who.at("sub"));
            a.name = json::value_to<std::string>(who.at("name"));
            a.email = json::value_to<std::string>(who.at("email"));
            a.picture = json::value_to<std::string>(who.at("picture"));
        } else {
            const auto me = http->Get("/dev-idp/graph/me?fields=id,name,email", bearer);
            if (!me || me->status != 200) {
                ADD_FAILURE() << "no Graph profile";
                return {};
            }
            const json::value who = json::parse(me->body);
            a.id = json::value_to<std::string>(who.at("id"));
            a.name = json::value_to<std::string>(who.at("name"));
            a.email = json::value_to<std::string>(who.at("email"));
        }
        return a;
    }

    /// From the signed-out lobby: Play Online, the provider's button on the login panel, the waiting
    /// sign-in answered with the provider's real token; returns the game account signed in.
    int signInThroughThePanel(Client& ludo, const std::string& p, const char* socialType) {
        // The checks in this helper are non-fatal, so the caller has to test the returned id; 0
        // means that no account was found.
        EXPECT_TRUE(ludo.click("LobbyCanvas/LobbyView/PlayOnline"));
        EXPECT_TRUE(ludo.waitShown("LobbyCanvas/logInPanel", true, 5));
        ludo.advance(0.5);
        EXPECT_TRUE(ludo.click(std::string(kLogIn) + p + "Button"));
        ludo.advance(0.2);
        // One reply serves both checks below: which sign-ins are still waiting, and what has been
        // asked of the services.
        const json::object listed = ludo.ask({{"cmd", "service"}});
        // The list must hold exactly this provider, so a sign-in left waiting from an earlier
        // round would fail here.
        EXPECT_EQ(listed.at("waiting").at("signIn"), (json::array{json::string(p)}))
            << json::serialize(listed);
        // Entries for other services may stand in the list too; one matching request is enough.
        bool asked = false;
        for (const auto& e : listed.at("asked").as_array())
            asked |=
                e.at("service") == "signIn" && e.at("op") == "signIn" && e.at("provider") == json::value(p);
        EXPECT_TRUE(asked) << json::serialize(listed);

        // The client's sign-in stays open while the test talks to the provider directly; no frames
        // are advanced until the answer is in.
        const ProviderAnswer who = signInAtProvider(p);
        json::object cmd{{"cmd", "service"}, {"service", "signIn"}, {"op", "answer"}, {"provider", p}};
        cmd["result"] = json::object{{"ok", true},
                                     {"id", who.id},
                                     {"displayName", who.name},
                                     {"email", who.email},
                                     {"photoUrl", who.picture},
                                     {"accessToken", who.accessToken}};
        // Receives the raw reply, which is searched for the token below; the parsed object alone
        // would not show all that the driver printed.
        std::string line;
        const json::object answered = ludo.ask(cmd, &line);
        EXPECT_TRUE(isOk(answered)) << line;
        EXPECT_EQ(line.find(who.accessToken), std::string::npos) << "the token reached the driver's output";

        // The name shown is the provider's, so this waits until the sign-in has gone through. On
        // failure the text of the message box is printed as a hint.
        EXPECT_TRUE(ludo.waitText(kName, who.name, 20)) << ludo.text(kMessage);
        EXPECT_TRUE(ludo.shown(kLogOut));
        EXPECT_FALSE(ludo.shown("LobbyCanvas/logInPanel"));
        // Looks the account up in the operator's database by provider type and provider id, so the
        // result does not rest on what the client displays.
        const auto account = server_->db().accountBySocial(socialType, who.id);
        EXPECT_TRUE(account) << "no " << socialType << " account for the provider's id";
        return account ? static_cast<int>(account->id) : 0;
    }

    // A failed ASSERT here leaves only this helper, not the test that called it. The message is
    // closed so that it does not stay open into the next sign-in.
    void logOut(Client& ludo) {
        ASSERT_TRUE(ludo.click(kLogOut));
        ASSERT_TRUE(ludo.waitText(kName, "Guest", 5));
        ludo.closeMessageWhenShown(10); // the operator's logout answer
    }

    // The harness is destroyed before the directory object, as members go in reverse order of
    // declaration.
    TempDir dir_{"ludo-social-e2e"};
    std::unique_ptr<ServerHarness> server_;
    std::filesystem::path settings_;
};

TEST_F(SocialSignInDriverEndToEndTest, GoogleTwiceIsOneAccountAndFacebookSignsInToo) {
    Client ludo(settings_, dir_.path() / "client");
    ASSERT_TRUE(ludo.waitScene("LobbyScene", 30));
    // Signing in needs the operator, so the test waits for the online indicator before it touches
    // the panel.
    ASSERT_TRUE(ludo.waitShown("LobbyCanvas/LobbyView/TopBar/onlineindigator", true, 10));
    ludo.advance(2);
    ASSERT_EQ(ludo.text(kName), "Guest");

    const int first = signInThroughThePanel(ludo, "google", "GOOGLE");
    // Fatal, because two failed sign-ins would both return 0 and pass the comparison of the two
    // ids below.
    ASSERT_GT(first, 0);
    ludo.advance(1);
    logOut(ludo);
    // This round runs the whole flow again with a new verifier, code and token. Only the
    // provider's id for the person stays the same, and that alone must lead to the first account.
    const int second = signInThroughThePanel(ludo, "google", "GOOGLE");
    EXPECT_EQ(second, first) << "the same Google person got a second game account";
    ludo.advance(1);
    logOut(ludo);

    const int facebook = signInThroughThePanel(ludo, "facebook", "FACEBOOK");
    EXPECT_GT(facebook, 0);
    // Accounts are looked up by type and id together, so the Facebook sign-in must get an account
    // of its own and not join the Google one.
    EXPECT_NE(facebook, first);
    ludo.advance(1);
    ludo.quit();
}

} // namespace
} // namespace ludo::app::test
