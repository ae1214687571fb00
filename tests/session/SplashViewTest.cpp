// The start-up screen on a headless engine: its animation in virtual time, the server settings and the
// install report against a real HTTPS server, and the game-server connection they lead to.
#include "session/SplashView.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "frontend/headless/HeadlessDeviceInfo.hpp"
#include "session/GameUtil.hpp"
#include "session/HubFixture.hpp"

namespace {

using ludo::engine::Prefs;
using ludo::session::ServerManager;
using ludo::session::SplashView;
using ludo::testsupport::HubFixture;
using ludo::testsupport::kStep;
using ludo::testsupport::RecordedRequest;
using ludo::testsupport::Reply;
using ludo::testsupport::ScriptedPeer;
using ludo::testsupport::ServerEntry;
using ludo::testsupport::settingsAnswer;
using LudoGame::Constants;

// The helpers dereference SplashView::instance without a check, so call bar() and logo() only
// while the start-up scene is live. Once the lobby has replaced it, the instance is null.
class SplashViewTest : public HubFixture {
protected:
    ludo::engine::Slider& bar() { return *SplashView::instance->gameTarnelAnimSlider; }
    ludo::engine::Image& logo() { return *SplashView::instance->LogoBgEffect; }
    std::string scene() { return engine_->scenes().activeSceneName(); }
    /// The form fields of a URL-encoded body, in the order they were sent (values still encoded).
    static std::vector<std::pair<std::string, std::string>> formFields(const std::string& body) {
        // For "a=1&b" the first pass ends at index 3 and gives ("a", "1"). The second finds no
        // further '&', is clamped to the size 5 and gives ("b", ""), and at becomes 6, which ends
        // the loop. The <= keeps an empty last field after a trailing '&', while an empty body
        // gives no fields at all.
        std::vector<std::pair<std::string, std::string>> out;
        std::size_t at = 0;
        while (at <= body.size() && !body.empty()) {
            const std::size_t end = std::min(body.find('&', at), body.size());
            const std::string field = body.substr(at, end - at);
            const std::size_t eq = field.find('=');
            out.emplace_back(field.substr(0, eq), eq == std::string::npos ? "" : field.substr(eq + 1));
            at = end + 1;
        }
        return out;
    }
};

// --- animation and scene timer ----------------------------------------------------------------------

TEST_F(SplashViewTest, ProgressBarFillsOverOneAndAHalfSecondsAndLogoTurnsFiftyDegreesPerSecond) {
    startProgram();
    ASSERT_NE(SplashView::instance, nullptr);
    ASSERT_NE(bar().fillImage(), nullptr);
    const float logoStart = logo().transform().localRotation;

    runUntilTime(0.75 + kStep); // the screen's first frame is one frame after the scene went live
    // Half of the one and a half seconds has passed, so the value should be 0.75 / 1.5 = 0.5. The
    // tolerance absorbs the frame on which the reading happens to fall.
    EXPECT_NEAR(bar().value(), 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(bar().fillImage()->fillAmount(), bar().value()) << "the fill shows the value";
    runUntilTime(1.5);
    // The animation starts a frame after the clock, so at 1.5 seconds the bar must still be short
    // of full. Two frames later it has to be exactly 1.
    EXPECT_LT(bar().value(), 1.0f);
    // The expected turn is 1.5 * 50 = 75 degrees from the starting angle. One frame of turning is
    // allowed as error, plus a little for float rounding.
    EXPECT_NEAR(logo().transform().localRotation - logoStart, 1.5f * 50.0f, 50.0f * kStep + 1e-3f);
    runUntilTime(1.5 + 2 * kStep);
    EXPECT_FLOAT_EQ(bar().value(), 1.0f);
    EXPECT_FLOAT_EQ(bar().fillImage()->fillAmount(), 1.0f);
}

TEST_F(SplashViewTest, AtTheWindowsDecorativeRateRaysAndBarStepTogetherAndKeepTheirPace) {
    engine_->time().decorativeStep = 1.0 / 12; // the window's rate: a step every fifth frame
    startProgram();
    ASSERT_NE(SplashView::instance, nullptr);
    // These hold the previous frame's readings. Exact comparison of floats is right here, because
    // a frame that skips the animation leaves both values untouched.
    float angle = logo().transform().localRotation, value = bar().value();
    int steps = 0;
    // The loop must stop before 1.5 seconds: a full bar no longer changes, so the check that it
    // moves on a decorative frame would then fail.
    while (engine_->time().realtime < 1.4) {
        frame();
        const float a = logo().transform().localRotation, v = bar().value();
        const bool decorative = engine_->time().decorativeFrame;
        EXPECT_EQ(a != angle, decorative) << "the rays turn on decorative frames only";
        EXPECT_EQ(v != value, decorative) << "the bar fills on decorative frames only";
        steps += decorative ? 1 : 0;
        angle = a;
        value = v;
    }
    // 1.4 seconds at twelve steps a second is 16.8, so 16, 17 or 18 steps pass.
    EXPECT_NEAR(steps, 1.4 * 12, 1.5);
    // Still fifty degrees a second and a bar full after one and a half seconds, a step late at most.
    EXPECT_NEAR(angle, 50.0f * static_cast<float>(engine_->time().realtime - kStep), 50.0f / 12 + 1e-3f);
    // One kStep is taken off because the screen starts a frame after the clock. The tolerance is
    // what a single step adds to the bar, 1 / 12 / 1.5, or about 0.056.
    EXPECT_NEAR(value, (engine_->time().realtime - kStep) / 1.5, 1.0 / 12 / 1.5 + 1e-3);
    // The last step may come up to a twelfth of a second after the bar is due to be full, so the
    // wait covers that step and two frames more.
    runUntilTime(1.5 + 1.0 / 12 + 2 * kStep);
    EXPECT_FLOAT_EQ(bar().value(), 1.0f);
}

TEST_F(SplashViewTest, StartStoresOnlinePlayerZeroAndAsksForTheGameSettingsOnce) {
    // Both settings are seeded with the opposite of what is expected, so the checks pass only if
    // the start itself writes them.
    Prefs::instance().setInt(Constants::PKeys::ONLINE_PLAYER, 1);
    Prefs::instance().setString(Constants::PKeys::CallToAppSettingApi, "false");
    startProgram();
    frame();
    // The default of -1 tells a stored zero from a missing entry.
    EXPECT_EQ(Prefs::instance().getInt(Constants::PKeys::ONLINE_PLAYER, -1), 0);
    EXPECT_EQ(Prefs::instance().getString(Constants::PKeys::CallToAppSettingApi), "true");
}

// --- server settings --------------------------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    std::vector<const char*> names; // entry names; entry i is served by peer i
    // Index of the peer that must be connected to. A value beyond the list, such as 99, means that
    // no entry may be chosen.
    std::size_t chosen;
};

TEST_F(SplashViewTest, TheFirstServerNamedLudoIsUsed) {
    const std::vector<ChoiceCase> cases{
        {"not first in the list", {"Soccer", "Carrom", "Ludo"}, 2},
        {"two named Ludo", {"Ludo", "Ludo"}, 0},
        {"letter case matters", {"ludo", "LUDO", "Ludo "}, 99},
    };
    // The cases share one test body, so the fixture is torn down and set up again after each one.
    // The last SetUp() leaves a live fixture for the framework's own TearDown().
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<ScriptedPeer>> peers;
        std::vector<ServerEntry> entries;
        for (const char* name : c.names) {
            ScriptedPeer::Options o;
            o.greet = true;
            // A peer of its own behind each entry, on its own port, lets the accepted connections
            // show which entry was picked, even when two entries have the same name.
            peers.push_back(std::make_unique<ScriptedPeer>(o));
            entries.push_back({name, peers.back()->port()});
        }
        answerSettings(settingsAnswer(entries));
        startProgram();
        // Waiting for the request alone is not enough, as the checks below also need its answer to
        // have been dealt with.
        ASSERT_TRUE(runUntil([&] { return !requestsTo("/api/v1/appsetting").empty() && hubIdle(); }));
        if (c.chosen < peers.size()) {
            ASSERT_TRUE(runUntil([&] { return peers[c.chosen]->connectionsAccepted() > 0; }));
            ASSERT_TRUE(LudoGame::Application::server);
            EXPECT_EQ(LudoGame::Application::server->tcp, peers[c.chosen]->port());
            EXPECT_EQ(hub().host, "127.0.0.1");
            EXPECT_EQ(hub().PORT, peers[c.chosen]->port());
            EXPECT_EQ(hub().tcpPort, peers[c.chosen]->port());
            // An entry gives a single port and the other two follow from it: with 40000 for TCP,
            // the expected values are 40001 for wsPort and 40002 for wssPort.
            EXPECT_EQ(hub().wsPort, peers[c.chosen]->port() + 1);
            EXPECT_EQ(hub().wssPort, peers[c.chosen]->port() + 2);
        } else {
            EXPECT_EQ(hub().pvs, nullptr);
            EXPECT_FALSE(LudoGame::Application::server);
        }
        // A wrong connection could still be on its way, so some frames pass before the counts are
        // expected to be zero.
        runFrames(20);
        for (std::size_t i = 0; i < peers.size(); ++i)
            if (i != c.chosen) {
                EXPECT_EQ(peers[i]->connectionsAccepted(), 0) << "peer " << i;
            }
        TearDown();
        SetUp();
    }
}

