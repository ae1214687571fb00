// The automation driver as its clients meet it: the real binary over stdio and over loopback TCP.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "DriverLine.hpp"
#include "LudoProcess.hpp"
#include "TempDir.hpp"

namespace ludo::app::test {
namespace {

namespace json = boost::json;

// A driver session on stdio with its own data folder.
class Driver {
public:
    // Starts the binary headless with the driver on standard input and output. Everything the
    // session stores goes to dataDir, so two sessions built one after the other on the same folder
    // show what survives a restart.
    explicit Driver(const std::filesystem::path& dataDir)
        : process_({"--headless", "--automation", "stdio", "--data-dir", dataDir.string()},
                   isolatedEnv(dataDir)) {}

    // Writes one line and returns the answer to it. Tests that go only through ask therefore stay
    // in step with the program: an extra or late answer to one command would be read as the answer
    // to the next one.
    json::object ask(const std::string& line) { return askLine(process_, line); }
    LudoProcess& process() { return process_; }

private:
    LudoProcess process_;
};

// An answer counts as good only if it holds "ok" as a boolean true. A missing field or another
// type such as "ok":1 reads as a failure, which is why tests of refused commands also look at the
// error text.
bool isOk(const json::object& a) {
    const auto* ok = a.if_contains("ok");
    return ok && ok->is_bool() && ok->get_bool();
}

// Gives an empty string when "error" is absent or not a string. A search for an expected text then
// finds nothing and the check fails with a message, instead of an exception from a missing field.
std::string errorOf(const json::object& a) {
    const auto* e = a.if_contains("error");
    return e && e->is_string() ? std::string(e->get_string()) : std::string();
}

TEST(AutomationDriverTest, AnswersTheSceneWithSplashScreenAndQuitEndsWithZero) {
    TempDir data;
    // The folder is declared before the driver in these tests, so destruction runs the other way
    // round: the driver goes first and its data folder is still there while it does.
    Driver d(data.path());
    const auto a = d.ask(R"({"cmd":"scene"})");
    EXPECT_TRUE(isOk(a));
    ASSERT_TRUE(a.contains("scene"));
    EXPECT_EQ(a.at("scene"), "SplashScreen");
    EXPECT_TRUE(isOk(d.ask(R"({"cmd":"quit"})")));
    EXPECT_EQ(d.process().wait(), 0);
}

TEST(AutomationDriverTest, LoadOpensARegisteredSceneAndRefusesAnUnknownOne) {
    TempDir data;
    Driver d(data.path());
    const auto a = d.ask(R"({"cmd":"load","scene":"LobbyScene"})");
    EXPECT_TRUE(isOk(a)) << errorOf(a);
    EXPECT_EQ(d.ask(R"({"cmd":"scene"})").at("scene"), "LobbyScene");
    // The refusal must leave the current scene alone, which the query after it shows: still
    // LobbyScene, neither empty nor back at the splash screen.
    const auto bad = d.ask(R"({"cmd":"load","scene":"NoSuchScene"})");
    EXPECT_FALSE(isOk(bad));
    EXPECT_NE(errorOf(bad).find("no scene named"), std::string::npos);
    EXPECT_EQ(d.ask(R"({"cmd":"scene"})").at("scene"), "LobbyScene");
}

TEST(AutomationDriverTest, TheLobbysExitPanelEndsTheProgramCleanly) {
    TempDir data;
    Driver d(data.path());
    ASSERT_TRUE(isOk(d.ask(R"({"cmd":"load","scene":"LobbyScene"})")));
    ASSERT_TRUE(isOk(d.ask(R"({"cmd":"key","name":"back"})")));
    const auto panel =
        d.ask(R"({"cmd":"waitUntil","path":"LobbyCanvas/exitPanel","property":"activeInHierarchy",)"
              R"("equals":true,"timeout":5})");
    ASSERT_TRUE(isOk(panel)) << errorOf(panel);
    d.ask(R"({"cmd":"advance","seconds":0.5})");
    // No quit command is sent here, so the exit code of 0 comes from the panel's own way out. The
    // click must still get its answer before the program ends.
    const auto yes = d.ask(R"({"cmd":"click","path":"LobbyCanvas/exitPanel/popUp/Yes"})");
    EXPECT_TRUE(isOk(yes)) << errorOf(yes);
    EXPECT_EQ(d.process().wait(), 0);
}

TEST(AutomationDriverTest, BadLinesGetAnErrorAndTheDriverCarriesOn) {
    struct Case {
        const char* line;
        const char* errorHas;
    };
    // Each row pairs an input line with a piece of text its error must contain, so the wording
    // around that piece may change freely. The rows cover text that does not parse, JSON that is
    // not an object, missing or wrongly typed fields, and values out of range. All rows run in one
    // session, so the state left by one bad line is what the next one meets.
    const Case cases[] = {
        {"this is not json", "not JSON"},
        {R"({"cmd":"scene")", "not JSON"},
        {"[1,2,3]", "JSON object"},
        {"42", "JSON object"},
        {"{}", "missing \"cmd\""},
        {R"({"cmd":5})", "\"cmd\" must be a string"},
        {R"({"cmd":"fly"})", "unknown command \"fly\""},
        {R"({"cmd":"advance"})", "missing \"seconds\""},
        {R"({"cmd":"advance","seconds":"1"})", "\"seconds\" must be a number"},
        {R"({"cmd":"advance","seconds":-1})", "\"seconds\" must be from 0"},
        {R"({"cmd":"get","path":7})", "\"path\" must be a string"},
        {R"({"cmd":"key","name":"home"})", "unknown key \"home\""},
        {R"({"cmd":"key"})", "missing \"name\""},
        {R"({"cmd":"waitUntil","property":"scene"})", "missing \"equals\""},
        {R"({"cmd":"waitUntil","property":"text","equals":"x"})", "missing \"path\""},
        {R"({"cmd":"prefs","op":"move","key":"k"})", "\"op\" must be"},
        {R"({"cmd":"prefs","op":"set","key":"k","type":"int","value":"5"})", "whole number"},
        {R"({"cmd":"prefs","op":"set","key":"k","type":"int","value":1.5})", "whole number"},
        {R"({"cmd":"prefs","op":"set","key":"k","type":"string","value":5})", "must be a string"},
        {R"({"cmd":"prefs","op":"set","key":"k","type":"bool","value":true})", "\"type\" must be"},
        {R"({"cmd":"prefs","op":"set","key":"","type":"int","value":1})", "must not be empty"},
        {R"({"cmd":"screenshot","file":"shot.png"})", "screenshot needs the window"},
        // Names quoted back in the error are shortened, never in the middle of a character ("é" is
        // two bytes and straddles the cut), so the answer stays readable JSON.
        {R"({"cmd":"key","name":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaé"})", "unknown key"},
        {R"({"cmd":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaé"})", "unknown command"},
        {R"({"cmd":"load","scene":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaé"})",
         "no scene named"},
    };
    TempDir data;
    Driver d(data.path());
    for (const auto& c : cases) {
        const auto a = d.ask(c.line);
        EXPECT_FALSE(isOk(a)) << c.line;
        EXPECT_NE(errorOf(a).find(c.errorHas), std::string::npos) << c.line << " -> " << errorOf(a);
        // Still answering after every bad line.
        const auto s = d.ask(R"({"cmd":"scene"})");
        EXPECT_TRUE(isOk(s)) << "after " << c.line;
    }
    EXPECT_TRUE(isOk(d.ask(R"({"cmd":"quit"})")));
    EXPECT_EQ(d.process().wait(), 0);
}

