// Desktop sign-in against a real identity provider on loopback (HTTPS), with a stand-in browser that
// fetches the authorize address on its own thread and follows the redirect to the client's listener.
#include <atomic>
#include <chrono>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "frontend/desktop/DesktopSignInService.hpp"
#include "support/HttpsServer.hpp"

namespace ludo::frontend::desktop::test {
namespace {

using namespace std::chrono_literals;
using engine::SignInProvider;
using engine::SignInResult;
using testsupport::HttpsServer;
using testsupport::RecordedRequest;
using testsupport::Reply;

constexpr const char* kProviderToken = "provider-access-token-81";

// Returns the percent-decoded value of the first query pair called name, or an empty string when
// the address has no query, no such pair or an empty value. For "/a?x=1&state=a%20b" and "state",
// the pair "x=1" is passed over and "state=a%20b" gives "a b".
std::string queryField(const std::string& url, const std::string& name) {
    auto q = url.find('?');
    if (q == std::string::npos) return {};
    std::string query = url.substr(q + 1);
    for (std::size_t at = 0; at <= query.size();) {
        auto amp = query.find('&', at);
        std::string pair = query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        // The '=' belongs to the match: without it a search for code_challenge could stop at
        // code_challenge_method.
        if (pair.starts_with(name + "=")) {
            int len = 0;
            // A length of 0 makes libcurl measure the text itself, which works because pair ends
            // before the next '&'. The result is libcurl's memory, so it is copied and then
            // returned through curl_free().
            char* v = curl_easy_unescape(nullptr, pair.c_str() + name.size() + 1, 0, &len);
            std::string out(v, static_cast<std::size_t>(len));
            curl_free(v);
            return out;
        }
        if (amp == std::string::npos) break;
        at = amp + 1;
    }
    return {};
}

// libcurl's write callback. A body can arrive in several pieces, so each is appended to the string
// given as CURLOPT_WRITEDATA. The full byte count must be returned, as libcurl takes a smaller one
// for a failed write and aborts.
size_t keep(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// What a browser does with the authorize address: loads it, follows the provider's redirect to the
// loopback address and shows the page found there. Runs on its own thread, as a browser is its own
// process.
class TestBrowser final : public engine::UrlOpener {
public:
    explicit TestBrowser(std::string caFile) : caFile_(std::move(caFile)) {}
    // Waits for each page load, since the threads use this object's members and destroying a
    // joinable std::thread ends the process. A load that hangs holds this up until its 20-second
    // limit.
    ~TestBrowser() override {
        for (auto& t : threads_)
            t.join();
    }

    // Returns once the thread is started, without waiting for the page. The thread gets its own
    // copy of the address, because the view need not outlive the call. It takes the mutex after
    // its transfer, so the lock held here does not stall the load.
    bool openUrl(std::string_view address) override {
        std::lock_guard lock(mutex_);
        opened.emplace_back(address);
        threads_.emplace_back([this, url = std::string(address)] {
            CURL* c = curl_easy_init();
            std::string body;
            curl_easy_setopt(c, CURLOPT_URL, url.c_str());
            curl_easy_setopt(c, CURLOPT_CAINFO, caFile_.c_str());
            // Without this the transfer would end at the provider's 302 and the code would not
            // reach the client's listener.
            curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &keep);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
            curl_easy_perform(c);
            // The address after the last redirect. The pointer belongs to the handle, so it is
            // copied before curl_easy_cleanup(), under the same lock as the page so that the two
            // match.
            char* last = nullptr;
            curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &last);
            std::lock_guard lock(mutex_);
            page = body;
            landedOn = last ? last : "";
            curl_easy_cleanup(c);
        });
        return true;
    }

    std::string shownPage() {
        std::lock_guard lock(mutex_);
        return page;
    }
    std::string landed() {
        std::lock_guard lock(mutex_);
        return landedOn;
    }

    std::vector<std::string> opened;

private:
    std::string caFile_;
    std::mutex mutex_;
    std::string page, landedOn;
    std::vector<std::thread> threads_;
};

// A provider with the endpoints of both sign-ins. `redirect` decides what its authorize page does.
struct Provider {
    // Code sends back a good code with the client's own state; WrongState sends the same code with
    // a state the client did not issue; Denied sends an error and no code; Never shows a page
    // without a redirect, so the client's listener hears nothing.
    enum class Redirect { Code, WrongState, Denied, Never };

    HttpsServer server;
    std::atomic<Redirect> redirect{Redirect::Code};
    std::atomic<int> tokenDelayMs{0};