struct UnusableCase {
    const char* name;
    int status;
    std::string body;
    const char* contentType;
};

TEST_F(SplashViewTest, UnusableSettingsMeanNoConnectionWhileTheLobbyStillOpensOnTime) {
    // This peer outlives the cases and its count is never reset, so a connection made in one case
    // also fails the cases after it.
    ScriptedPeer peer(ScriptedPeer::Options{});
    // A complete, usable answer naming a listening peer. The HTML page and the server error both
    // carry it whole, so code that ignored the status or dug the JSON out of the page would
    // connect and be noticed.
    const std::string good = settingsAnswer({{"Ludo", peer.port()}});
    const std::vector<UnusableCase> cases{
        {"an HTML error page", 200, "<!DOCTYPE html><html><body>" + good + "</body></html>", "text/html"},
        {"malformed JSON", 200, good.substr(0, good.size() / 2), "application/json"},
        {"not the settings record", 200, R"({"status":true,"data":{"servers":"Ludo"}})", "application/json"},
        {"a server error", 500, good, "application/json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerSettings(c.body, c.status, c.contentType);
        // The hold has to be in place before startProgram(), or the answer could arrive while the
        // start-up screen is still showing.
        holdSettings(); // the answer comes only after the lobby has opened
        startProgram();
        // The lobby is due at 1.7 seconds whatever the settings do. The scene is checked one frame
        // before that and two frames after, which pins the change to a narrow window.
        runUntilTime(1.7 - kStep);
        EXPECT_EQ(scene(), "SplashScreen");
        runUntilTime(1.7 + 2 * kStep);
        EXPECT_EQ(scene(), "LobbyScene");
        // From here the unusable answer can arrive. The checks below must wait for it, since
        // before that there would be no connection in any case.
        releaseSettings();
        ASSERT_TRUE(runUntil([&] { return !requestsTo("/api/v1/appsetting").empty() && hubIdle(); }));
        runFrames(20);
        EXPECT_EQ(hub().pvs, nullptr);
        EXPECT_FALSE(LudoGame::Application::server);
        EXPECT_EQ(peer.connectionsAccepted(), 0);
        TearDown();
        SetUp();
    }
}

TEST_F(SplashViewTest, SettingsArrivingAfterTheLobbyOpenedStillConnect) {
    ScriptedPeer::Options o;
    o.greet = true;
    ScriptedPeer peer(o);
    answerSettings(settingsAnswer({{"Ludo", peer.port()}}));
    holdSettings();
    startProgram();
    runUntilTime(1.7 + 2 * kStep);
    ASSERT_EQ(scene(), "LobbyScene");
    EXPECT_EQ(SplashView::instance, nullptr) << "the start-up screen is gone with its scene";
    releaseSettings();
    // The connection is made after the screen has gone, so the code that handles the answer cannot
    // depend on SplashView::instance.
    ASSERT_TRUE(runUntil([&] { return peer.connectionsAccepted() > 0; }));
    ASSERT_NE(hub().pvs, nullptr);
}

TEST_F(SplashViewTest, SettingsRequestCarriesTheRequestHash) {
    startProgram();
    ASSERT_TRUE(runUntil([&] { return !requestsTo("/api/v1/appsetting").empty(); }));
    const RecordedRequest r = requestsTo("/api/v1/appsetting").front();
    EXPECT_EQ(r.method, "GET");
    // No query: the hash covers the key alone.
    EXPECT_EQ(r.header("Token-Hash"), hub().getHeaderKey({}));
    // Both headers carry the same hash, so a change to one has to be made to the other.
    EXPECT_EQ(r.header("Authorization"), r.header("Token-Hash"));
}

// --- install report ---------------------------------------------------------------------------------

TEST_F(SplashViewTest, InstallReportSendsItsFieldsInOrder) {
    // Clock readings taken before the start and after the report bracket the time stamp that the
    // report must carry.
    const std::int64_t before = ludo::session::GameUtil::milliSecond();
    startProgram();
    // The idle hub matters for the last check: oldUser is stored when the reply arrives, not when
    // the request is sent.
    ASSERT_TRUE(runUntil([&] { return !requestsTo("/api/v1/installreferrer").empty() && hubIdle(); }));
    const std::int64_t after = ludo::session::GameUtil::milliSecond();
    const RecordedRequest r = requestsTo("/api/v1/installreferrer").front();
    EXPECT_EQ(r.method, "POST");

    // The order is read from the raw body, because params is looked up by name and does not show
    // how the fields were sent.
    const auto fields = formFields(r.body);
    std::vector<std::string> keys;
    for (const auto& f : fields)
        keys.push_back(f.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"appName", "versionCode", "versionName", "androidVersion",
                                              "phoneModel", "deviceId", "referrerUrl", "referrerClickTime",
                                              "appInstallTime", "instantExperienceLaunched"}));
    EXPECT_EQ(r.param("appName"), "Ludo");
    EXPECT_EQ(r.param("versionCode"), "120");
    EXPECT_EQ(r.param("versionName"), "1.2");
    EXPECT_EQ(r.param("androidVersion"), "Android OS 14 / API-34");
    EXPECT_EQ(r.param("phoneModel"), "Pixel 7a");
    EXPECT_EQ(r.param("deviceId"), "dev-6f1c2a");
    EXPECT_EQ(r.param("referrerUrl"), "");
    const std::string click = r.param("referrerClickTime");
    // An empty string would make std::stoll throw, so the test stops here instead.
    ASSERT_FALSE(click.empty());
    const std::int64_t ms = std::stoll(click);
    EXPECT_GE(ms, before);
    EXPECT_LE(ms, after);
    // The stamp is in milliseconds but falls on a whole second: 1700000001000 passes and
    // 1700000001250 does not.
    EXPECT_EQ(ms % 1000, 0);
    // One stamp serves both fields, so the texts must match exactly.
    EXPECT_EQ(r.param("appInstallTime"), click);
    EXPECT_EQ(r.param("instantExperienceLaunched"), "false");

    // The hash covers exactly these fields.
    ludo::session::ApiClient::FormFields sent;
    // The hash is recomputed from the fields as the server decoded them, so an extra, missing or
    // altered field gives a different value.
    for (const auto& [k, v] : r.params)
        sent[k] = v;
    EXPECT_EQ(r.header("Token-Hash"), hub().getHeaderKey(sent));
    EXPECT_EQ(Prefs::instance().getString(Constants::PKeys::oldUser), "true");
}

