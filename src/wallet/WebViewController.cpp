/*
 * Opens a web page over a given area of the canvas and keeps this object active for as long as the
 * page is open. load() builds the request with its cookie, frame and caught schemes, subscribes to
 * the service's events and opens the page. From then on update() polls the service and notices a
 * page that closed by itself, and lateUpdate() turns the back key into Back(). webView_ guards the
 * calls to the service, and closePage() is the common way out, except on destruction.
 */
#include "wallet/WebViewController.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/ServiceRecord.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/ProtectedStore.hpp"
#include "engine/ui/Button.hpp"
#include "model/Constants.hpp"

namespace ludo::wallet {

using LudoGame::Constants;

WebViewController* WebViewController::instance = nullptr;

namespace {

struct Url {
    std::string scheme, host;
};

Url parse(const std::string& address) {
    Url out;
    // The smart pointer frees the parser handle on each way out.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
    // An address that cannot be parsed gives an empty scheme and host. tokenCookie() then finds no
    // loopback match and keeps the cookie Secure.
    if (!u || curl_url_set(u.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return out;
    auto part = [&](CURLUPart which) {
        char* text = nullptr;
        // A part the address lacks becomes an empty string. A returned text belongs to the caller,
        // hence the copy followed by curl_free.
        if (curl_url_get(u.get(), which, &text, 0) != CURLUE_OK || !text) return std::string();
        std::string s(text);
        curl_free(text);
        return s;
    };
    out.scheme = part(CURLUPART_SCHEME);
    out.host = part(CURLUPART_HOST);
    return out;
}

bool loopback(const std::string& host) {
    if (host == "localhost" || host == "[::1]" || host == "::1") return true;
    in_addr v4{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

} // namespace

WebViewController::WebViewController() {
    instance = this;
}

WebViewController::~WebViewController() {
    if (instance == this) instance = nullptr;
}

engine::WebViewService& WebViewController::service() {
    return *engine::Services::instance().webView;
}

void WebViewController::awake() {
    wire();
}

void WebViewController::wire() {
    if (wired_) return;
    wired_ = true;
    auto click = [this](engine::Button* b, void (WebViewController::*op)()) {
        if (b) wiring_.push_back(b->onClick.add([this, op] { (this->*op)(); }));
    };
    click(backButton, &WebViewController::Back);
    click(forwardButton, &WebViewController::Forword);
    click(reloadButton, &WebViewController::Reload);
    click(homeButton, &WebViewController::Home);
}

engine::WebCookie WebViewController::tokenCookie(const std::string& baseUrl, const std::string& token) {
    engine::WebCookie c;
    c.address = baseUrl;
    c.cookie = "ua=" + token;
    c.httpOnly = true;
    const Url u = parse(baseUrl);
    // Plain http only for a development operator on this machine; anywhere else the cookie stays
    // Secure, so a plain page never receives the token.
    c.secure = !(u.scheme == "http" && loopback(u.host));
    // Reached by plain http to another machine and by an address without a readable scheme. The
    // cookie is still returned, with Secure set.
    if (u.scheme != "https" && c.secure)
        engine::Log::warn("The API address is not https: its pages will not receive the player's cookie");
    return c;
}

engine::WebFrame WebViewController::frameOf(const engine::GameObject* rect) {
    engine::WebFrame f;
    if (!rect) return f;
    const engine::Transform& t = rect->transform();
    const engine::Vec3 at = t.position();
    const engine::Vec3 scale = t.lossyScale();
    const float w = t.sizeDelta.x * scale.x, h = t.sizeDelta.y * scale.y;
    // World space has its origin at the canvas's centre with y up.
    const float left = at.x - t.pivot.x * w, top = at.y + (1 - t.pivot.y) * h;
    // Moves the origin from the centre to the top left and turns y downwards. A 200 by 100 area
    // centred at (0, 0) has left -100 and top 50, which gives x 440 and y 910.
    f.x = left + 540.0f;
    f.y = 960.0f - top;
    f.width = w;
    f.height = h;
    return f;
}

void WebViewController::load(const std::string& url) {
    if (url.empty()) return;
    // Closing the old page also deactivates this object, so it must come before the activation
    // below.
    if (webView_) closePage();
    gameObject().setActive(true);
    wire();
    engine::WebViewRequest request;
    request.url = url;
    // With no stored token the cookie is still added, with an empty value.
    const std::string token =
        engine::ProtectedStore::instance().get(Constants::PKeys::ACCESS_TOKEN).value_or(std::string());
    request.cookies.push_back(tokenCookie(Constants::SiteUrl::BASE_URL(), token));
    request.frame = frameOf(referenceRectTransform);
    request.zoom = true;
    request.transitionSeconds = transitionSeconds;
    request.caughtSchemes = {successScheme, failedScheme};

    engine::WebViewService& web = service();
    // Old subscriptions go first, so one event is not handled twice. The new ones are in place
    // before open(), so an event raised while the page opens is heard.
    handlers_.clear();
    handlers_.push_back(web.pageErrorEvent.add(
        [](const std::string& error) { engine::Log::info("OnPageErrorReceived=>{}", error); }));
    handlers_.push_back(web.messageEvent.add([](const std::string& message) {
        // The message may carry an address, so it is masked before it reaches the log.
        engine::Log::info("OnMessageReceived=>{}", engine::ServiceRecord::maskedAddress(message));
    }));
    handlers_.push_back(web.closeRequestedEvent.add([this] { closePage(); }));
    web.open(request);
    webView_ = true;
}

void WebViewController::Back() {
    if (!webView_) return;
    engine::WebViewService& web = service();
    // The page's own history is used up first; after that, going back means leaving the page.
    if (web.canGoBack()) {
        web.back();
        return;
    }
    engine::Log::info("OnShouldClose");
    closePage();
}

void WebViewController::Forword() {
    if (webView_) service().forward();
}

void WebViewController::Reload() {
    if (webView_) service().reload();
}

void WebViewController::Home() {
    engine::Log::info("Force close");
    closePage();
}

void WebViewController::closePage() {
    // Subscriptions are dropped before the service closes, so a close event raised by that call
    // cannot lead back into this method.
    handlers_.clear();
    if (webView_) service().close();
    webView_ = false;
    gameObject().setActive(false);
}

void WebViewController::update() {
    // Polling comes first, so the test below sees the state it leaves behind. A handler run by the
    // poll may already have closed the page, which is why webView_ is tested again.
    if (webView_) service().poll();
    // The page may have closed itself (its own close control or window).
    if (webView_ && !service().isOpen()) closePage();
}

void WebViewController::lateUpdate() {
    // After every screen's update, so the lobby (which leaves the key alone while a page is open)
    // never sees the page close in the same frame.
    if (webView_ && engine::Engine::exists() && engine::Engine::instance().backKeyDown()) Back();
}

void WebViewController::onDestroy() {
    // The game leaves the scene: the page goes with it.
    if (webView_) {
        // Same order as in closePage(), but without touching the active state of an object that is
        // being destroyed.
        handlers_.clear();
        service().close();
        webView_ = false;
    }
}

} // namespace ludo::wallet