    Provider() {
        server.route("GET", "/authorize", [this](const RecordedRequest& r) {
            std::string back = r.param("redirect_uri");
            switch (redirect.load()) {
            case Redirect::Never:
                return Reply(200, "<p>Sign in as ...</p>", "text/html");
            case Redirect::Denied:
                back += "?error=access_denied&state=" + r.param("state");
                break;
            case Redirect::WrongState:
                back += "?code=the-code&state=someone-elses-state";
                break;
            case Redirect::Code:
                back += "?code=the-code&state=" + r.param("state");
                break;
            }
            Reply reply(302, "", "text/html");
            reply.headers.emplace_back("Location", back);
            return reply;
        });
        // Checks the code and the grant type, but not the PKCE verifier, the client or the
        // redirect address; the Google test verifies those from the recorded request. The delay
        // stretches the exchange so that a test can tell whether polling waits for it.
        server.route("POST", "/token", [this](const RecordedRequest& r) {
            std::this_thread::sleep_for(std::chrono::milliseconds(tokenDelayMs.load()));
            if (r.param("code") != "the-code" || r.param("grant_type") != "authorization_code")
                return Reply(400, R"({"error":"invalid_grant"})");
            return Reply(200, std::string(R"({"access_token":")") + kProviderToken +
                                  R"(","token_type":"Bearer"})");
        });
        // Both profile routes answer 401 without the right token. Their shapes differ: this one
        // has sub and a ready name, /graph/me has id and two name parts, and the client must bring
        // both to the same result fields.
        server.route("GET", "/userinfo", [](const RecordedRequest& r) {
            if (r.header("authorization") != std::string("Bearer ") + kProviderToken) return Reply(401, "{}");
            return Reply(200,
                         R"({"sub":"g-4242","name":"Asha Rao","given_name":"Asha","family_name":"Rao",)"
                         R"("email":"asha@example.test","picture":"https://img.example.test/asha.png"})");
        });
        server.route("GET", "/graph/me", [](const RecordedRequest& r) {
            if (r.header("authorization") != std::string("Bearer ") + kProviderToken) return Reply(401, "{}");
            return Reply(
                200, R"({"id":"fb-77","first_name":"Ravi","last_name":"Kumar","email":"ravi@example.test"})");
        });
    }

    // The default time-out of 20 s is longer than the 15 s of pollUntil(), so a sign-in that hangs
    // shows up as a missing outcome before the service gives up on it.
    DesktopSignInSettings settings(std::chrono::milliseconds timeout = 20s) const {
        const std::string base = server.baseUrl();
        DesktopSignInSettings s;
        s.google = {"google-client", base + "authorize", base + "token", base + "userinfo"};
        // This authorize address already has a query, so the client's fields must join it with
        // '&'. The last address is a prefix, to which the client adds the me request and the
        // picture path.
        s.facebook = {"facebook-app", base + "authorize?display=popup", base + "token", base + "graph/"};
        s.caFile = server.certificatePath();
        s.timeout = timeout;
        return s;
    }
};

// Records what the service reports. The callback holds a pointer to this object, which must
// therefore stay in place until the sign-in has ended. The count reveals a callback that runs
// twice.
struct Outcome {
    std::optional<SignInResult> result;
    int calls = 0;
    engine::SignInService::Callback callback() {
        return [this](const SignInResult& r) {
            result = r;
            ++calls;
        };
    }
};

// Polls as the frame would until the outcome arrives; returns the longest single poll.
std::chrono::steady_clock::duration pollUntil(DesktopSignInService& service, const Outcome& outcome,
                                              std::chrono::seconds limit = 15s) {
    std::chrono::steady_clock::duration longest{};
    const auto end = std::chrono::steady_clock::now() + limit;
    // Reaching the limit is not reported here, so the caller has to assert that outcome.result is
    // set.
    while (!outcome.result && std::chrono::steady_clock::now() < end) {
        const auto t0 = std::chrono::steady_clock::now();
        service.poll();
        longest = std::max(longest, std::chrono::steady_clock::now() - t0);
        std::this_thread::sleep_for(1ms);
    }
    return longest;
}

class DesktopSignInTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(provider.server.ok()) << provider.server.error(); }
    // Declared before the browser, which needs its certificate path. Destruction runs the other
    // way round, so the browser joins its threads while the server still exists to answer them.
    Provider provider;
    TestBrowser browser{provider.server.certificatePath()};
};

