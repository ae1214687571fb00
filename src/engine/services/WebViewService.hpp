// WebViewService: one in-app web page at a time, with cookies and caught address schemes.
//
// Cookies may carry the access token; implementations never log them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.hpp"

namespace ludo::engine {

struct WebCookie {
    std::string address;  ///< the site the cookie belongs to
    std::string cookie;   ///< "name=value"
    bool secure = true;   ///< sent over https only
    bool httpOnly = true; ///< never readable by the page's scripts
};

/// The area a page covers, in canvas units (1080 x 1920, origin at the top left, y down).
struct WebFrame {
    float x = 0, y = 0, width = 1080, height = 1920;
};

struct WebViewRequest {
    WebViewRequest() = default;
    WebViewRequest(std::string url, std::vector<WebCookie> cookies = {},
                   std::vector<std::string> caughtSchemes = {})
        : url(std::move(url)), cookies(std::move(cookies)), caughtSchemes(std::move(caughtSchemes)) {}

    std::string url;
    std::vector<WebCookie> cookies;
    std::vector<std::string> caughtSchemes; ///< navigations to these go to messageEvent instead
    WebFrame frame;
    bool zoom = true;
    double transitionSeconds = 0.4;
};

class WebViewService {
public:
    virtual ~WebViewService() = default;
    /// Opens the page, replacing an open one.
    virtual void open(const WebViewRequest& request) = 0;
    virtual bool isOpen() const = 0;
    virtual bool canGoBack() const = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void reload() = 0;
    virtual void close() = 0;
    /// Called once per frame by the screen that shows pages, so a service fed by another process
    /// can hand over what happened; the default has nothing to hand over.
    virtual void poll() {}

    Event<std::string> pageErrorEvent; ///< a page failed to load: the reason
    Event<std::string> messageEvent;   ///< an address with a caught scheme
    Event<> closeRequestedEvent;       ///< the back key with no page to go back to
    Event<std::string> navigatedEvent; ///< a page finished loading: its address
};

} // namespace ludo::engine
