/*
 * Runs a companion program that shows a web page, and talks to it in text lines over a socket pair
 * that serves as its standard input and output. open() starts the companion if needed, sends the
 * page's settings and then its address. poll() has to be called regularly: it reads the replies,
 * turns them into events and keeps the window's place up to date. pid_ and fd_ belong to the
 * current companion, while former ones wait in retired_ until reap() collects them.
 */
#include "frontend/desktop/DesktopWebViewService.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "engine/core/Log.hpp"
#include "engine/services/ServiceRecord.hpp"

extern char** environ;

namespace ludo::frontend {

namespace {

// Cuts at each single space. Even an empty line gives one element, so handle() may read w[0]
// unchecked. "caught a%20b" gives "caught" and "a%20b".
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = line.find(' ', at);
        out.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

std::string hostOf(const std::string& address) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
    // An address that curl cannot parse gives an empty host, which open() skips when it sends the
    // trust lines.
    if (!u || curl_url_set(u.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return {};
    char* host = nullptr;
    if (curl_url_get(u.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host) return {};
    std::string s(host);
    curl_free(host);
    return s;
}

} // namespace

DesktopWebViewService::DesktopWebViewService(DesktopWebViewSettings settings)
    : settings_(std::move(settings)) {}

DesktopWebViewService::~DesktopWebViewService() {
    stop();
}

// Percent-encoding turns a space into %20 and a line break into %0A, so a value stays one word of
// one line. Empty text travels as "-", which unword() turns back.
std::string DesktopWebViewService::word(const std::string& text) {
    if (text.empty()) return "-";
    std::unique_ptr<char, decltype(&curl_free)> e(
        curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), &curl_free);
    return e ? std::string(e.get()) : std::string("-");
}

std::string DesktopWebViewService::unword(const std::string& w) {
    if (w == "-") return {};
    int length = 0;
    std::unique_ptr<char, decltype(&curl_free)> u(
        curl_easy_unescape(nullptr, w.data(), static_cast<int>(w.size()), &length), &curl_free);
    return u ? std::string(u.get(), static_cast<std::size_t>(length)) : std::string();
}

bool DesktopWebViewService::start() {
    if (pid_ > 0) return true;
    int pair[2];
    // Both ends close on exec, but the dup2 copies on descriptors 0 and 1 stay open in the child.
    // The parent closes its own pair[1] after the spawn; otherwise recv() in poll() would never
    // report that the companion ended.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        engine::Log::warn("Web page: no socket for the companion ({})", std::strerror(errno));
        return false;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, pair[1], STDOUT_FILENO);
    std::string program = settings_.program.empty() ? std::string("ludo-webview") : settings_.program;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    const int rc = program.find('/') == std::string::npos
                       ? ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ)
                       : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (rc != 0) {
        ::close(pair[0]);
        engine::Log::warn("Web page: cannot start {} ({})", program, std::strerror(rc));
        return false;
    }
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    fd_ = pair[0];
    input_.clear();
    engine::Log::info("Web page companion started (process {})", pid_);
    return true;
}

// Lets the companion go without waiting for its exit: its pid moves to retired_ with a deadline
// two seconds away. Does nothing when there is no companion, so close() and stop() may be
// repeated.
void DesktopWebViewService::retire() {
    if (pid_ <= 0) return;
    send("quit");
    ::shutdown(fd_, SHUT_WR);
    ::close(fd_);
    retired_.push_back({pid_, std::chrono::steady_clock::now() + std::chrono::seconds(2)});
    fd_ = -1;
    pid_ = 0;
    open_ = false;
    input_.clear();
}

void DesktopWebViewService::reap(bool block) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!retired_.empty()) {
        for (auto it = retired_.begin(); it != retired_.end();) {
            int status = 0;
            // Nonzero is either the collected pid or an error such as no such child; both end the
            // tracking.
            if (::waitpid(it->pid, &status, WNOHANG) != 0) {
                it = retired_.erase(it);
                continue;
            }
            // A companion that does not end when told is ended.
            if (!it->killed && std::chrono::steady_clock::now() >= it->killAt) {
                ::kill(it->pid, SIGTERM);
                it->killed = true;
            }
            ++it;
        }
        if (!block || retired_.empty()) break;
        if (std::chrono::steady_clock::now() >= until)
            for (auto& r : retired_)
                if (!r.killed) {
                    ::kill(r.pid, SIGTERM);
                    r.killed = true;
                }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void DesktopWebViewService::stop() {
    retire();
    reap(true);
}

bool DesktopWebViewService::send(const std::string& line) {
    if (fd_ < 0) return false;
    std::string out = line + "\n";
    std::size_t at = 0;
    // The deadline covers the whole line, not each attempt. A full socket buffer is retried every
    // millisecond until then, and MSG_NOSIGNAL makes a vanished reader an error instead of a
    // SIGPIPE.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (at < out.size()) {
        const ssize_t n = ::send(fd_, out.data() + at, out.size() - at, MSG_NOSIGNAL);
        if (n > 0) {
            at += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            engine::Log::warn("Web page: the companion stopped listening");
            return false;
        }
    }
    return true;
}

