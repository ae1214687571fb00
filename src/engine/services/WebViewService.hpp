// WebViewService: one in-app web page at a time, with cookies and caught address schemes.
//
// Cookies may carry the access token; implementations never log them.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.hpp"

namespace ludo::engine {

struct WebCookie {
    std::string address; ///< the site the cookie belongs to
    std::string cookie;  ///< "name=value"
};

struct WebViewRequest {
    std::string url;
    std::vector<WebCookie> cookies;
    std::vector<std::string> caughtSchemes; ///< navigations to these go to messageEvent instead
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

    Event<std::string> pageErrorEvent; ///< a page failed to load: the reason
    Event<std::string> messageEvent;   ///< an address with a caught scheme
    Event<> closeRequestedEvent;       ///< the back key with no page to go back to
};

} // namespace ludo::engine
