// The desktop web view service against a stand-in companion (a shell script speaking the line
// protocol, which writes down every line it was sent): what reaches the companion, the events that
// come back, the close that ends it, and a companion that dies or is missing.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "engine/core/Log.hpp"
#include "engine/services/ServiceRecord.hpp"
#include "frontend/desktop/DesktopWebViewService.hpp"

namespace ludo::frontend::test {
namespace {

namespace fs = std::filesystem;
constexpr const char* kToken = "tok-9c1e55-secret";

// Each line is written to the log before it is answered, so a test that has seen an event can
// count on finding its command in the log. The answer to open echoes the address still escaped.
// The first number after a loaded address tells whether there is a page behind. A reload sends
// three events in a row, with closerequest last.
constexpr const char* kStandIn = R"(#!/bin/bash
echo ready
while IFS= read -r line; do
  printf '%s\n' "$line" >> "$STANDIN_LOG"
  case "$line" in
    "open "*) echo "loaded ${line#open } 0 0" ;;
    back) echo "loaded back 0 0" ;;
    forward) echo "loaded forward 1 0" ;;
    reload) echo "caught add-cash-success%3A%2F%2Fpaid%3Famount%3D250"; echo "error - page%20gone"; echo "closerequest" ;;
    quit) exit 0 ;;
  esac
done
)";

class DesktopWebViewServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ludo-webview-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        program_ = dir_ / "standin";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk, and no longer open for writing, before it is made executable and started.
        std::ofstream(program_) << kStandIn;
        fs::permissions(program_, fs::perms::owner_all);
        log_ = dir_ / "sent.log";
        ::setenv("STANDIN_LOG", log_.c_str(), 1);
        engine::Log::setEnabled(true);
        // The hook keeps a pointer to this fixture, so TearDown() has to remove it before the
        // fixture is destroyed.
        engine::Log::setHook([this](engine::LogLevel, std::string_view line) { lines_.emplace_back(line); });
    }
    void TearDown() override {
        engine::Log::setHook(nullptr);
        ::unsetenv("STANDIN_LOG");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    DesktopWebViewSettings settings() {
        DesktopWebViewSettings s;
        s.program = program_.string();
        s.caFile = "/etc/dev-ca.pem";
        // Halves the frame and shifts it by 10 and 20. The frame {0, 200, 1080, 1720} of request()
        // becomes x 10, y 20 + 100 = 120, width 540 and height 860, which is the frame line the
        // first test looks for.
        s.place = [](const engine::WebFrame& f) -> std::optional<ScreenRect> {
            return ScreenRect{10 + static_cast<int>(f.x / 2), 20 + static_cast<int>(f.y / 2),
                              static_cast<int>(f.width / 2), static_cast<int>(f.height / 2)};
        };
        return s;
    }
    static engine::WebViewRequest request() {
        engine::WebViewRequest r;
        r.url = "https://api.test:8443/api/payment/cashfree/250";
        r.cookies.push_back({"https://api.test:8443/api/", std::string("ua=") + kToken, true, true});
        r.caughtSchemes = {"add-cash-success", "add-cash-failed"};
        r.frame = {0, 200, 1080, 1720};
        return r;
    }
    std::string sent() const {
        std::ifstream in(log_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Asks done() once more at the end, so a condition met by the last poll before the limit still
    // counts.
    template <class Done> bool pollUntil(DesktopWebViewService& s, Done done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) {
            s.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Signal 0 delivers nothing and just tests whether the process exists. An ended child that has
    // not been waited for still exists, so false also means it was reaped. The pid > 0 check
    // matters because kill() with 0 addresses the caller's own process group.
    static bool alive(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

    fs::path dir_, program_, log_;
    std::vector<std::string> lines_;
};

TEST_F(DesktopWebViewServiceTest, ThePageGetsItsCookieFlagsSchemesAndPlaceAndItsEventsComeBack) {
    DesktopWebViewService web(settings());
    std::vector<std::string> loaded, messages, errors;
    int closeRequests = 0;
    auto a = web.navigatedEvent.add([&](const std::string& u) { loaded.push_back(u); });
    auto b = web.messageEvent.add([&](const std::string& m) { messages.push_back(m); });
    auto c = web.pageErrorEvent.add([&](const std::string& e) { errors.push_back(e); });
    auto d = web.closeRequestedEvent.add([&] { ++closeRequests; });

    web.open(request());
    EXPECT_TRUE(web.isOpen());
    ASSERT_TRUE(pollUntil(web, [&] { return !loaded.empty(); }));
    EXPECT_EQ(loaded[0], "https://api.test:8443/api/payment/cashfree/250");
    const std::string lines = sent();
    EXPECT_NE(
        lines.find(std::string("cookie https%3A%2F%2Fapi.test%3A8443%2Fapi%2F ua ") + kToken + " 1 1\n"),
        std::string::npos)
        << lines;
    // The certificate file is tied to the bare host name: the port 8443 of the page's address is
    // left out.
    EXPECT_NE(lines.find("trust %2Fetc%2Fdev-ca.pem api.test\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("scheme add-cash-success\nscheme add-cash-failed\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("frame 10 120 540 860\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("open https%3A%2F%2Fapi.test%3A8443%2Fapi%2Fpayment%2Fcashfree%2F250\n"),
              std::string::npos);
    // The cookie comes before the page that needs it.
    EXPECT_LT(lines.find("cookie "), lines.find("open "));

    web.reload();
    // The close request is the last of the three events a reload brings, so the message and the
    // error have arrived once it is counted.
    ASSERT_TRUE(pollUntil(web, [&] { return closeRequests == 1; }));
    EXPECT_EQ(messages, std::vector<std::string>{"add-cash-success://paid?amount=250"});
    EXPECT_EQ(errors, std::vector<std::string>{"page gone"});
    EXPECT_FALSE(web.canGoBack());
    web.forward();
    ASSERT_TRUE(pollUntil(web, [&] { return loaded.size() == 2; }));
    EXPECT_TRUE(web.canGoBack()) << "the companion said there is a page behind";
    web.back();
    ASSERT_TRUE(pollUntil(web, [&] { return loaded.size() == 3; }));
    EXPECT_FALSE(web.canGoBack());

    for (const auto& l : lines_)
        EXPECT_EQ(l.find(kToken), std::string::npos) << l;
    // drain() reads the records kept for the whole process, the second place besides the log where
    // the cookie's value must not turn up.
    for (const auto& e : engine::ServiceRecord::process().drain()) {
        const std::string fields = boost::json::serialize(e.fields);
        EXPECT_EQ(fields.find(kToken), std::string::npos) << fields;
    }
}

TEST_F(DesktopWebViewServiceTest, CloseEndsTheCompanionADeadOneClosesThePageAndAMissingOneIsAnError) {
    DesktopWebViewService web(settings());
    std::string shown;
    auto a = web.navigatedEvent.add([&](const std::string& u) { shown = u; });
    web.open(request());
    const pid_t first = web.companion();
    ASSERT_TRUE(alive(first));
    ASSERT_TRUE(pollUntil(web, [&] { return !shown.empty(); }));
    web.close();
    EXPECT_FALSE(web.isOpen());
    EXPECT_EQ(web.companion(), 0);
    // The pid was saved before close(), which resets companion() to 0. Polling goes on after the
    // close because the process needs time to read quit, exit and be reaped.
    ASSERT_TRUE(pollUntil(web, [&] { return !alive(first); })) << "a closed page leaves no process behind";
    EXPECT_NE(sent().find("quit\n"), std::string::npos);

    web.open(request());
    const pid_t second = web.companion();
    ASSERT_TRUE(alive(second));
    EXPECT_NE(second, first);
    // SIGKILL leaves the companion no chance to send a last line, so the service must notice the
    // end of the process by itself.
    ASSERT_EQ(::kill(second, SIGKILL), 0);
    ASSERT_TRUE(pollUntil(web, [&] { return !web.isOpen(); })) << "the page went with its process";
    EXPECT_EQ(web.companion(), 0);
    web.open(request());
    EXPECT_TRUE(web.isOpen()) << "the next page starts a new companion";
    EXPECT_TRUE(alive(web.companion()));

    // The game ends: its page goes with it (the service waits for the companion on its way out).
    std::optional<DesktopWebViewService> leaving(std::in_place, settings());
    leaving->open(request());
    const pid_t third = leaving->companion();
    ASSERT_TRUE(alive(third));
    leaving.reset();
    // No poll lies between the reset and this check, so it holds only if the destructor itself
    // waited for the process to end.
    EXPECT_FALSE(alive(third));

    auto missing = settings();
    missing.program = (dir_ / "no-such-program").string();
    DesktopWebViewService none(missing);
    std::vector<std::string> errors;
    auto sub = none.pageErrorEvent.add([&](const std::string& e) { errors.push_back(e); });
    none.open(request());
    EXPECT_FALSE(none.isOpen());
    // The error arrives during open() itself, as nothing polls this service.
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(DesktopWebViewServiceTest, ProtocolWordsRoundTripThroughTheEscaping) {
    // The words of a line are parted by spaces and the lines by newlines, so an escaped word may
    // contain neither. The literal with the high bytes is split because a hex escape would
    // otherwise take in the digits after it.
    for (const std::string& text :
         {std::string("plain"), std::string("two words"), std::string("a\nline"), std::string("ua=x;y%z"),
          std::string("\xe2\x82\xb9"
                      "200"),
          std::string()}) {
        const std::string w = DesktopWebViewService::word(text);
        EXPECT_EQ(w.find(' '), std::string::npos) << text;
        EXPECT_EQ(w.find('\n'), std::string::npos) << text;
        EXPECT_EQ(DesktopWebViewService::unword(w), text);
    }
    // An empty word would vanish between two spaces and shift the words after it, so it travels as
    // a dash.
    EXPECT_EQ(DesktopWebViewService::word(""), "-");
}

} // namespace
} // namespace ludo::frontend::test