struct StartCase {
    const char* name;
    Reply reply;
    bool reported;    // the report goes out at this start
    // An empty string means the setting has not been stored, so the next start must report again.
    const char* then; // "oldUser" afterwards
};

TEST_F(SplashViewTest, InstallReportIsSentAtEveryStartUntilOneReplyArrives) {
    // One run of the program after another; stored settings survive between them.
    const std::vector<StartCase> starts{
        {"first start, server error", Reply(500, "oops"), true, ""},
        {"second start, not found", Reply(404, "missing"), true, ""},
        {"third start, answered", Reply(200, "{}"), true, "true"},
        {"fourth start", Reply(200, "{}"), false, "true"},
        {"fifth start", Reply(200, "{}"), false, "true"},
    };
    // The rows depend on each other and must stay in this order. The engine is made anew for each
    // start but the fixture is not reset, which is what lets oldUser carry over.
    for (const auto& s : starts) {
        SCOPED_TRACE(s.name);
        answerInstallReport(s.reply);
        // The fourth and fifth starts expect no report although earlier ones were sent, so
        // requests from previous rows must not count.
        markRequests();
        makeEngine();
        startProgram();
        // The wait is on the settings request because it goes out at each of these starts, whereas
        // the install report is absent from the last two.
        ASSERT_TRUE(runUntil([&] { return !requestsTo("/api/v1/appsetting").empty() && hubIdle(); }));
        runFrames(3);
        EXPECT_EQ(requestsTo("/api/v1/installreferrer").empty(), !s.reported);
        EXPECT_EQ(Prefs::instance().getString(Constants::PKeys::oldUser), s.then);
    }
}

struct VersionCase {
    const char* version;
    const char* code;
};

// versionCode() is called without an instance, so this test needs neither the engine nor the
// fixture.
TEST(SplashViewVersionCode, IsTheVersionTimesOneHundred) {
    // The product must be printed without rounding noise: in double arithmetic 0.07 * 100 is
    // slightly above 7, yet "7" is expected. A real fraction stays, as in "123.4". Text that is
    // not a number throughout gives "0", so "1.2beta" is not read as 1.2.
    const std::vector<VersionCase> cases{
        {"1.2", "120"},     {"1.0", "100"}, {"2", "200"}, {"1.25", "125"},  {"0.07", "7"},
        {"1.234", "123.4"}, {"abc", "0"},   {"", "0"},    {"1.2beta", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplashView::versionCode(c.version), c.code) << '"' << c.version << '"';
}

} // namespace
