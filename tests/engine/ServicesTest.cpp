/*
 * Exercises the desktop and headless implementations of the platform services, and the
 * process-wide set that holds them, through real files, child processes and log lines. The desktop
 * tests work in the fixture's temporary folder and read back what a service left there, while the
 * headless ones look at the public lists in which those services note their calls. Many tests also
 * count log lines, so a refusal must log exactly once and a success must stay quiet. Tests that
 * start a child process wait for it before they look at its files.
 */
#include "engine/services/Services.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "frontend/desktop/DesktopDeviceInfo.hpp"
#include "frontend/desktop/DesktopServices.hpp"
#include "frontend/desktop/DesktopUrlOpener.hpp"
#include "frontend/desktop/DesktopVibrationService.hpp"
#include "frontend/desktop/JsonLinesAnalytics.hpp"
#include "frontend/headless/HeadlessAnalyticsService.hpp"
#include "frontend/headless/HeadlessAudioService.hpp"
#include "frontend/headless/HeadlessScreenshotService.hpp"
#include "frontend/headless/HeadlessSignInService.hpp"
#include "frontend/headless/HeadlessUrlOpener.hpp"
#include "frontend/headless/HeadlessVibrationService.hpp"
#include "frontend/headless/HeadlessWebViewService.hpp"
#include "support/FolderAndLogTest.hpp"

