// The real web page companion (WebKitGTK) against the reference operator: the player's cookie
// reaches the API host's payment page, and no other host, even one on the same machine and port.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "frontend/desktop/DesktopWebViewService.hpp"
#include "server/ServerHarness.hpp"
#include "support/ServerLogCapture.hpp"

namespace {

using ludo::frontend::DesktopWebViewService;
using ludo::server::testing::ServerHarness;

TEST(WebViewCompanionTest, TheCookieGoesToTheApiHostOnly) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./test.sh runs these under xvfb-run)";
#ifndef LUDO_WEBVIEW_BINARY
    GTEST_SKIP() << "ludo-webview is not built (no WebKitGTK)";
#else
    ServerHarness server(ludo::server::testing::fastConfig(), true);
    const std::string token = server.seed("web@example.com", "web-pass-1", "Web");
    ludo::testsupport::ServerLogCapture capture(256);
    const auto& ring = capture.ring();
    auto answered = [&](const std::string& line) {
        for (const auto& l : ring->last_formatted())
            if (l.find(line) != std::string::npos) return true;
        return false;
    };

    ludo::frontend::DesktopWebViewSettings settings;
    settings.program = LUDO_WEBVIEW_BINARY;
    // The pages load over https, so the companion is handed the harness's own certificate file.
    settings.caFile = server.tls().certFile().string();
    DesktopWebViewService web(settings);
    std::vector<std::string> loaded, errors;
    auto a = web.navigatedEvent.add([&](const std::string& u) { loaded.push_back(u); });
    auto b = web.pageErrorEvent.add([&](const std::string& e) { errors.push_back(e); });
    // Polls every 10 ms for at most 30 seconds. The predicate is asked once more at the end, so a
    // timeout returns false instead of hanging the test.
    auto pollUntil = [&](auto done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < until) {
            web.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    const std::string port = std::to_string(server.apiPort());
    auto page = [&](const std::string& host, const char* amount) {
        ludo::engine::WebViewRequest r("https://" + host + ":" + port + "/api/payment/cashfree/" + amount);
        r.cookies.emplace_back("https://127.0.0.1:" + port + "/api/", "ua=" + token, true, true);
        r.caughtSchemes = {"add-cash-success", "add-cash-failed"};
        return r;
    };

    web.open(page("127.0.0.1", "250"));
    ASSERT_TRUE(pollUntil([&] { return !loaded.empty(); })) << (errors.empty() ? "" : errors.front());
    EXPECT_TRUE(answered("GET /api/payment/cashfree/250 -> 200")) << "the API host got the player's cookie";

    // The same server under another name is another host: no cookie, so the page refuses.
    loaded.clear();
    web.open(page("localhost", "100"));
    // An error ends the wait as well as a load, because only the logged 401 decides the result.
    ASSERT_TRUE(pollUntil([&] { return !loaded.empty() || !errors.empty(); }));
    EXPECT_TRUE(answered("GET /api/payment/cashfree/100 -> 401")) << (errors.empty() ? "" : errors.front());
    web.close();
#endif
}

} // namespace
