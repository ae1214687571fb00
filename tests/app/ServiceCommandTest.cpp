// The driver's service command in process: what an answer or injection hands to the client (whole),
// what the driver says back about it (masked), and the refusals.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "TempDir.hpp"
#include "app/AutomationDriver.hpp"
#include "app/DriverHost.hpp"
#include "engine/core/Engine.hpp"
#include "engine/services/ServiceRecord.hpp"
#include "engine/services/Services.hpp"
#include "frontend/desktop/DesktopAdService.hpp"
#include "frontend/headless/HeadlessServices.hpp"

namespace ludo::app::test {
namespace {

namespace json = boost::json;

// Sends JSON command lines to an AutomationDriver living in the test process and checks both ends
// of its service command: what the registered callback or listener receives, and what the reply
// text says. The fixture puts the headless services into the process-wide engine::Services slot
// and empties the process-wide ServiceRecord, so requests recorded earlier do not show up. A test
// makes a request through services(), looks for it under "asked" or "waiting" in the driver's
// listing, then completes it with an "answer" or raises an event with an "inject". The host does
// nothing for frames and reports virtual time, so no step depends on a window.
class StillHost : public DriverHost {
public:
    bool virtualTime() const override { return true; }
    void advance(double) override {}
    void frame() override {}
    void waitFrame() override {}
    std::string screenshot(const std::filesystem::path&) override { return "no window"; }
};

class ServiceCommandTest : public ::testing::Test {
protected:
    // Runs after the engine, host and driver members are built, so the driver exists before the
    // headless set is installed. Commands have to act on the set that is current when they arrive,
    // which the desktop test also relies on when it swaps the set later.
    ServiceCommandTest() {
        previous_ = engine::Services::install(frontend::headless::services());
        // The record belongs to the process, not to the fixture. Without this, requests left by an
        // earlier test would break the checks that "asked" holds exactly one entry.
        engine::ServiceRecord::process().drain();
    }
    // Puts the earlier set back while the driver and engine members still exist, since a
    // destructor's body runs before its members are destroyed.
    ~ServiceCommandTest() override { engine::Services::install(std::move(previous_)); }

    // Looks the set up on each call instead of keeping a reference, so it stays right after a test
    // installs another set.
    engine::Services& services() { return engine::Services::instance(); }

    // The answer as a parsed object; `line` gets its text for looking for leaked secrets.
    json::object ask(const json::object& cmd, std::string* line = nullptr) {
        // Goes through text in both directions, so the checks see the very line the driver would
        // send. A reply that is not a JSON object throws here and fails the test.
        const std::string text = driver_.handle(json::serialize(cmd));
        if (line) *line = text;
        return json::parse(text).as_object();
    }
    json::object ask(std::string_view cmd, std::string* line = nullptr) {
        return ask(json::parse(cmd).as_object(), line);
    }
    // Throws when "ok" is missing or not a boolean, so a malformed reply fails the test instead of
    // passing for a refusal.
    static bool ok(const json::object& a) { return a.at("ok").as_bool(); }
    // Gives an empty string when there is no "error", which lets the assertions append it to their
    // message whatever the outcome.
    static std::string error(const json::object& a) {
        const auto* e = a.if_contains("error");
        return e ? std::string(e->as_string()) : std::string();
    }

    // Owns the set that was installed before the test until the destructor hands it back.
    std::unique_ptr<engine::Services> previous_;
    engine::Engine engine_{engine::EngineConfig{1.0 / 30}};
    StillHost host_;
    // Declared after the engine and host it is built from, so it is created after them and
    // destroyed before them.
    AutomationDriver driver_{engine_, host_};
};

TEST_F(ServiceCommandTest, ASignInAnswerReachesTheClientWholeAndIsEchoedMasked) {
    // Stays empty until the callback runs, so the later check on it shows that the answer was
    // really delivered and not just acknowledged.
    std::optional<engine::SignInResult> got;
    services().signIn->signIn(engine::SignInProvider::Google,
                              [&](const engine::SignInResult& r) { got = r; });
    const auto listed = ask(R"({"cmd":"service"})");
    ASSERT_TRUE(ok(listed)) << error(listed);
    ASSERT_EQ(listed.at("asked").as_array().size(), 1u);
    const auto& entry = listed.at("asked").as_array()[0].as_object();
    EXPECT_EQ(entry.at("service"), "signIn");
    EXPECT_EQ(entry.at("op"), "signIn");
    EXPECT_EQ(entry.at("provider"), "google");
    // Sign-ins wait under their provider's name, whereas the image picker reports a plain count.
    EXPECT_EQ(listed.at("waiting").at("signIn"), json::array{"google"});

    // This is JSON carried inside a string field, so masking by field name on the outer object
    // alone would miss the three tokens in it. Each token value contains the word SECRET, so one
    // text search finds a leak of any of them.
    const std::string raw = R"({"id":"1077","email":"ann@ludo.example","accessToken":"ya29.SECRET-A",)"
                            R"("idToken":"eyJ.SECRET-B","serverAuthCode":"4/SECRET-C"})";
    json::object cmd{{"cmd", "service"}, {"service", "signIn"}, {"op", "answer"}};
    cmd["result"] = json::object{{"ok", true},
                                 {"id", "1077"},
                                 {"displayName", "Ann"},
                                 {"email", "ann@ludo.example"},
                                 {"accessToken", "ya29.SECRET-A"},
                                 {"raw", raw}};
    std::string line;
    const auto a = ask(cmd, &line);
    ASSERT_TRUE(ok(a)) << error(a);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok);
    EXPECT_EQ(got->accessToken, "ya29.SECRET-A");
    // The client must get the provider's text unchanged, character for character; masking applies
    // to the echo only.
    EXPECT_EQ(got->raw, raw);
    EXPECT_EQ(got->email, "ann@ludo.example");
    EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    EXPECT_EQ(a.at("delivered").at("accessToken"), "***");
    EXPECT_EQ(a.at("delivered").at("email"), "ann@ludo.example");
    // The masked echo of the raw text must still parse as JSON and keep its harmless fields, here
    // the id.
    EXPECT_EQ(json::parse(a.at("delivered").at("raw").as_string()).at("id"), "1077");

