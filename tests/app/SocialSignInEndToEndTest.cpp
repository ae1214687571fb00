// Google and Facebook sign-in end to end, in process: the client's desktop sign-in runs the real
// authorization-code flow with PKCE against the reference operator's development identity provider
// (HTTPS, its own certificate authority), a stand-in browser clicks through the provider's page and
// lands on the client's loopback listener, and the identity it hands back signs in on the game server
// the way the login panel sends it.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "account/LogInView.hpp"
#include "account/SignInUser.hpp"
#include "engine/core/Engine.hpp"
#include "frontend/desktop/DesktopSignInService.hpp"
#include "server/ServerHarness.hpp"

namespace ludo::app::test {
namespace {

using namespace std::chrono_literals;
using engine::SignInProvider;
using engine::SignInResult;
using frontend::desktop::DesktopSignInService;
using frontend::desktop::DesktopSignInSettings;
using server::testing::ServerHarness;

// "&amp;" is decoded last so that nothing is decoded twice: "&amp;lt;" becomes "&lt;" and stays
// so. Were it first, the later "&lt;" step would turn the result into "<".
std::string unescapeHtml(std::string s) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"&quot;", "\""},
                                   {"&#39;", "'"},
                                   {"&lt;", "<"},
                                   {"&gt;", ">"},
                                   {"&amp;", "&"}}) {
        // The search goes on behind the inserted text, so a replacement is not scanned again:
        // "&amp;amp;" ends as "&amp;", not as "&".
        for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    }
    return s;
}

// What a person in a browser does with the authorize address: loads the provider's page, presses the
// one-click button of the `person`-th form, and follows the provider's redirect to the loopback
// address. Runs on its own thread, as a browser is its own process.
class ClickingBrowser final : public engine::UrlOpener {
public:
    ClickingBrowser(std::uint16_t providerPort, std::string caFile)
        : port_(providerPort), caFile_(std::move(caFile)) {}
    // The visiting thread uses this object's members, and destroying a std::thread that is still
    // joinable ends the program, so the visit is awaited first.
    ~ClickingBrowser() override { join(); }

    // Counts the one-click forms from 0. The visiting thread reads it without the lock, so it must
    // be set before openUrl and left alone until join() returns.
    std::size_t person = 0;

    // Returns at once and leaves the visit to a thread, so the caller can go on to serve the
    // loopback request that the visit ends with. An earlier visit is joined first, because
    // assigning over a joinable thread ends the program. The address is copied, since the view
    // need not outlive the call.
    bool openUrl(std::string_view address) override {
        join();
        thread_ = std::thread([this, url = std::string(address)] { visit(url); });
        return true;
    }

    // Does nothing when no visit was started or it was already joined, so it can be called
    // repeatedly.
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    /// The address the browser was last sent to, and the page it shows there.
    std::string landedOn() {
        std::lock_guard lock(mutex_);
        return landed_;
    }
    std::string shownPage() {
        std::lock_guard lock(mutex_);
        return page_;
    }
    // The first thing that stopped a visit. It is not cleared by a later visit that succeeds, so
    // within one test an old problem stays visible.
    std::string problem() {
        std::lock_guard lock(mutex_);
        return problem_;
    }

private:
    void fail(const std::string& why) {
        std::lock_guard lock(mutex_);
        problem_ = why;
    }