TEST(AutomationDriverTest, AnOverlongLineGetsOneErrorAndTheNextLineIsAnswered) {
    TempDir data;
    Driver d(data.path());
    // The line is well-formed JSON with a known command and 3 << 20 = 3,145,728 bytes of padding,
    // so its length is the only reason to refuse it.
    const std::string huge = R"({"cmd":"scene","pad":")" + std::string(3 << 20, 'x') + "\"}";
    const auto a = d.ask(huge);
    EXPECT_FALSE(isOk(a));
    EXPECT_NE(errorOf(a).find("too long"), std::string::npos) << errorOf(a);
    // This also proves that the long line got a single error. Had its tail been taken as a further
    // line, a second error would be waiting here in place of the scene.
    EXPECT_EQ(d.ask(R"({"cmd":"scene"})").at("scene"), "SplashScreen");
}

TEST(AutomationDriverTest, AnIdIsCopiedIntoTheAnswerOfGoodAndBadCommands) {
    TempDir data;
    Driver d(data.path());
    // The id comes back with the type it was sent with: the number 17 stays a number, and "x-1"
    // below stays a string even though its command is unknown.
    EXPECT_EQ(d.ask(R"({"cmd":"scene","id":17})").at("id"), 17);
    EXPECT_EQ(d.ask(R"({"cmd":"fly","id":"x-1"})").at("id"), "x-1");
}