    // The first answer used up the waiting request, so the same command is now refused. The
    // refusal must not repeat the tokens it was sent either.
    const auto again = ask(cmd, &line);
    EXPECT_FALSE(ok(again));
    EXPECT_EQ(error(again), "no sign-in is waiting for an answer");
    EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    // With nothing waiting the key is still present and holds an empty array.
    EXPECT_EQ(ask(R"({"cmd":"service"})").at("waiting").at("signIn"), json::array{});
}

TEST_F(ServiceCommandTest, PushDeepLinkAndPageInjectionsReachTheServicesListeners) {
    std::optional<engine::PushMessage> message;
    std::optional<std::string> token, link, caught;
    auto s1 = services().push->messageEvent.add([&](engine::PushMessage m) { message = std::move(m); });
    auto s2 = services().push->tokenEvent.add([&](std::string t) { token = std::move(t); });
    auto s3 = services().deepLinks->linkEvent.add([&](std::string l) { link = std::move(l); });
    auto s4 = services().webView->messageEvent.add([&](std::string u) { caught = std::move(u); });
    std::string lines, line;

    auto a = ask(R"({"cmd":"service","service":"push","op":"inject",)"
                 R"("message":{"title":"Table open","body":"Join","data":{"players":"4","id":"12"}}})",
                 &line);
    ASSERT_TRUE(ok(a)) << error(a);
    // Counts the handlers subscribed to the event, here the single one held by s1.
    EXPECT_EQ(a.at("listeners"), 1);
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->hasNotification);
    EXPECT_EQ(message->title, "Table open");
    EXPECT_EQ(message->data.at("players"), "4");
    EXPECT_EQ(message->data.at("id"), "12");
    // Data only: the app was opened from the message.
    ASSERT_TRUE(ok(ask(R"({"cmd":"service","service":"push","op":"inject","message":{"data":{"id":"7"}}})")));
    // The first message left this flag true, so finding it false also shows that the second
    // message arrived and replaced it.
    EXPECT_FALSE(message->hasNotification);

    a = ask(R"({"cmd":"service","service":"push","op":"inject","token":"fcm-SECRET-1"})", &line);
    // Gathers the replies that could carry a secret, so that one search at the end covers them
    // all.
    lines += line;
    ASSERT_TRUE(ok(a)) << error(a);
    EXPECT_EQ(token, "fcm-SECRET-1");

    a = ask(R"({"cmd":"service","service":"deepLinks","op":"inject","link":"ludoquill://open?ac=SECRET-2"})",
            &line);
    lines += line;
    ASSERT_TRUE(ok(a)) << error(a);
    EXPECT_EQ(link, "ludoquill://open?ac=SECRET-2");
    // Only the value of the query parameter is masked; the scheme, host and parameter name stay
    // readable.
    EXPECT_EQ(a.at("delivered").at("link"), "ludoquill://open?ac=***");
    EXPECT_EQ(a.at("listeners"), 1);

    engine::WebViewRequest page{"https://pay.ludo.example/add?token=SECRET-3",
                                {{"https://pay.ludo.example", "ua=SECRET-4"}},
                                {"add-cash-success", "add-cash-failed"}};
    services().webView->open(page);
    const auto listed = ask(R"({"cmd":"service"})", &line);
    lines += line;
    // Takes the newest entry, so the check does not depend on what else was recorded earlier in
    // the test.
    const auto& opened = listed.at("asked").as_array().back().as_object();
    EXPECT_EQ(opened.at("service"), "webView");
    EXPECT_EQ(opened.at("op"), "open");
    EXPECT_EQ(opened.at("url"), "https://pay.ludo.example/add?token=***");
    // The cookie's name survives and its value does not.
    EXPECT_EQ(opened.at("cookies").as_array()[0].at("cookie"), "ua=***");
    EXPECT_EQ(opened.at("caughtSchemes").as_array().size(), 2u);

