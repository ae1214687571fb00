// DesktopWebViewService: the in-app web page of the desktop, shown by the ludo-webview companion
// (WebKitGTK in its own process), started on the first page and driven over a socket pair with a
// line protocol; its events are read without waiting in poll(), once per frame.
//
// Cookies travel to the companion over that socket only (never in its arguments or environment)
// and are never logged. Closing the page ends the companion (and the WebKit processes it runs), so
// a closed page costs no memory; the next page starts a new one, as after a crash.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/services/WebViewService.hpp"

namespace ludo::frontend {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

struct DesktopWebViewSettings {
    std::string program; ///< the companion; found on PATH unless it holds a slash
    std::string caFile;  ///< a development operator's own certificate, trusted for the page's hosts
    /// Where a canvas area is on the screen now (the window backend knows); none: not shown.
    std::function<std::optional<ScreenRect>(const engine::WebFrame&)> place;
};

class DesktopWebViewService final : public engine::WebViewService {
public:
    explicit DesktopWebViewService(DesktopWebViewSettings settings);
    ~DesktopWebViewService() override;
    DesktopWebViewService(const DesktopWebViewService&) = delete;
    DesktopWebViewService& operator=(const DesktopWebViewService&) = delete;

    void open(const engine::WebViewRequest& request) override;
    bool isOpen() const override { return open_; }
    bool canGoBack() const override { return open_ && canGoBack_; }
    void back() override;
    void forward() override;
    void reload() override;
    void close() override;
    void poll() override;

    /// The companion's process id while it runs (benchmarks, tests); 0 otherwise.
    pid_t companion() const { return pid_; }
    /// The address the page showed last; empty when closed.
    const std::string& currentUrl() const { return current_; }

    /// The protocol's escaping of one word ("-" for an empty one).
    static std::string word(const std::string& text);
    static std::string unword(const std::string& word);

private:
    bool start();
    void stop();
    bool send(const std::string& line);
    void handle(const std::string& line);
    void placeWindow(bool force);
    /// Tells the running companion to end without waiting for it; reaped later.
    void retire();
    void reap(bool block);

    DesktopWebViewSettings settings_;
    pid_t pid_ = 0;
    int fd_ = -1;
    std::string input_;
    bool open_ = false;
    bool canGoBack_ = false;
    std::string current_;
    engine::WebFrame frame_;
    std::optional<ScreenRect> placed_;
    struct Retired {
        pid_t pid;
        std::chrono::steady_clock::time_point killAt;
        bool killed = false;
    };
    std::vector<Retired> retired_;
};

} // namespace ludo::frontend