TEST(AutomationDriverTest, AdvanceMovesTheFrameClockByWholeFixedSteps) {
    TempDir data;
    Driver d(data.path());
    // advance 0 runs no frame and reads the clock.
    const auto start = d.ask(R"({"cmd":"advance","seconds":0})");
    ASSERT_TRUE(isOk(start));
    // A second reading with nothing in between must show the same frame, otherwise the differences
    // measured below would include frames that no command asked for.
    const auto again = d.ask(R"({"cmd":"advance","seconds":0})");
    EXPECT_EQ(again.at("frame"), start.at("frame"));

    const std::int64_t frame0 = start.at("frame").to_number<std::int64_t>();
    const double time0 = start.at("time").to_number<double>();
    struct Step {
        const char* seconds;
        int frames; // at the default 60 frames per second
    };
    // The seconds are kept as text so that the same characters go into the command and into
    // std::stod. At 60 frames per second 0.5 gives 30 frames and 0.25 gives 15; after all three
    // steps the clock stands 105 frames and 1.75 seconds past the start.
    const Step steps[] = {{"0.5", 30}, {"1", 60}, {"0.25", 15}};
    std::int64_t frame = frame0;
    double time = time0;
    for (const auto& s : steps) {
        const auto a = d.ask(std::string(R"({"cmd":"advance","seconds":)") + s.seconds + "}");
        ASSERT_TRUE(isOk(a)) << errorOf(a);
        // The expected values add up from the first reading and are not taken from the last
        // answer, so a frame lost or gained in one step also shows in the steps after it. The time
        // gets a small tolerance because it is a sum of floating-point steps.
        frame += s.frames;
        time += std::stod(s.seconds);
        EXPECT_EQ(a.at("frame").to_number<std::int64_t>(), frame) << s.seconds;
        EXPECT_NEAR(a.at("time").to_number<double>(), time, 1e-9) << s.seconds;
    }
    // Nothing moves between commands.
    EXPECT_EQ(d.ask(R"({"cmd":"advance","seconds":0})").at("frame").to_number<std::int64_t>(), frame);
}

TEST(AutomationDriverTest, TheFrameRateSetsTheStep) {
    TempDir data;
    // Driver has no way to pass a frame rate, so the process is built by hand with the same
    // arguments plus --fps.
    LudoProcess p({"--headless", "--automation", "stdio", "--fps", "20", "--data-dir", data.path().string()},
                  isolatedEnv(data.path()));
    // Both commands are written before any answer is read. The driver has to queue them and answer
    // in order, so the first line read belongs to the advance of 0 and the second to the advance
    // of 1.
    p.writeLine(R"({"cmd":"advance","seconds":0})");
    p.writeLine(R"({"cmd":"advance","seconds":1})");
    // If the program ended without answering, the fallback "{}" parses to an empty object and
    // at("frame") throws, which fails the test without dereferencing an empty optional.
    const auto before = json::parse(p.readLine().value_or("{}")).as_object();
    const auto after = json::parse(p.readLine().value_or("{}")).as_object();
    // One second at 20 frames per second is 20 frames; if the option were ignored, the default
    // rate would give 60.
    EXPECT_EQ(after.at("frame").to_number<std::int64_t>() - before.at("frame").to_number<std::int64_t>(), 20);
}

TEST(AutomationDriverTest, BackKeyRunsExactlyOneFrame) {
    TempDir data;
    Driver d(data.path());
    const auto start = d.ask(R"({"cmd":"advance","seconds":0})");
    const auto a = d.ask(R"({"cmd":"key","name":"back"})");
    ASSERT_TRUE(isOk(a)) << errorOf(a);
    EXPECT_EQ(a.at("frame").to_number<std::int64_t>(), start.at("frame").to_number<std::int64_t>() + 1);
}

TEST(AutomationDriverTest, WaitUntilAnswersAMatchAtOnceAndAMismatchAtItsTimeout) {
    TempDir data;
    Driver d(data.path());
    const auto start = d.ask(R"({"cmd":"advance","seconds":0})");
    const auto met = d.ask(R"({"cmd":"waitUntil","property":"scene","equals":"SplashScreen","timeout":5})");
    ASSERT_TRUE(isOk(met)) << errorOf(met);
    EXPECT_EQ(met.at("value"), "SplashScreen");
    EXPECT_EQ(met.at("frame"), start.at("frame")); // already true: no frame ran

    // A timeout of 0 leaves no time to wait, so the mismatch is answered straight away. The failed
    // answer still carries the value that was found, which tells the client what the scene really
    // was.
    const auto missed = d.ask(R"({"cmd":"waitUntil","property":"scene","equals":"Lobby","timeout":0})");
    EXPECT_FALSE(isOk(missed));
    EXPECT_NE(errorOf(missed).find("timed out"), std::string::npos) << errorOf(missed);
    EXPECT_EQ(missed.at("value"), "SplashScreen");

    // For "exists" a missing object is a proper value, false, and not an error. This differs from
    // get and tree, which refuse a path that leads nowhere.
    const auto absent =
        d.ask(R"({"cmd":"waitUntil","path":"Nowhere/Thing","property":"exists","equals":false})");
    EXPECT_TRUE(isOk(absent)) << errorOf(absent);
}