    // The scheme "https" is not among the page's caught schemes, so the address becomes the
    // current page and the message listener stays silent.
    a = ask(
        R"({"cmd":"service","service":"webView","op":"inject","address":"https://pay.ludo.example/step2"})");
    ASSERT_TRUE(ok(a)) << error(a);
    EXPECT_EQ(a.at("navigation"), "page");
    EXPECT_EQ(a.at("current"), "https://pay.ludo.example/step2");
    EXPECT_FALSE(caught);
    // The part before "://" equals the caught scheme "add-cash-success", so this address goes
    // whole to the listener and is reported as "caught", not as a page.
    a = ask(R"({"cmd":"service","service":"webView","op":"inject","address":"add-cash-success://done"})");
    ASSERT_TRUE(ok(a)) << error(a);
    EXPECT_EQ(a.at("navigation"), "caught");
    EXPECT_EQ(caught, "add-cash-success://done");
    // Covers the push token, the deep link, and the address and cookie of the opened page.
    EXPECT_EQ(lines.find("SECRET"), std::string::npos) << lines;
}

TEST_F(ServiceCommandTest, PickerReviewAndAdvertAnswersCompleteWhatWaits) {
    TempDir dir;
    const auto picture = dir.path() / "picked.png";
    // The temporary stream closes at the end of the statement, so the file is on disk before an
    // answer names it. Its content need not be a real image.
    std::ofstream(picture) << "png";
    std::optional<engine::ImagePickAnswer> picked;
    services().imagePicker->pickImage({"Pick Image", "profile.png", 512},
                                      [&](const engine::ImagePickAnswer& p) { picked = p; });
    EXPECT_EQ(ask(R"({"cmd":"service"})").at("waiting").at("imagePicker"), 1);
    json::object cmd{{"cmd", "service"}, {"service", "imagePicker"}, {"op", "answer"}};
    // A path that does not exist is refused without using up the request: the callback is not run,
    // and the second answer below completes the same pick.
    cmd["file"] = (dir.path() / "missing.png").string();
    EXPECT_NE(error(ask(cmd)).find("no file at"), std::string::npos);
    EXPECT_FALSE(picked);
    cmd["file"] = picture.string();
    ASSERT_TRUE(ok(ask(cmd)));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->kind, engine::ImagePickAnswer::Kind::File);
    EXPECT_EQ(picked->file, picture);

    std::optional<std::string> reviewed;
    services().review->requestReview([&](const std::string& e) { reviewed = e; });
    ASSERT_TRUE(ok(ask(R"({"cmd":"service","service":"review","op":"answer","error":"quota"})")));
    EXPECT_EQ(reviewed, "quota");

    int earned = 0, closed = 0, loaded = 0;
    auto& ads = *services().adverts;
    auto e1 = ads.rewardEarnedEvent.add([&] { ++earned; });
    auto e2 = ads.rewardedClosedEvent.add([&] { ++closed; });
    auto e3 = ads.rewardedLoadedEvent.add([&] { ++loaded; });
    ASSERT_TRUE(ok(ask(R"({"cmd":"service","service":"adverts","op":"inject","event":"loaded"})")));
    EXPECT_EQ(loaded, 1);
    // An injected event changes the service's state as well as calling its listeners.
    EXPECT_TRUE(ads.rewardedLoaded());
    // With no "advert" field the event is meant for the rewarded video.
    const auto a = ask(R"({"cmd":"service","service":"adverts","op":"inject","event":"earned"})");
    ASSERT_TRUE(ok(a)) << error(a);
    // Only listeners of the earned event are counted: the answer is 1 although the closed listener
    // fires too.
    EXPECT_EQ(a.at("listeners"), 1);
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(closed, 1); // a watched video closes after it earns
    // The two kinds of advert keep separate loaded states; everything injected so far concerned
    // the rewarded one.
    EXPECT_FALSE(ads.interstitialLoaded());
    ASSERT_TRUE(ok(ask(
        R"({"cmd":"service","service":"adverts","op":"inject","advert":"interstitial","event":"loaded"})")));
    EXPECT_TRUE(ads.interstitialLoaded());
}

TEST_F(ServiceCommandTest, BadServiceCommandsGetAClearError) {
    // Pairs a command with a piece of the error it must produce. No request is made before the
    // table runs, and the rows saying that nothing is waiting or that no page is open depend on
    // that. The rows also pin the order of checks: an image pick answer without "file" or
    // "failure" is told about the fields, while one with "failure" gets as far as finding nothing
    // waiting.
    struct Case {
        const char* cmd;
        const char* error;
    } cases[] = {
        {R"({"cmd":"service","service":"fax","op":"inject"})", "unknown service \"fax\""},
        {R"({"cmd":"service","service":"push","op":"answer"})",
         "unknown op \"answer\" for push (known: inject)"},
        {R"({"cmd":"service","service":"signIn","op":"inject"})",
         "unknown op \"inject\" for signIn (known: answer)"},
        {R"({"cmd":"service","service":"push"})", "missing \"op\""},
        {R"({"cmd":"service","op":"inject"})", "missing \"service\""},
        {R"({"cmd":"service","service":7})", "\"service\" must be a string"},
        {R"({"cmd":"service","service":"deepLinks","op":"inject"})", "missing \"link\""},
        {R"({"cmd":"service","service":"signIn","op":"answer"})", "missing \"result\""},
        {R"({"cmd":"service","service":"signIn","op":"answer","provider":"myspace","result":{}})",
         "\"provider\" must be \"google\" or \"facebook\""},
        {R"({"cmd":"service","service":"signIn","op":"answer","provider":"facebook","result":{}})",
         "no facebook sign-in is waiting for an answer"},
        {R"({"cmd":"service","service":"imagePicker","op":"answer","failure":"denied"})",
         "no image pick is waiting for an answer"},
        {R"({"cmd":"service","service":"imagePicker","op":"answer"})", "one of \"file\", \"failure\""},
        {R"({"cmd":"service","service":"review","op":"answer"})",
         "no review prompt is waiting for an answer"},
        {R"({"cmd":"service","service":"webView","op":"inject","address":"https://x.example"})",
         "no web page is open"},
        {R"({"cmd":"service","service":"push","op":"inject"})", "missing \"message\""},
        {R"({"cmd":"service","service":"push","op":"inject","message":{"data":{"id":12}}})",
         "\"message.data\" values must be strings"},
        {R"({"cmd":"service","service":"adverts","op":"inject","event":"exploded"})", "unknown advert event"},
        {R"({"cmd":"service","service":"adverts","op":"inject","advert":"interstitial","event":"earned"})",
         "an interstitial advert takes the event \"loaded\""},
        {R"({"cmd":"service","service":"urlOpener","op":"inject"})",
         "urlOpener takes no answers or injections"},
    };
    for (const auto& c : cases) {
        const auto a = ask(c.cmd);
        EXPECT_FALSE(ok(a)) << c.cmd;
        // Searches for the text instead of comparing the whole error, so a message may say more
        // than the table lists.
        EXPECT_NE(error(a).find(c.error), std::string::npos) << c.cmd << " -> " << error(a);
    }
    // A pending sign-in of one provider is not answered by a result meant for the other.
    bool called = false;
    // Made only after the table, because a waiting sign-in would be at odds with the rows above
    // that expect none.
    services().signIn->signIn(engine::SignInProvider::Google,
                              [&](const engine::SignInResult&) { called = true; });
    EXPECT_FALSE(
        ok(ask(R"({"cmd":"service","service":"signIn","op":"answer","provider":"facebook","result":{}})")));
    EXPECT_FALSE(called);
}

TEST_F(ServiceCommandTest, ADesktopServiceReportsInTheSameShapeButTakesNoInjections) {
    // Only the adverts service is set here, and the same driver must now work with this set.
    auto set = std::make_unique<engine::Services>();
    set->adverts = std::make_unique<frontend::DesktopAdService>();
    // Keeps the headless set alive until the test body ends. The fixture's destructor then
    // replaces the desktop set with the one from before the test.
    auto headless = engine::Services::install(std::move(set));
    services().adverts->loadBanner(engine::BannerSlot::Bottom, "unit-7");
    const auto listed = ask(R"({"cmd":"service"})");
    // The desktop service writes to the same process-wide record, so its request is listed without
    // any headless service taking part.
    ASSERT_EQ(listed.at("asked").as_array().size(), 1u);
    const auto& e = listed.at("asked").as_array()[0].as_object();
    EXPECT_EQ(e.at("service"), "adverts");
    EXPECT_EQ(e.at("op"), "loadBanner");
    EXPECT_EQ(e.at("slot"), "bottom");
    EXPECT_EQ(e.at("unitId"), "unit-7");
    const auto a = ask(R"({"cmd":"service","service":"adverts","op":"inject","event":"earned"})");
    EXPECT_FALSE(ok(a));
    // Injection is refused because of the kind of service installed, even though the command
    // itself is valid and succeeds against the headless set.
    EXPECT_NE(error(a).find("not the headless one"), std::string::npos) << error(a);
}

} // namespace
} // namespace ludo::app::test