TEST_F(DesktopSignInTest, GoogleSignsInWithPkceThroughTheLoopbackRedirectWithoutBlockingTheFrame) {
    provider.tokenDelayMs = 600; // the exchange takes a while; the frame must not wait for it
    DesktopSignInService service(provider.settings(), &browser);
    Outcome outcome;
    service.signIn(SignInProvider::Google, outcome.callback());
    ASSERT_TRUE(service.busy());
    const int port = service.redirectPort();
    ASSERT_GT(port, 0);

    const auto longest = pollUntil(service, outcome);
    ASSERT_TRUE(outcome.result);
    const SignInResult& r = *outcome.result;
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.id, "g-4242");
    EXPECT_EQ(r.displayName, "Asha Rao");
    EXPECT_EQ(r.email, "asha@example.test");
    EXPECT_EQ(r.photoUrl, "https://img.example.test/asha.png");
    EXPECT_EQ(r.accessToken, kProviderToken);
    // The provider's answer has sub and no status, so these two checks show that raw is JSON the
    // service composed, not the answer passed through.
    EXPECT_NE(r.raw.find(R"("id":"g-4242")"), std::string::npos) << r.raw;
    EXPECT_NE(r.raw.find(R"("status":true)"), std::string::npos) << r.raw;
    // The limit is half the exchange's delay: a poll that waited for it would take about 600 ms,
    // while 300 ms leaves room for a slow machine.
    EXPECT_LT(longest, 300ms) << "a poll waited for the token exchange";
    EXPECT_FALSE(service.busy());
    EXPECT_EQ(outcome.calls, 1);

    // The authorize address: the public client, S256, the loopback redirect with the listener's port.
    ASSERT_EQ(browser.opened.size(), 1u);
    const std::string& url = browser.opened[0];
    const std::string redirectUri = "http://127.0.0.1:" + std::to_string(port) + "/callback";
    EXPECT_EQ(queryField(url, "response_type"), "code");
    EXPECT_EQ(queryField(url, "client_id"), "google-client");
    EXPECT_EQ(queryField(url, "redirect_uri"), redirectUri);
    EXPECT_EQ(queryField(url, "code_challenge_method"), "S256");
    EXPECT_EQ(queryField(url, "scope"), "openid email profile");
    EXPECT_GE(queryField(url, "state").size(), 16u);

    // The verifier sent to the token endpoint hashes to the challenge, as the openssl tool computes it.
    const RecordedRequest token = provider.server.lastRequest("/token");
    const std::string verifier = token.param("code_verifier");
    // 43 characters is the shortest verifier PKCE permits, and what 32 bytes give in unpadded
    // base64url: 256 bits at 6 per character, rounded up.
    ASSERT_GE(verifier.size(), 43u);
    EXPECT_EQ(
        verifier.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"),
        std::string::npos);
    // Works out the challenge with outside tools, so an error in codeChallenge() cannot confirm
    // itself. printf %s adds no newline, which would change the hash. The binary digest becomes
    // base64, then its '+' and '/' become '-' and '_', and padding and line ends are dropped.
    const std::string expected =
        testsupport::runCommand("printf %s " + testsupport::shellQuote(verifier) +
                                " | openssl dgst -sha256 -binary | base64 | tr '+/' '-_' | tr -d '=\\n'");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(queryField(url, "code_challenge"), expected);
    EXPECT_EQ(DesktopSignInService::codeChallenge(verifier), expected);
    EXPECT_EQ(token.param("redirect_uri"), redirectUri);
    EXPECT_EQ(token.param("client_id"), "google-client");

    // The browser landed on the listener and shows the page that sends the player back.
    for (int i = 0; i < 2000 && browser.shownPage().empty(); ++i)
        std::this_thread::sleep_for(1ms);
    // The page and this address are stored together, so once the wait has seen a page the address
    // is final. A prefix is compared because the code and the state follow it.
    EXPECT_TRUE(browser.landed().starts_with(redirectUri)) << browser.landed();
    EXPECT_NE(browser.shownPage().find("return to the game"), std::string::npos) << browser.shownPage();
}

TEST_F(DesktopSignInTest, FacebookReadsItsProfileWithTheGraphMeRequest) {
    DesktopSignInService service(provider.settings(), &browser);
    Outcome outcome;
    service.signIn(SignInProvider::Facebook, outcome.callback());
    pollUntil(service, outcome);
    ASSERT_TRUE(outcome.result);
    const SignInResult& r = *outcome.result;
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.id, "fb-77");
    // The profile has no full name, so the service has to join first_name and last_name; the
    // picture address below is likewise built from the id.
    EXPECT_EQ(r.displayName, "Ravi Kumar");
    EXPECT_EQ(r.email, "ravi@example.test");
    EXPECT_EQ(r.photoUrl,
              provider.server.baseUrl() + "graph/fb-77/picture?type=large&return_ssl_resources=1");
    EXPECT_EQ(r.accessToken, kProviderToken);

    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(queryField(browser.opened[0], "display"), "popup"); // the configured address kept its query
    EXPECT_EQ(queryField(browser.opened[0], "client_id"), "facebook-app");
    EXPECT_EQ(queryField(browser.opened[0], "scope"), "public_profile,email");
    const RecordedRequest me = provider.server.lastRequest("/graph/me");
    EXPECT_EQ(me.method, "GET");
    EXPECT_EQ(me.target, "/graph/me?fields=id,first_name,last_name,email");
    // Only the provider's own token travels, in the header, never in the address.
    EXPECT_EQ(me.header("authorization"), std::string("Bearer ") + kProviderToken);
    EXPECT_EQ(me.target.find(kProviderToken), std::string::npos);
}