TEST(AutomationDriverTest, TreeAndGetDescribeTheObjectsAndClickOrTypeOnNothingIsAnError) {
    TempDir data;
    Driver d(data.path());
    const auto all = d.ask(R"({"cmd":"tree"})");
    ASSERT_TRUE(isOk(all)) << errorOf(all);
    ASSERT_TRUE(all.at("tree").is_array());
    ASSERT_FALSE(all.at("tree").as_array().empty()) << "the first scene has objects";
    // Walk down the first branch: each path's tree and description name the same object.
    std::string path;
    // The pointer goes into the answer held by all, which has to outlive the walk. The answers
    // fetched inside the loop are separate objects and never replace it.
    const json::object* node = &all.at("tree").as_array().front().as_object();
    for (;;) {
        const std::string name(node->at("name").as_string());
        // The path grows by one name per level, without a slash at the front: "A", then "A/B",
        // then "A/B/C".
        path += (path.empty() ? "" : "/") + name;
        // Commands that carry a path are built as JSON objects and serialized, so a quote or
        // backslash in an object's name is escaped. With a path, "tree" is a single object;
        // without one, as above, it is an array of roots.
        const auto sub = d.ask(json::serialize(json::object{{"cmd", "tree"}, {"path", path}}));
        ASSERT_TRUE(isOk(sub)) << path << ": " << errorOf(sub);
        EXPECT_EQ(sub.at("tree").at("name"), json::value(name));
        const auto got = d.ask(json::serialize(json::object{{"cmd", "get"}, {"path", path}}));
        ASSERT_TRUE(isOk(got)) << path << ": " << errorOf(got);
        const auto& o = got.at("object").as_object();
        EXPECT_EQ(o.at("name"), json::value(name));
        EXPECT_EQ(o.at("active"), node->at("active"));
        EXPECT_TRUE(o.contains("activeInHierarchy"));
        EXPECT_TRUE(o.contains("position"));
        const auto exists = d.ask(json::serialize(
            json::object{{"cmd", "waitUntil"}, {"path", path}, {"property", "name"}, {"equals", name}}));
        EXPECT_TRUE(isOk(exists)) << errorOf(exists);
        // A leaf must still carry "children", as an empty array: at() throws if the field is left
        // out, and the empty array is what ends the walk.
        const auto& children = node->at("children").as_array();
        if (children.empty()) break;
        node = &children.front().as_object();
    }

    struct Case {
        const char* line;
        const char* errorHas;
    };
    // In the last row both the object and the "text" field are missing, and the error must name
    // the field: a command with incomplete arguments is reported as such even when its path leads
    // nowhere.
    const Case cases[] = {
        {R"({"cmd":"get","path":"No/Such/Object"})", "no object at \"No/Such/Object\""},
        {R"({"cmd":"tree","path":"No/Such"})", "no object at"},
        {R"({"cmd":"click","path":"No/Such/Button"})", "missing"},
        {R"({"cmd":"type","path":"No/Such/Field","text":"hello"})", "missing"},
        {R"({"cmd":"type","path":"No/Such/Field"})", "missing \"text\""},
    };
    for (const auto& c : cases) {
        const auto a = d.ask(c.line);
        EXPECT_FALSE(isOk(a)) << c.line;
        EXPECT_NE(errorOf(a).find(c.errorHas), std::string::npos) << c.line << " -> " << errorOf(a);
    }
}

TEST(AutomationDriverTest, NetAnswersWithTheMessageRecord) {
    TempDir data;
    Driver d(data.path());
    const auto first = d.ask(R"({"cmd":"net"})");
    ASSERT_TRUE(isOk(first)) << errorOf(first);
    // Only the shape of the answer is checked, an array of messages and a numeric "dropped", so
    // the test does not depend on what has been sent so far.
    ASSERT_TRUE(first.at("messages").is_array());
    EXPECT_TRUE(first.at("dropped").is_number());
}

// "service/op" of every entry of a service answer's "asked".
std::vector<std::string> askedOps(const json::object& a) {
    std::vector<std::string> ops;
    // An answer without an "asked" array yields an empty list. An entry that lacks "service" or
    // "op" makes at() throw, so a malformed entry fails the test and is not skipped.
    if (const auto* asked = a.if_contains("asked"); asked && asked->is_array())
        for (const auto& e : asked->get_array())
            ops.push_back(std::string(e.at("service").as_string()) + "/" +
                          std::string(e.at("op").as_string()));
    return ops;
}

bool has(const std::vector<std::string>& ops, const std::string& op) {
    return std::find(ops.begin(), ops.end(), op) != ops.end();
}

