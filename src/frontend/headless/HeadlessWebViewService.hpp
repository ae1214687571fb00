// HeadlessWebViewService: keeps a page history without a page, and lets tests and the automation
// driver navigate.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/services/ServiceRecord.hpp"
#include "engine/services/WebViewService.hpp"

namespace ludo::frontend {

// Models a page as a list of addresses and an index into it. open() starts a history of one entry,
// navigate() either raises a message or appends an entry, and back() and forward() move just the
// index. While open_ is true the history is not empty and position_ lies inside it, which
// currentUrl() relies on when it indexes without a check.
class HeadlessWebViewService final : public engine::WebViewService {
public:
    void open(const engine::WebViewRequest& request) override {
        boost::json::array cookies;
        for (const auto& c : request.cookies)
            cookies.push_back(boost::json::object{{"address", c.address},
                                                  {"cookie", c.cookie},
                                                  {"secure", c.secure},
                                                  {"httpOnly", c.httpOnly}});
        boost::json::array schemes;
        for (const auto& s : request.caughtSchemes)
            schemes.emplace_back(s);
        engine::ServiceRecord::process().record(
            "webView", "open",
            {{"url", request.url},
             {"cookies", std::move(cookies)},
             {"caughtSchemes", std::move(schemes)},
             {"frame", boost::json::array{request.frame.x, request.frame.y, request.frame.width,
                                          request.frame.height}}});
        opened.push_back(request);
        engine::keepLast(opened);
        // navigate() reads the caught schemes from this copy. Opening again replaces it and the
        // history, but `reloads` keeps counting.
        current_ = request;
        history_ = {request.url};
        position_ = 0;
        open_ = true;
    }
    bool isOpen() const override { return open_; }
    bool canGoBack() const override { return open_ && position_ > 0; }
    void back() override {
        engine::ServiceRecord::process().record("webView", "back");
        // The request is recorded even when there is no earlier page to go to.
        if (canGoBack()) --position_;
    }
    void forward() override {
        engine::ServiceRecord::process().record("webView", "forward");
        // With two entries, position 0 may move on (1 < 2) and position 1 may not.
        if (open_ && position_ + 1 < history_.size()) ++position_;
    }
    void reload() override {
        engine::ServiceRecord::process().record("webView", "reload");
        if (open_) ++reloads;
    }
    void close() override {
        engine::ServiceRecord::process().record("webView", "close");
        open_ = false;
        history_.clear();
        position_ = 0;
    }

    enum class Navigation { NoPage, Caught, Page };
    /// The page navigates to `url`: a caught scheme becomes a message, anything else a new page.
    Navigation navigate(const std::string& url) {
        if (!open_) return Navigation::NoPage;
        for (const auto& scheme : current_.caughtSchemes) {
            // The colon must follow the scheme directly: "app" catches "app:done" but not
            // "apple:x". The size test keeps that index in range.
            if (url.size() > scheme.size() && url.compare(0, scheme.size(), scheme) == 0 &&
                url[scheme.size()] == ':') {
                messageEvent.raise(url);
                return Navigation::Caught;
            }
        }
        // Drops the pages ahead: with a, b, c at position 0, going to d leaves a, d at position 1.
        history_.resize(position_ + 1);
        history_.push_back(url);
        ++position_;
        navigatedEvent.raise(url);
        return Navigation::Page;
    }
    /// The address shown now; empty when closed.
    std::string currentUrl() const { return open_ ? history_[position_] : std::string(); }

    std::vector<engine::WebViewRequest> opened;
    int reloads = 0;

private:
    engine::WebViewRequest current_;
    std::vector<std::string> history_;
    std::size_t position_ = 0;
    bool open_ = false;
};

} // namespace ludo::frontend
