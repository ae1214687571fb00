// HeadlessWebViewService: keeps a page history without a page, and lets tests navigate.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/WebViewService.hpp"

namespace ludo::engine {

class HeadlessWebViewService final : public WebViewService {
public:
    void open(const WebViewRequest& request) override {
        opened.push_back(request);
        current_ = request;
        history_ = {request.url};
        position_ = 0;
        open_ = true;
    }
    bool isOpen() const override { return open_; }
    bool canGoBack() const override { return open_ && position_ > 0; }
    void back() override {
        if (canGoBack()) --position_;
    }
    void forward() override {
        if (open_ && position_ + 1 < history_.size()) ++position_;
    }
    void reload() override {
        if (open_) ++reloads;
    }
    void close() override {
        open_ = false;
        history_.clear();
        position_ = 0;
    }

    /// The page navigates to `url`: a caught scheme becomes a message, anything else a new page.
    void navigate(const std::string& url) {
        if (!open_) return;
        for (const auto& scheme : current_.caughtSchemes) {
            if (url.size() > scheme.size() && url.compare(0, scheme.size(), scheme) == 0 &&
                url[scheme.size()] == ':') {
                messageEvent.raise(url);
                return;
            }
        }
        history_.resize(position_ + 1);
        history_.push_back(url);
        ++position_;
    }
    /// The address shown now; empty when closed.
    std::string currentUrl() const { return open_ ? history_[position_] : std::string(); }

    std::vector<WebViewRequest> opened;
    int reloads = 0;

private:
    WebViewRequest current_;
    std::vector<std::string> history_;
    std::size_t position_ = 0;
    bool open_ = false;
};

} // namespace ludo::engine