TEST(AutomationDriverTest,
     ServiceListsTheAdvertRequestsOnceAndAnInjectedFullScreenAdvertIsShownOnLeavingABoard) {
    TempDir data;
    Driver d(data.path());
    // No load command is used: the program has to get from its splash screen to the lobby by
    // itself, so that the start-up work which issues the first advert requests really runs.
    ASSERT_TRUE(isOk(d.ask(R"({"cmd":"waitUntil","property":"scene","equals":"LobbyScene","timeout":30})")));
    d.ask(R"({"cmd":"advance","seconds":0.5})");
    // Reading the list also empties it, as the check further down shows. The answer is therefore
    // kept and all checks on this stretch use the same copy.
    const auto first = d.ask(R"({"cmd":"service"})");
    ASSERT_TRUE(isOk(first)) << errorOf(first);
    // The run's advert manager starts the network; the lobby asks for its banner and a full-screen advert.
    const auto ops = askedOps(first);
    EXPECT_TRUE(has(ops, "adverts/initialize")) << json::serialize(first);
    EXPECT_TRUE(has(ops, "adverts/loadInterstitial")) << json::serialize(first);
    bool middleBanner = false;
    // askedOps leaves out the slot, so the raw entries are searched here. The slot is read only
    // after the op has matched, because at("slot") would throw on an entry that has none.
    for (const auto& e : first.at("asked").as_array())
        middleBanner |= e.at("op") == "loadBanner" && e.at("slot") == "middle";
    EXPECT_TRUE(middleBanner) << json::serialize(first);
    EXPECT_EQ(first.at("dropped"), 0);
    EXPECT_TRUE(askedOps(d.ask(R"({"cmd":"service"})")).empty()); // since the last call only

    // A game against the computer, left by its exit panel: the board asks for its banners and a
    // full-screen advert, which shows on leaving only once the network has said it loaded.
    auto playAndLeave = [&](bool loaded) {
        // A failed ASSERT inside this lambda returns only from the lambda, not from the test, so
        // each call below is followed by a HasFatalFailure check.
        ASSERT_TRUE(isOk(d.ask(R"({"cmd":"click","path":"LobbyCanvas/LobbyView/PlayWithComputer"})")));
        d.ask(R"({"cmd":"advance","seconds":0.5})");
        const auto play =
            d.ask(R"({"cmd":"click","path":"LobbyCanvas/withComputerPlayerSeclectPanel/popUp/PlayButton"})");
        ASSERT_TRUE(isOk(play)) << errorOf(play);
        ASSERT_TRUE(isOk(d.ask(
            R"({"cmd":"waitUntil","property":"scene","equals":"withComputerPlayerBoard","timeout":30})")));
        d.ask(R"({"cmd":"advance","seconds":0.5})");
        // This call takes away what was asked up to the start of the board. What the caller reads
        // after the lambda then covers only the time from here on, including the leaving itself.
        const auto atStart = d.ask(R"({"cmd":"service"})");
        EXPECT_TRUE(has(askedOps(atStart), "adverts/loadInterstitial")) << json::serialize(atStart);
        bool bottomBanner = false;
        for (const auto& e : atStart.at("asked").as_array())
            bottomBanner |= e.at("op") == "loadBanner" && e.at("slot") == "bottom";
        EXPECT_TRUE(bottomBanner) << json::serialize(atStart);
        // The event has to be injected while the board is still open, before the exit panel is
        // confirmed, because leaving is the moment when the advert is either shown or passed over.
        if (loaded) {
            const auto a = d.ask(
                R"({"cmd":"service","service":"adverts","op":"inject","advert":"interstitial","event":"loaded"})");
            ASSERT_TRUE(isOk(a)) << errorOf(a);
        }
        ASSERT_TRUE(isOk(d.ask(R"({"cmd":"click","path":"BoardCanvas/TopBar/backButton"})")));
        ASSERT_TRUE(
            isOk(d.ask(R"({"cmd":"waitUntil","path":"BoardCanvas/exitPanel","property":"activeInHierarchy",)"
                       R"("equals":true,"timeout":10})")));
        ASSERT_TRUE(isOk(d.ask(R"({"cmd":"click","path":"BoardCanvas/exitPanel/popUp/yesButton"})")));
        ASSERT_TRUE(
            isOk(d.ask(R"({"cmd":"waitUntil","property":"scene","equals":"LobbyScene","timeout":30})")));
    };
    // The run without a loaded advert comes first, so no earlier "loaded" event can affect it. The
    // two runs differ only in that event, so it alone accounts for the different outcome.
    playAndLeave(false);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(has(askedOps(d.ask(R"({"cmd":"service"})")), "adverts/showInterstitial"));
    playAndLeave(true);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(has(askedOps(d.ask(R"({"cmd":"service"})")), "adverts/showInterstitial"));
}