void DesktopWebViewService::placeWindow(bool force) {
    std::optional<ScreenRect> r;
    if (settings_.place) r = settings_.place(frame_);
    // Without a placement function, or when it gives nothing, the frame's numbers are halved and
    // cut to whole ones: x 101 and width 800 become 50 and 400.
    if (!r)
        r = ScreenRect{static_cast<int>(frame_.x / 2), static_cast<int>(frame_.y / 2),
                       static_cast<int>(frame_.width / 2), static_cast<int>(frame_.height / 2)};
    // poll() comes here on each call while a page is open, so an unchanged rectangle is not sent
    // again. open() forces it, since a new companion knows no rectangle even if placed_ still
    // holds an equal one.
    if (!force && placed_ == r) return;
    placed_ = r;
    send("frame " + std::to_string(r->x) + " " + std::to_string(r->y) + " " + std::to_string(r->width) + " " +
         std::to_string(r->height));
}

void DesktopWebViewService::open(const engine::WebViewRequest& request) {
    engine::ServiceRecord::process().record("webView", "open", {{"url", request.url}});
    // close() retires the process, so a page that replaces an open one gets a fresh companion.
    if (open_) close();
    reap(false);
    if (!start()) {
        pageErrorEvent.raise("the web page companion could not start");
        return;
    }
    std::set<std::string> hosts{hostOf(request.url)};
    for (const auto& c : request.cookies) {
        // Only the first "=" separates: "sid=a=b" gives the name "sid" and the value "a=b".
        // Without one, the whole text is the name.
        const auto eq = c.cookie.find('=');
        const std::string name = c.cookie.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : c.cookie.substr(eq + 1);
        send("cookie " + word(c.address) + " " + word(name) + " " + word(value) + " " +
             (c.secure ? "1" : "0") + " " + (c.httpOnly ? "1" : "0"));
        hosts.insert(hostOf(c.address));
    }
    if (!settings_.caFile.empty())
        for (const auto& h : hosts)
            if (!h.empty()) send("trust " + word(settings_.caFile) + " " + word(h));
    for (const auto& s : request.caughtSchemes)
        send("scheme " + word(s));
    frame_ = request.frame;
    placeWindow(true);
    send(std::string("zoom ") + (request.zoom ? "1" : "0"));
    // Sent last, so the cookies, trust, schemes, frame and zoom reach the companion before the
    // address. Only this send decides whether the open succeeded.
    if (!send("open " + word(request.url))) {
        pageErrorEvent.raise("the web page companion stopped");
        stop();
        return;
    }
    open_ = true;
    canGoBack_ = false;
    current_ = request.url;
}

void DesktopWebViewService::back() {
    engine::ServiceRecord::process().record("webView", "back");
    // canGoBack_ comes from the latest "loaded" line and is false until the first one.
    if (open_ && canGoBack_) send("back");
}

void DesktopWebViewService::forward() {
    engine::ServiceRecord::process().record("webView", "forward");
    if (open_) send("forward");
}

void DesktopWebViewService::reload() {
    engine::ServiceRecord::process().record("webView", "reload");
    if (open_) send("reload");
}

void DesktopWebViewService::close() {
    engine::ServiceRecord::process().record("webView", "close");
    retire();
    open_ = false;
    canGoBack_ = false;
    current_.clear();
}

void DesktopWebViewService::handle(const std::string& line) {
    const auto w = split(line);
    const std::string& verb = w[0];
    // The word count is part of the match: a "loaded" line without exactly three arguments ends in
    // the unknown branch.
    if (verb == "loaded" && w.size() == 4) {
        current_ = unword(w[1]);
        canGoBack_ = w[2] == "1";
        engine::ServiceRecord::process().record("webView", "loaded", {{"url", current_}});
        navigatedEvent.raise(current_);
    } else if (verb == "caught" && w.size() == 2) {
        engine::ServiceRecord::process().record("webView", "caught", {{"url", unword(w[1])}});
        messageEvent.raise(unword(w[1]));
    } else if (verb == "error" && w.size() >= 3) {
        pageErrorEvent.raise(unword(w[2]));
    } else if (verb == "closerequest") {
        closeRequestedEvent.raise();
    } else if (verb == "closed") {
        // Only the page is gone; pid_ and fd_ stay, so the next open() uses the same process.
        open_ = false;
    } else if (verb != "ready") {
        engine::Log::warn("Web page: the companion said something unknown; dropped");
    }
}

void DesktopWebViewService::poll() {
    reap(false);
    if (fd_ < 0) return;
    char buffer[4096];
    while (true) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            input_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // The pid still has to be collected, so it goes to retired_. Lines received before the end
        // remain in input_ and are handled below.
        if (n == 0) {
            // The companion is gone (closed or crashed): the page with it.
            engine::Log::info("Web page companion ended");
            retired_.push_back({pid_, std::chrono::steady_clock::now() + std::chrono::seconds(2)});
            ::close(fd_);
            fd_ = -1;
            pid_ = 0;
            open_ = false;
        }
        break;
    }
    // A read may stop inside a line: of "ready\nloa", "ready" is handled and "loa" waits for the
    // next poll. Each line is copied out and erased first, so input_ is in order should a listener
    // call close(), which clears it.
    for (std::size_t nl; (nl = input_.find('\n')) != std::string::npos;) {
        const std::string line = input_.substr(0, nl);
        input_.erase(0, nl + 1);
        if (!line.empty()) handle(line);
    }
    // Only an unfinished line is left here; beyond 1,048,576 bytes it is dropped, which bounds the
    // memory.
    if (input_.size() > (1u << 20)) input_.clear();
    if (open_) placeWindow(false);
}

} // namespace ludo::frontend