    void visit(const std::string& url) {
        const std::string origin = "https://127.0.0.1:" + std::to_string(port_);
        // The slash after the port matters: with port 8443 an address at port 84430 would
        // otherwise pass as a prefix match. It also ensures that the part cut off below begins
        // with "/", as a request path must.
        if (!url.starts_with(origin + "/")) return fail("not the provider's address: " + url);
        httplib::SSLClient provider("127.0.0.1", port_);
        provider.set_ca_cert_path(caFile_.c_str());
        provider.enable_server_certificate_verification(true);
        provider.set_read_timeout(20);
        const auto page = provider.Get(url.substr(origin.size()));
        if (!page || page->status != 200) return fail("the authorize page did not load");

        static const std::regex form(R"re(<form method="post" action="([^"]+)">(.*?)</form>)re");
        static const std::regex hidden(R"re(<input type="hidden" name="([^"]+)" value="([^"]*)">)re");
        // Only forms with an approve button are kept, so `person` indexes the one-click forms and
        // ignores others on the page. Hidden values are unescaped because a browser posts the
        // decoded text: "a&amp;b" in the page is sent as "a&b".
        std::vector<std::pair<std::string, httplib::Params>> forms;
        for (std::sregex_iterator f(page->body.begin(), page->body.end(), form), end; f != end; ++f) {
            const std::string inner = (*f)[2];
            httplib::Params fields;
            for (std::sregex_iterator h(inner.begin(), inner.end(), hidden); h != end; ++h)
                fields.emplace((*h)[1], unescapeHtml((*h)[2]));
            if (inner.find(R"(name="action" value="approve")") != std::string::npos)
                forms.emplace_back((*f)[1], std::move(fields));
        }
        if (person >= forms.size()) return fail("no such one-click form");
        httplib::Params fields = forms[person].second;
        fields.emplace("action", "approve");
        const auto back = provider.Post(forms[person].first, fields);
        if (!back || back->status != 302) return fail("the approval did not redirect");

        const std::string location = back->get_header_value("Location");
        static const std::regex loopback(R"re(^http://127\.0\.0\.1:([0-9]+)(/.*)$)re");
        std::smatch m;
        if (!std::regex_match(location, m, loopback)) return fail("not a loopback redirect: " + location);
        httplib::Client listener("127.0.0.1", std::stoi(m[1]));
        listener.set_read_timeout(20);
        const auto shown = listener.Get(m[2].str());
        // The lock is taken only after the network calls, so the getters never wait for a slow
        // request. If the listener gave no answer, the address is still recorded and the page is
        // left empty.
        std::lock_guard lock(mutex_);
        landed_ = location;
        page_ = shown ? shown->body : std::string();
    }

    std::uint16_t port_;
    std::string caFile_;
    std::thread thread_;
    std::mutex mutex_;
    std::string landed_, page_, problem_;
};

// `refusal` also holds "no connection" or "no answer" when the exchange broke off early; in each
// of these cases the account id is 0.
struct Registered {
    std::string refusal; ///< the operator's message when it refused
    int accountId = 0;   ///< the signed-in account's id
    std::string fullName;
};

class SocialSignInEndToEndTest : public ::testing::Test {
protected:
    SocialSignInEndToEndTest() : server_(config(), true) {}

    // Static because the constructor calls it to initialise server_, before the fixture's members
    // exist.
    static server::ServerConfig config() {
        auto c = server::testing::fastConfig();
        c.bots = false;
        return c;
    }

    // Each provider gets its client id, authorize address, token address and profile address, in
    // that order. Google's last entry is the complete user-info address, Facebook's is the Graph
    // root with its trailing slash.
    DesktopSignInSettings settings() const {
        const std::string base = "https://127.0.0.1:" + std::to_string(server_.apiPort()) + "/dev-idp/";
        DesktopSignInSettings s;
        s.google = {"ludo-desktop-dev", base + "google/authorize", base + "google/token",
                    base + "google/userinfo"};
        s.facebook = {"ludo-desktop-dev", base + "facebook/authorize", base + "facebook/token",
                      base + "graph/"};
        s.caFile = server_.tls().certFile().string();
        s.timeout = 20s;
        return s;
    }

    /// The whole desktop sign-in with the browser's `person`, carried by the engine's frames alone.
    SignInResult signIn(SignInProvider provider, std::size_t person = 0) {
        browser_.person = person;
        DesktopSignInService service(settings(), &browser_);
        std::optional<SignInResult> result;
        service.signIn(provider, [&](const SignInResult& r) { result = r; });
        const auto end = std::chrono::steady_clock::now() + 20s;
        // The result can only be delivered while frames run, so this loop drives the engine until
        // the callback has stored it or 20 seconds have gone. The short sleep leaves processor
        // time to the browser's thread.
        while (!result && std::chrono::steady_clock::now() < end) {
            engine_.frame(1.0 / 60.0);
            std::this_thread::sleep_for(1ms);
        }
        // The sign-in may end before the browser has read its final page. Joining first makes
        // problem(), landedOn() and shownPage() speak of this visit when the caller looks at them.
        browser_.join();
        EXPECT_EQ(browser_.problem(), "");
        if (!result) {
            ADD_FAILURE() << "the sign-in never ended";
            return {};
        }
        return *result;
    }

    /// "_register" as the login panel sends a social sign-in: Google's user name is the e-mail,
    /// Facebook's the provider's id.
    Registered registerOnGameServer(const SignInResult& r, const char* socialType) {
        account::SignInUser u;
        u.status = r.ok;
        u.id = r.id;
        u.displayName = r.displayName;
        u.email = r.email;
        u.photoUrl = r.photoUrl;
        u.accessToken = r.accessToken;
        // A new connection for each call, so the events examined below belong to this registration
        // and not to an earlier one.
        server::testing::Client c(server_);
        if (!c.waitFor("_connection")) return {"no connection", 0, ""};
        const std::string userName = std::string(socialType) == "GOOGLE" ? u.email : u.id;
        c.pvs.register_("LUDO_LOBBY", userName, server_.config().socialPassword,
                        account::LogInView::socialParams(u, socialType));
        // Either outcome ends the wait. The error is looked at first; once it is ruled out, the
        // profile event must be there, so it is used without a further null check.
        if (!c.until([&] { return c.last("_register_error") || c.last("PROFILE_EVENT"); }))
            return {"no answer", 0, ""};
        if (const auto* e = c.last("_register_error")) return {e->Data().GetUtfString("message"), 0, ""};
        const auto& profile = c.last("PROFILE_EVENT")->Data();
        return {"", profile.GetInt("id"), profile.GetUtfString("fullName")};
    }

    ServerHarness server_;
    engine::Engine engine_;
    // Declared after server_ because its initialiser asks the running server for the port and the
    // certificate file.
    ClickingBrowser browser_{server_.apiPort(), server_.tls().certFile().string()};
};

TEST_F(SocialSignInEndToEndTest, GoogleThroughTheBrowserTwiceIsTheSameGameAccount) {
    int account = 0;
    std::string subject;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const SignInResult r = signIn(SignInProvider::Google);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.email, "asha@dev.ludo.test");
        EXPECT_EQ(r.displayName, "Asha Developer");
        ASSERT_FALSE(r.id.empty());
        ASSERT_FALSE(r.accessToken.empty());
        // The first round records the subject and the second must repeat it; the account id is
        // handled the same way further down. In round 0 both comparisons hold by construction.
        if (round == 0) subject = r.id;
        EXPECT_EQ(r.id, subject) << "the provider's subject changed";
        // The browser landed on the client's listener, which sent the player back to the game.
        EXPECT_TRUE(browser_.landedOn().starts_with("http://127.0.0.1:")) << browser_.landedOn();
        EXPECT_NE(browser_.landedOn().find("code="), std::string::npos);
        EXPECT_NE(browser_.shownPage().find("return to the game"), std::string::npos) << browser_.shownPage();

        const Registered g = registerOnGameServer(r, "GOOGLE");
        ASSERT_EQ(g.refusal, "");
        ASSERT_GT(g.accountId, 0);
        if (round == 0) account = g.accountId;
        EXPECT_EQ(g.accountId, account) << "a second game account for the same person";
        EXPECT_EQ(g.fullName, "Asha Developer");
    }
    // The database must lead from the provider's subject to the same id that the profile event
    // reported.
    const auto stored = server_.db().accountBySocial("GOOGLE", subject);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, account);
}