namespace ludo::engine {
namespace {

namespace fs = std::filesystem;
// The set is the engine's; what fills it comes from the frontends.
using frontend::DesktopDeviceInfo;
using frontend::DesktopUrlOpener;
using frontend::DesktopVibrationService;
using frontend::HeadlessAnalyticsService;
using frontend::HeadlessAudioService;
using frontend::HeadlessScreenshotService;
using frontend::HeadlessSignInService;
using frontend::HeadlessUrlOpener;
using frontend::HeadlessVibrationService;
using frontend::HeadlessWebViewService;
using frontend::JsonLinesAnalytics;

// Gives each test its own folder in dir_ and the captured log through lines() and clearLines().
// The name passed to the base labels this suite.
class ServicesTest : public testsupport::FolderAndLogTest {
protected:
    ServicesTest() : FolderAndLogTest("ludo-services") {}
    // A stand-in for xdg-open that writes down how it was called.
    fs::path recordingOpener() {
        const auto script = dir_ / "opener.sh";
        // The stream is a temporary, so the script is written and closed at the end of this
        // statement. Linux refuses to execute a file that is still open for writing. The script
        // prints with '%s' and no newline, which lets the tests compare the files byte for byte,
        // and its last line makes noise on standard output on purpose.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$#\" > " << quoted(dir_ / "argc")
                              << "\nprintf '%s' \"$1\" > " << quoted(dir_ / "arg1")
                              << "\necho chatter-on-stdout\n";
        // A newly written file has no execute permission, and without it the opener could not
        // start the script.
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }
};

// The address is full of characters a shell would act on: a command substitution that would create
// the file pwned, backticks, a pipe, a redirection and both kinds of quotes. It uses ${IFS} where
// a command needs a space, since addresses with real spaces are refused. Arriving as one unchanged
// argument proves that no shell read it.
TEST_F(ServicesTest, DesktopOpenerPassesTheAddressAsOneArgumentWithoutAShell) {
    DesktopUrlOpener opener(recordingOpener().string());
    const std::string address =
        "https://example.com/a?b=1&c=$(touch${IFS}" + (dir_ / "pwned").string() + ");d=`id`|e>f'g\"h";
    ::testing::internal::CaptureStdout();
    const bool opened = opener.openUrl(address);
    // The child runs on its own after openUrl() returns. Waiting here means its files are complete
    // and its chatter, if it leaked, falls within the capture.
    opener.waitForChildren();
    // Standard output may be the automation driver's channel; the child must not write there.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // This assertion leaves the test when it fails, so it comes after the capture has ended.
    // Otherwise standard output would stay redirected for the tests that follow.
    ASSERT_TRUE(opened);
    EXPECT_EQ(readAll(dir_ / "argc"), "1");
    EXPECT_EQ(readAll(dir_ / "arg1"), address);
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
    EXPECT_TRUE(lines().empty());
}

TEST_F(ServicesTest, OnlyWebMailAndTelephoneAddressesAreOpened) {
    struct Case {
        const char* address;
        bool allowed;
    };
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=x", true},
        {"HTTP://Example.com", true},
        {"mailto:support@example.com?subject=Hi", true},
        {"tel:+911234567890", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=x", false},
        {"add-cash-success://done", false},
        {"https://", false},
        {"https:///path-only", false},
        {"http:/one-slash", false},
        {"https://a b", false},
        {"https://x\n--help", false},
        {"--help", false},
        {"mailto:", false},
        {"", false},
    };
    DesktopUrlOpener desktop(recordingOpener().string());
    HeadlessUrlOpener headless;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The script leaves argc behind when it runs, so the file from the previous case has to go
        // before its presence can say anything about this one.
        fs::remove(dir_ / "argc");
        clearLines();
        EXPECT_EQ(UrlOpener::allowed(c.address), c.allowed);
        EXPECT_EQ(desktop.openUrl(c.address), c.allowed);
        EXPECT_EQ(headless.openUrl(c.address), c.allowed);
        desktop.waitForChildren();
        EXPECT_EQ(fs::exists(dir_ / "argc"), c.allowed);
        EXPECT_EQ(lines().size(), c.allowed ? 0u : 2u); // one line from each opener
    }
    // Each address ends up in exactly one of the two lists: of the sixteen cases four are opened
    // and twelve refused.
    EXPECT_EQ(headless.opened.size() + headless.refused.size(), std::size(cases));
    EXPECT_EQ(headless.opened.front(), "https://play.google.com/store/apps/details?id=x");
}

// The failure is known by the time openUrl() returns, so the caller gets false at once and there
// is no child to wait for.
TEST_F(ServicesTest, MissingOpenerProgramFailsWithOneLogLine) {
    DesktopUrlOpener opener((dir_ / "no-such-program").string());
    EXPECT_FALSE(opener.openUrl("https://example.com"));
    const auto logged = lines();
    ASSERT_EQ(logged.size(), 1u);
    // The line says what is missing and which package brings it.
    EXPECT_NE(logged[0].find("no-such-program is not installed"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("xdg-utils"), std::string::npos) << logged[0];
}

// A separate JSON parser judges the file, so a mistake in the escaping cannot be hidden by reading
// it back with the same code.
TEST_F(ServicesTest, DesktopAnalyticsAppendsJsonLinesThatJqReads) {
    if (std::system("jq --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "jq is not installed";
    const std::string awkward = "quote\" backslash\\ newline\n tab\t \xe2\x82\xb9 \x01";
    {
        // The block ends the first writer before the second one opens the same file, as a restart
        // of the program would.
        JsonLinesAnalytics analytics(dir_);
        analytics.logEvent("Board", "Online_Multiplayer", 4);
        analytics.logEvent("Play_With_Computer");
        analytics.logSignUp("Normal");
    }
    {
        JsonLinesAnalytics again(dir_); // a restart appends
        again.logLogin();
        again.logSignUp("method", awkward);
        again.logEvent("Board", "Local_Multiplayer_Single", -9007199254740993LL);
    }
    const auto file = dir_ / JsonLinesAnalytics::fileName;
    const auto out = dir_ / "jq.out";
    // The time differs on each run, so only its type is compared. With -c jq prints one line per
    // event, and an event without params comes out as null.
    ASSERT_EQ(
        std::system(
            ("jq -c '[.event, .params, (.time | type)]' " + quoted(file) + " > " + quoted(out)).c_str()),
        0);
    // A sign-up method without a value is written as an empty string, not left out. The large
    // number is 2^53 + 1 below zero, which a double cannot hold, so it shows here as its neighbour
    // ending in 992.
    EXPECT_EQ(readAll(out),
              "[\"Board\",{\"Online_Multiplayer\":4},\"number\"]\n"
              "[\"Play_With_Computer\",null,\"number\"]\n"
              "[\"sign_up\",{\"Normal\":\"\"},\"number\"]\n"
              "[\"login\",null,\"number\"]\n"
              "[\"sign_up\",{\"method\":\"quote\\\" backslash\\\\ newline\\n tab\\t \xe2\x82\xb9 \\u0001\"},"
              "\"number\"]\n"
              "[\"Board\",{\"Local_Multiplayer_Single\":-9007199254740992},\"number\"]\n");
    // jq reads numbers as doubles; the file itself keeps every digit.
    EXPECT_NE(readAll(file).find("\"Local_Multiplayer_Single\":-9007199254740993}"), std::string::npos);
    EXPECT_TRUE(lines().empty());
}

// Both the event name and the parameter name must begin with a letter, hold only ASCII letters,
// digits and underscores, and be at most 40 characters long. One bad name drops the whole event.
TEST_F(ServicesTest, AnalyticsDropsBadNamesWithOneLogLineEach) {
    HeadlessAnalyticsService analytics;
    struct Case {
        const char* name;
        const char* parameter;
    };
    // One character over the limit; the accepted event further down has exactly 40. The table
    // keeps a pointer into this string, so it has to outlive the table.
    const std::string longName(41, 'a');
    const Case cases[] = {{"", "p"},        {"1st", "p"},   {"has space", "p"}, {longName.c_str(), "p"},
                          {"Board", ""},    {"Board", "9"}, {"Board", "a-b"},   {"\xe2\x82\xb9", "p"},
                          {"Board", "a\"b"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearLines();
        analytics.logEvent(c.name, c.parameter, 1);
        EXPECT_EQ(lines().size(), 1u);
    }
    EXPECT_TRUE(analytics.events.empty());
    analytics.logEvent(std::string(40, 'a'), "ok_1", 2);
    analytics.logLogin();
    analytics.logSignUp("Normal");
    ASSERT_EQ(analytics.events.size(), 3u);
    // The last two members are the optional number and the optional text. A login has neither,
    // while a sign-up without a value carries an empty text, which is not the same as none.
    EXPECT_EQ(analytics.events[0], (AnalyticsEvent{std::string(40, 'a'), "ok_1", 2, std::nullopt}));
    EXPECT_EQ(analytics.events[1], (AnalyticsEvent{"login", "", std::nullopt, std::nullopt}));
    EXPECT_EQ(analytics.events[2], (AnalyticsEvent{"sign_up", "Normal", std::nullopt, ""}));
}

// The order of construction matters: the first object creates the identifier in folder a and the
// second must find it there, even under another program version. A different folder gets a
// different identifier.
TEST_F(ServicesTest, DesktopDeviceIdentifierIsRandomStableAndNotTheMachineId) {
    const DesktopDeviceInfo first(dir_ / "a", "1.0");
    const DesktopDeviceInfo again(dir_ / "a", "1.2");
    const DesktopDeviceInfo other(dir_ / "b", "1.0");
    const auto& id = first.uniqueIdentifier();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(again.uniqueIdentifier(), id);
    EXPECT_NE(other.uniqueIdentifier(), id);
    EXPECT_EQ(readAll(dir_ / "a" / DesktopDeviceInfo::idFileName), id + "\n");
    std::string machineId = readAll("/etc/machine-id");
    if (!machineId.empty() && machineId.back() == '\n') machineId.pop_back();
    // A machine whose id reads as empty has nothing to compare with.
    if (!machineId.empty()) {
        EXPECT_NE(id, machineId);
    }
    EXPECT_EQ(again.version(), "1.2");
    EXPECT_FALSE(first.model().empty());
    EXPECT_EQ(first.system().rfind("Linux", 0), 0u) << first.system();
    EXPECT_TRUE(lines().empty());

    // A damaged identifier file is replaced by a fresh identifier.
    std::ofstream(dir_ / "a" / DesktopDeviceInfo::idFileName) << "not hex";
    const DesktopDeviceInfo repaired(dir_ / "a", "1.0");
    EXPECT_EQ(repaired.uniqueIdentifier().size(), 32u);
    // A second reader must get the same value, which shows that the fresh identifier was also
    // written back and not just held in memory.
    EXPECT_EQ(DesktopDeviceInfo(dir_ / "a", "1.0").uniqueIdentifier(), repaired.uniqueIdentifier());
}

TEST_F(ServicesTest, DeviceIdentifierWithoutAWritableFolderLastsTheRun) {
    // A regular file stands where a folder is needed, so the data folder cannot be created
    // whatever rights the test runs with. The identifier then exists only in memory, and the
    // failure costs one log line.
    std::ofstream(dir_ / "file") << "x";
    const DesktopDeviceInfo info(dir_ / "file" / "data", "1.0");
    EXPECT_EQ(info.uniqueIdentifier().size(), 32u);
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(ServicesTest, DesktopVibrationIsALogLine) {
    DesktopVibrationService vibration;
    vibration.vibrate();
    const auto logged = lines();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "Vibrate");
}

// A source name has at most one current sound: playing on it again replaces what was there. The
// test itself plays the part of passing time by calling finish(), which ends a plain sound but
// leaves a looping one running.
TEST_F(ServicesTest, HeadlessAudioRestartsReplacesAndStopsSources) {
    HeadlessAudioService audio;
    audio.play({"buttonClick", "click", false, 1.0f});
    audio.play({"buttonClick", "click", false, 1.0f}); // restarted, not doubled
    audio.play({"music", "theme", true, 2.0f});        // volume kept within 0..1
    EXPECT_TRUE(audio.isPlaying("buttonClick"));
    ASSERT_NE(audio.current("music"), nullptr);
    EXPECT_EQ(audio.current("music")->volume, 1.0f);
    audio.finish("buttonClick");
    audio.finish("music"); // a loop plays on
    EXPECT_FALSE(audio.isPlaying("buttonClick"));
    EXPECT_TRUE(audio.isPlaying("music"));
    audio.setVolume("music", 0.25f);
    EXPECT_EQ(audio.current("music")->volume, 0.25f);
    audio.stop("music");
    EXPECT_FALSE(audio.isPlaying("music"));
    // Three plays, one volume change and one stop. The calls to finish() are not counted, because
    // they stand for a sound running out and not for a request by the game.
    ASSERT_EQ(audio.calls.size(), 5u);
    EXPECT_EQ(audio.calls[0].op, HeadlessAudioService::Op::Play);
    EXPECT_EQ(audio.calls[1].request.clip, "click");
    EXPECT_EQ(audio.calls[3].op, HeadlessAudioService::Op::Volume);
    EXPECT_EQ(audio.calls[4].op, HeadlessAudioService::Op::Stop);
    EXPECT_EQ(audio.calls[4].request.source, "music");
}

// The picture goes through the real decoder, so the file must be a valid image of the announced
// width. A missing folder is not created; the capture reports false.
TEST_F(ServicesTest, HeadlessScreenshotWritesAPictureAndRecordsTheFile) {
    HeadlessScreenshotService screenshot;
    const auto file = dir_ / "shared img.png";
    ASSERT_TRUE(screenshot.capture(file));
    ASSERT_EQ(screenshot.files.size(), 1u);
    EXPECT_EQ(screenshot.files[0], file);
    const auto picture = ImageDecoder::decodeFile(file);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, screenshot.width);
    EXPECT_FALSE(screenshot.capture(dir_ / "no-folder" / "x.png"));
}

// The request names the start page, the cookies and the schemes to catch. An address with a caught
// scheme goes to messageEvent as a message and enters neither the current address nor the history,
// so back() from step2 leads straight to the start page.
TEST_F(ServicesTest, HeadlessWebViewCatchesSchemesAndKeepsHistory) {
    HeadlessWebViewService web;
    std::vector<std::string> messages;
    auto sub = web.messageEvent.add([&](const std::string& m) { messages.push_back(m); });
    web.open(
        {"https://pay.example.com/start", {{"https://api.example.com/", "ua=token"}}, {"add-cash-success"}});
    EXPECT_FALSE(web.canGoBack());
    web.navigate("https://pay.example.com/step2");
    web.navigate("add-cash-success://done");
    EXPECT_EQ(web.currentUrl(), "https://pay.example.com/step2");
    EXPECT_EQ(messages, std::vector<std::string>{"add-cash-success://done"});
    ASSERT_TRUE(web.canGoBack());
    web.back();
    EXPECT_EQ(web.currentUrl(), "https://pay.example.com/start");
    web.forward();
    EXPECT_EQ(web.currentUrl(), "https://pay.example.com/step2");
    web.close();
    EXPECT_FALSE(web.isOpen());
    // The list of requests outlives close(), so a test can still check which cookies a page was
    // opened with.
    EXPECT_EQ(web.opened.at(0).cookies.at(0).cookie, "ua=token");
}

// Each callback is held under its provider until answer() is called for that provider, in whatever
// order the test likes. An answer uses the callback up, so the second one finds nobody waiting and
// returns false. Google is never answered here, yet both requests appear in signIns in the order
// they were made.
TEST_F(ServicesTest, HeadlessSignInWaitsForTheTestsAnswer) {
    HeadlessSignInService signIn;
    std::vector<std::string> answers;
    signIn.signIn(SignInProvider::Google,
                  [&](const SignInResult& r) { answers.push_back("google:" + r.id); });
    signIn.signIn(SignInProvider::Facebook, [&](const SignInResult& r) { answers.push_back("fb:" + r.id); });
    EXPECT_TRUE(answers.empty());
    SignInResult fb;
    fb.ok = true;
    fb.id = "42";
    EXPECT_TRUE(signIn.answer(SignInProvider::Facebook, fb));
    EXPECT_FALSE(signIn.answer(SignInProvider::Facebook, fb));
    EXPECT_EQ(answers, std::vector<std::string>{"fb:42"});
    EXPECT_EQ(signIn.signIns, (std::vector{SignInProvider::Google, SignInProvider::Facebook}));
}

// install() takes ownership of the new set and hands back the old one. The reference to the
// defaults stays good throughout, because only the pointer that owns them moves.
TEST_F(ServicesTest, ProcessWideServicesAreHeadlessUntilReplaced) {
    auto& defaults = Services::instance();
    EXPECT_NE(dynamic_cast<HeadlessVibrationService*>(defaults.vibration.get()), nullptr);
    EXPECT_NE(dynamic_cast<HeadlessAudioService*>(defaults.audio.get()), nullptr);

    // Installing a partial set fills the rest, so no screen ever meets an empty service.
    auto mine = std::make_unique<Services>();
    auto vibration = std::make_unique<HeadlessVibrationService>();
    // Kept to look at the service after its ownership has passed to the set. It must not be used
    // once the previous set is back, as the discarded set is destroyed then.
    auto* seen = vibration.get();
    mine->vibration = std::move(vibration);
    auto previous = Services::install(std::move(mine));
    Services::instance().vibration->vibrate();
    EXPECT_EQ(seen->vibrations, 1);
    ASSERT_NE(Services::instance().deepLinks, nullptr);
    ASSERT_NE(Services::instance().webView, nullptr);
    EXPECT_EQ(Services::instance().deepLinks->launchLink(), std::nullopt);
    // Puts the defaults back for the tests that run after this one in the same process.
    Services::install(std::move(previous));
    EXPECT_EQ(&Services::instance(), &defaults);
}

// Checks that the complete desktop set hands the one folder to both the analytics and the device
// information. The event is read while the set is still alive, so its line must reach the file
// without waiting for a shutdown.
TEST_F(ServicesTest, DesktopSetUsesTheDataFolder) {
    auto services = frontend::desktop::services(dir_, "1.0");
    services->analytics->logEvent("Board", "Play_With_Friend", 4);
    EXPECT_EQ(services->device->version(), "1.0");
    EXPECT_TRUE(fs::exists(dir_ / DesktopDeviceInfo::idFileName));
    EXPECT_NE(readAll(dir_ / JsonLinesAnalytics::fileName).find("\"Play_With_Friend\":4"), std::string::npos);
    EXPECT_NE(dynamic_cast<DesktopUrlOpener*>(services->urlOpener.get()), nullptr);
    EXPECT_NE(services->screenshot, nullptr);
}

} // namespace
} // namespace ludo::engine