TEST_F(DesktopSignInTest, AForeignStateACancelATimeOutAndMissingKeysEndTheSignInWithoutAToken) {
    struct Case {
        const char* name;
        Provider::Redirect redirect;
        bool configured;
        bool cancelled;
        const char* error; // part of the message when not cancelled
    };
    const Case cases[] = {
        {"foreign state", Provider::Redirect::WrongState, true, false, "did not match"},
        {"player cancels", Provider::Redirect::Denied, true, true, ""},
        {"never answered", Provider::Redirect::Never, true, false, "timed out"},
        {"no keys in the settings", Provider::Redirect::Code, false, false, "not available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        provider.redirect = c.redirect;
        // The time-out is short because one case has to sit through it. The other three must end
        // sooner, which tells a real answer from a sign-in that merely ran out of time.
        auto settings = provider.settings(600ms);
        if (!c.configured) settings.google = {};
        DesktopSignInService service(settings, &browser);
        Outcome outcome;
        const auto started = std::chrono::steady_clock::now();
        service.signIn(SignInProvider::Google, outcome.callback());
        pollUntil(service, outcome);
        ASSERT_TRUE(outcome.result);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.result->ok);
        EXPECT_EQ(outcome.result->cancelled, c.cancelled);
        // For the cancelled case the expected part is empty, and find() of an empty string gives
        // 0, so that case accepts whatever message comes.
        EXPECT_NE(outcome.result->error.find(c.error), std::string::npos) << outcome.result->error;
        EXPECT_EQ(outcome.result->accessToken, "");
        EXPECT_FALSE(service.busy());
        const auto took = std::chrono::steady_clock::now() - started;
        if (c.redirect == Provider::Redirect::Never) {
            EXPECT_GE(took, 600ms);
        } else {
            EXPECT_LT(took, 600ms) << "ended by the time-out instead";
        }
        // A path that was not requested gives a record with an empty method. The cases share one
        // provider, so an exchange in an earlier case would show here too.
        EXPECT_TRUE(provider.server.lastRequest("/token").method.empty()) << "the code was exchanged";
    }
}

TEST_F(DesktopSignInTest, OneSignInAtATimeAndASignOutEndsThePendingOne) {
    provider.redirect = Provider::Redirect::Never;
    DesktopSignInService service(provider.settings(), &browser);
    Outcome first, second;
    service.signIn(SignInProvider::Google, first.callback());
    service.signIn(SignInProvider::Facebook, second.callback());
    // The refusal is held back until the next poll(), so a caller does not get its callback while
    // it is still inside signIn().
    EXPECT_FALSE(second.result) << "answered inside signIn()";
    service.poll();
    ASSERT_TRUE(second.result);
    EXPECT_FALSE(second.result->ok);
    EXPECT_NE(second.result->error.find("under way"), std::string::npos);
    EXPECT_FALSE(first.result);
    EXPECT_TRUE(service.busy());
    EXPECT_EQ(browser.opened.size(), 1u);

    // A sign-out ends the pending sign-in when the provider is the same. The first call therefore
    // changes nothing, and the second ends it as cancelled, with one callback.
    service.signOut(SignInProvider::Facebook); // not the pending one
    service.poll();
    EXPECT_FALSE(first.result);
    service.signOut(SignInProvider::Google);
    service.poll();
    ASSERT_TRUE(first.result);
    EXPECT_TRUE(first.result->cancelled);
    EXPECT_EQ(first.calls, 1);
}

// Nothing here calls service.poll(), and the service is not handed the engine: running frames
// alone has to move the sign-in on. The check at the end needs further frames, which give the
// object doing this work time to go away.
TEST_F(DesktopSignInTest, TheEngineFramesAloneCarryTheSignInToItsEnd) {
    engine::Engine engine;
    DesktopSignInService service(provider.settings(), &browser);
    Outcome outcome;
    service.signIn(SignInProvider::Facebook, outcome.callback());
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (!outcome.result && std::chrono::steady_clock::now() < end) {
        engine.frame(1.0 / 60.0);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(outcome.result);
    EXPECT_TRUE(outcome.result->ok) << outcome.result->error;
    engine.runFrames(2);
    EXPECT_EQ(engine.find("DesktopSignIn"), nullptr) << "the pump outlived the sign-in";
}

} // namespace
} // namespace ludo::frontend::desktop::test