TEST_F(SocialSignInEndToEndTest, FacebookThroughTheBrowserSignsInWithItsGraphProfile) {
    const SignInResult r = signIn(SignInProvider::Facebook);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.displayName, "Asha Developer");
    EXPECT_EQ(r.email, "asha@dev.ludo.test");
    ASSERT_FALSE(r.id.empty());
    const Registered f = registerOnGameServer(r, "FACEBOOK");
    ASSERT_EQ(f.refusal, "");
    ASSERT_GT(f.accountId, 0);
    const auto stored = server_.db().accountBySocial("FACEBOOK", r.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, f.accountId);
    // The same id must be unknown under the other provider's type, which shows that the account
    // was filed by provider and not by id alone.
    EXPECT_FALSE(server_.db().accountBySocial("GOOGLE", r.id)) << "signed in with the wrong provider";
}

TEST_F(SocialSignInEndToEndTest, AValidTokenOfOnePersonDoesNotSignInAsAnother) {
    const SignInResult ben = signIn(SignInProvider::Google, 1);
    ASSERT_TRUE(ben.ok) << ben.error;
    EXPECT_EQ(ben.email, "ben@dev.ludo.test");
    // Ben first signs in honestly, so the later refusal cannot come from his own id or profile
    // being unacceptable; only the token differs then.
    const Registered bens = registerOnGameServer(ben, "GOOGLE");
    ASSERT_EQ(bens.refusal, "");

    const SignInResult asha = signIn(SignInProvider::Google, 0);
    ASSERT_TRUE(asha.ok) << asha.error;
    // If both sign-ins gave the same person, the mixed identity below would be genuine and the
    // test would prove nothing.
    ASSERT_NE(asha.id, ben.id);
    SignInResult forged = ben; // Ben's id and profile, with Asha's live token
    forged.accessToken = asha.accessToken;
    const Registered refused = registerOnGameServer(forged, "GOOGLE");
    EXPECT_NE(refused.refusal, "");
    EXPECT_EQ(refused.accountId, 0);
    // Asha never registered in this test, so an account under her id could only have come from the
    // forged request carrying her token.
    EXPECT_FALSE(server_.db().accountBySocial("GOOGLE", asha.id)) << "an account was made anyway";
}

} // namespace
} // namespace ludo::app::test