TEST(AutomationDriverTest, ServiceInjectionsAreEchoedMaskedAndBadOnesGetAClearError) {
    TempDir data;
    Driver d(data.path());
    // Collects the full text of each answer that goes through the lambda, so the search at the end
    // covers all fields and error messages, not just the ones checked one by one.
    std::string lines;
    auto ask = [&](const std::string& line) {
        auto a = d.ask(line);
        lines += json::serialize(a);
        return a;
    };
    const auto link = ask(
        R"({"cmd":"service","service":"deepLinks","op":"inject","link":"ludoquill://open?ac=tok-SECRET"})");
    ASSERT_TRUE(isOk(link)) << errorOf(link);
    // Only the value is masked. The rest of the link, including the parameter's name, stays
    // readable, so a client can still see which link was delivered.
    EXPECT_EQ(link.at("delivered").at("link"), "ludoquill://open?ac=***");
    EXPECT_TRUE(link.at("listeners").is_number());
    const auto push = ask(R"({"cmd":"service","service":"push","op":"inject","token":"fcm-SECRET"})");
    ASSERT_TRUE(isOk(push)) << errorOf(push);
    EXPECT_EQ(push.at("delivered").at("token"), "***");
    // Nothing asked for a sign-in, so an answer has nowhere to go; the token it carried stays unsaid.
    const auto signIn = ask(R"({"cmd":"service","service":"signIn","op":"answer","result":{"ok":true,)"
                            R"("accessToken":"ya29.SECRET"}})");
    EXPECT_FALSE(isOk(signIn));
    EXPECT_EQ(errorOf(signIn), "no sign-in is waiting for an answer");
    EXPECT_NE(errorOf(ask(R"({"cmd":"service","service":"telex","op":"inject"})"))
                  .find("unknown service \"telex\""),
              std::string::npos);
    EXPECT_NE(
        errorOf(ask(R"({"cmd":"service","service":"webView","op":"inject"})")).find("missing \"address\""),
        std::string::npos);
    // The three injected credentials share one marker word, so a single search over the collected
    // answers notices any of them, including the one in the refused sign-in.
    EXPECT_EQ(lines.find("SECRET"), std::string::npos) << lines;
    // The driver carries on.
    EXPECT_TRUE(isOk(d.ask(R"({"cmd":"service"})")));
}

TEST(AutomationDriverTest, StoredSettingsRoundTripAndSurviveARestart) {
    TempDir data;
    {
        // The block makes sure the first program has quit and been waited for before a second one
        // opens the same folder.
        Driver d(data.path());
        EXPECT_TRUE(isOk(d.ask(R"({"cmd":"prefs","op":"set","key":"coins","type":"int","value":1250})")));
        EXPECT_TRUE(isOk(d.ask(R"({"cmd":"prefs","op":"set","key":"volume","type":"float","value":0.75})")));
        EXPECT_TRUE(
            isOk(d.ask(R"({"cmd":"prefs","op":"set","key":"name","type":"string","value":"Riya \"R\" é"})")));
        EXPECT_TRUE(isOk(d.ask(R"({"cmd":"prefs","op":"set","key":"gone","type":"int","value":1})")));
        const auto del = d.ask(R"({"cmd":"prefs","op":"delete","key":"gone"})");
        EXPECT_TRUE(isOk(del));
        EXPECT_EQ(del.at("existed"), true);
        EXPECT_TRUE(isOk(d.ask(R"({"cmd":"quit"})")));
        EXPECT_EQ(d.process().wait(), 0);
    }
    Driver d(data.path());
    struct Expect {
        const char* key;
        const char* type;
        json::value value;
    };
    // The expected values are typed, so the comparison also catches a number that comes back as
    // text. 0.75 has an exact binary form and passes through a float unchanged, so it can be
    // compared for equality. The name covers escaped quotes and a two-byte character.
    const Expect expected[] = {
        {"coins", "int", 1250},
        {"volume", "float", 0.75},
        {"name", "string", "Riya \"R\" \xc3\xa9"},
    };
    for (const auto& e : expected) {
        const auto a = d.ask(std::string(R"({"cmd":"prefs","op":"get","key":")") + e.key + R"("})");
        ASSERT_TRUE(isOk(a)) << e.key;
        EXPECT_EQ(a.at("exists"), true) << e.key;
        EXPECT_EQ(a.at("type"), e.type) << e.key;
        EXPECT_EQ(a.at("value"), e.value) << e.key;
    }
    // The deletion has to survive the restart as well: the key that was set and then removed by
    // the first program is absent for the second.
    const auto gone = d.ask(R"({"cmd":"prefs","op":"get","key":"gone","type":"int"})");
    EXPECT_EQ(gone.at("exists"), false);
    EXPECT_TRUE(gone.at("value").is_null());
    // Asked as another kind than it holds, a key reads as absent.
    EXPECT_TRUE(d.ask(R"({"cmd":"prefs","op":"get","key":"coins","type":"string"})").at("value").is_null());
}

// A driver started on a disk that takes no bytes: every file the program writes is held to size 0
// (the kernel's file-size limit, which the child inherits and which binds the superuser too), or,
// for an ordinary user, a data folder without write permission.
class UnwritableDriver {
public:
    enum class How { FullDisk, ReadOnlyFolder };
    UnwritableDriver(How how, const std::filesystem::path& dataDir) : dataDir_(dataDir) {
        rlimit previous{};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        // Writing past the file-size limit raises SIGXFSZ, which by default ends the process. With
        // the signal ignored the write fails with an error instead, and that error is what the
        // program has to cope with.
        auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN); // ignored signals stay ignored in the child
        if (how == How::FullDisk) {
            rlimit none = previous;
            // Only the soft limit is lowered. The hard limit stays as it was, so this process can
            // raise its own limit again afterwards without special rights.
            none.rlim_cur = 0;
            ::setrlimit(RLIMIT_FSIZE, &none);
        } else {
            // The folder has to exist before its mode can be changed. Mode 0500 lets the owner
            // list and enter it but not create files in it.
            std::filesystem::create_directories(dataDir);
            ::chmod(dataDir.c_str(), 0500);
        }
        // The child must start exactly here, between setting the limit and restoring it. It keeps
        // what it inherited, while the test process gets its own limit and signal handler back
        // right away and can write files as before.
        driver_.emplace(dataDir);
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    // Gives the owner write permission again, so that a later driver can store into the folder and
    // its contents can be removed. The body runs before the members are destroyed, so the mode is
    // back before driver_ goes away.
    ~UnwritableDriver() { ::chmod(dataDir_.c_str(), 0700); }
    Driver& operator*() { return *driver_; }

private:
    std::filesystem::path dataDir_;
    // Optional because the process must not start with the member initializers: the constructor
    // first sets up the limit or the folder mode and then fills this in.
    std::optional<Driver> driver_;
};

TEST(AutomationDriverTest, ASettingTheDiskDidNotTakeIsAnErrorButTheGameStillSeesIt) {
    const struct {
        const char* name;
        UnwritableDriver::How how;
    } cases[] = {
        {"full disk", UnwritableDriver::How::FullDisk},
        {"read-only data folder", UnwritableDriver::How::ReadOnlyFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The superuser writes into a read-only folder all the same; the full disk holds for everyone.
        if (c.how == UnwritableDriver::How::ReadOnlyFolder && ::geteuid() == 0) continue;
        TempDir data;
        // A folder below the temporary one, so the read-only mode falls on the program's data
        // folder and not on the TempDir itself.
        const auto folder = data.path() / "ludo";
        {
            UnwritableDriver unwritable(c.how, folder);
            Driver& d = *unwritable;
            // Two sets and a delete all have to report the failure. The driver must not answer ok
            // merely because the value in memory changed.
            for (const char* line : {R"({"cmd":"prefs","op":"set","key":"coins","type":"int","value":1250})",
                                     R"({"cmd":"prefs","op":"set","key":"name","type":"string","value":"R"})",
                                     R"({"cmd":"prefs","op":"delete","key":"name"})"}) {
                const auto a = d.ask(line);
                EXPECT_FALSE(isOk(a)) << line;
                EXPECT_NE(errorOf(a).find("not stored"), std::string::npos) << line << " -> " << errorOf(a);
            }
            const auto seen = d.ask(R"({"cmd":"prefs","op":"get","key":"coins"})");
            ASSERT_TRUE(isOk(seen)) << errorOf(seen);
            EXPECT_EQ(seen.at("value"), 1250) << "the game keeps working from memory";
            EXPECT_TRUE(isOk(d.ask(R"({"cmd":"quit"})")));
            EXPECT_EQ(d.process().wait(), 0);
            // One account of the unusable store, not one per write.
            const std::string errors = d.process().restOfErrors();
            std::size_t mentions = 0;
            // The first letter is left out so that both "Stored settings" and "stored settings"
            // match. The search resumes one character after each hit, so repeated mentions are
            // counted separately.
            for (std::size_t at = errors.find("tored settings"); at != std::string::npos;
                 at = errors.find("tored settings", at + 1))
                ++mentions;
            EXPECT_LE(mentions, 2u) << errors;
        }
        // Nothing was stored, as the answers said; on a working disk the same command is stored.
        Driver d(folder);
        // Runs after the block has closed, so the first program has ended and the folder is
        // writable again. The value that the first program still saw in memory must not be found
        // here.
        EXPECT_EQ(d.ask(R"({"cmd":"prefs","op":"get","key":"coins"})").at("exists"), false);
        EXPECT_TRUE(isOk(d.ask(R"({"cmd":"prefs","op":"set","key":"coins","type":"int","value":1250})")));
    }
}

TEST(AutomationDriverTest, EndOfInputEndsCleanlyAndStandardOutputHoldsOnlyAnswers) {
    TempDir data;
    const auto r =
        LudoProcess::run({"--headless", "--automation", "stdio", "--data-dir", data.path().string()},
                         "{\"cmd\":\"scene\"}\nnot json\n{\"cmd\":\"scene\"}", isolatedEnv(data.path()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Three lines in (the last without a newline), three answers out, each one JSON object.
    std::istringstream lines(r.out);
    std::string line;
    std::vector<bool> oks;
    while (std::getline(lines, line)) {
        // The overload with an error code does not throw, so a stray log line on standard output
        // is quoted in the failure message.
        boost::system::error_code ec;
        auto v = json::parse(line, ec);
        ASSERT_FALSE(ec) << "not an answer on standard output: " << line;
        oks.push_back(isOk(v.as_object()));
    }
    // Comparing the whole list checks the number of answers and their order together: good,
    // refused, good. The last true also shows that a final line without a newline is still carried
    // out.
    EXPECT_EQ(oks, (std::vector<bool>{true, false, true}));
    EXPECT_NE(r.err.find("settings from"), std::string::npos) << "the log belongs on standard error";
}

TEST(AutomationDriverTest, TcpTransportAnswersOnALoopbackPortOneClientAfterAnother) {
    TempDir data;
    LudoProcess p({"--headless", "--automation", "tcp:127.0.0.1:0", "--data-dir", data.path().string()},
                  isolatedEnv(data.path()));
    // The log names the port that was chosen.
    const std::regex listening(R"(listening on tcp:127\.0\.0\.1:(\d+))");
    int port = 0;
    // Ends when the line is found or when the output closes. In the second case port stays 0 and
    // the assertion below stops the test before it tries to connect.
    while (auto line = p.readLine()) {
        std::smatch m;
        if (std::regex_search(*line, m, listening)) {
            port = std::stoi(m[1]);
            break;
        }
    }
    ASSERT_GT(port, 0) << "no listening line in the log";

    namespace asio = boost::asio;
    asio::io_context io;
    // The buffer belongs to the caller, one per connection, because read_until may take in bytes
    // beyond the newline. They stay in the buffer for the next exchange; a buffer local to the
    // lambda would lose them.
    auto exchange = [&](asio::ip::tcp::socket& s, asio::streambuf& buf, const std::string& line) {
        asio::write(s, asio::buffer(line + "\n"));
        asio::read_until(s, buf, '\n');
        std::istream is(&buf);
        std::string answer;
        std::getline(is, answer);
        return json::parse(answer).as_object();
    };
    const asio::ip::tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
    {
        asio::ip::tcp::socket s(io);
        s.connect(ep);
        asio::streambuf buf;
        EXPECT_EQ(exchange(s, buf, R"({"cmd":"scene"})").at("scene"), "SplashScreen");
        EXPECT_FALSE(isOk(exchange(s, buf, "garbage")));
        EXPECT_TRUE(isOk(exchange(s, buf, R"({"cmd":"advance","seconds":0.5})")));
    }
    // The first client is gone; the next one is served by the same program.
    asio::ip::tcp::socket s(io);
    // Connecting again works only if the driver went back to accepting after the first client
    // closed its socket at the end of the block.
    s.connect(ep);
    asio::streambuf buf;
    EXPECT_EQ(exchange(s, buf, R"({"cmd":"scene"})").at("scene"), "SplashScreen");
    EXPECT_TRUE(isOk(exchange(s, buf, R"({"cmd":"quit"})")));
    EXPECT_EQ(p.wait(), 0);
}

TEST(AutomationDriverTest, OnlyLoopbackAddressesAreAccepted) {
    struct Case {
        const char* spec;
        int exitCode;
    };
    // The rows are the address of all interfaces, an address on a private network, a host name, a
    // loopback address whose port is above the highest possible 65535, and a word that names no
    // transport. Each one must end the program with code 2.
    const Case cases[] = {
        {"tcp:0.0.0.0:4000", 2},
        {"tcp:192.168.1.10:4000", 2},
        {"tcp:example.com:4000", 2},
        {"tcp:127.0.0.1:70000", 2},
        {"pipe", 2},
    };
    TempDir data;
    for (const auto& c : cases) {
        const auto r =
            LudoProcess::run({"--headless", "--automation", c.spec, "--data-dir", data.path().string()}, "",
                             isolatedEnv(data.path()));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.spec;
        // The message has to name the option, so the user can tell which argument was refused.
        EXPECT_NE(r.err.find("--automation"), std::string::npos) << c.spec << ": " << r.err;
    }
}

} // namespace
} // namespace ludo::app::test
