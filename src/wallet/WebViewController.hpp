// WebViewController: hosts the operator's web pages (payment, more games) in the in-app web view.
// The access token reaches the page only as an HttpOnly cookie of the API host; while a page is
// open the back key belongs to it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/services/WebViewService.hpp"

namespace ludo::engine {
class Button;
class GameObject;
} // namespace ludo::engine

namespace ludo::wallet {

class WebViewController : public engine::Component {
public:
    static WebViewController* instance;
    static constexpr const char* successScheme = "add-cash-success";
    static constexpr const char* failedScheme = "add-cash-failed";
    static constexpr double transitionSeconds = 0.4;

    WebViewController();
    ~WebViewController() override;

    // Scene references.
    engine::GameObject* referenceRectTransform = nullptr; ///< the area the page covers
    engine::Button* backButton = nullptr;
    engine::Button* forwardButton = nullptr;
    engine::Button* reloadButton = nullptr;
    engine::Button* homeButton = nullptr;

    /// Opens `url` in a new web view (an open one is replaced); an empty address opens nothing.
    void load(const std::string& url);
    /// One page back; with nothing to go back to, closes the page.
    void Back();
    void Forword();
    void Reload();
    /// Closes the page at once.
    void Home();
    bool webViewOpen() const { return webView_; }

    /// The cookie that tells the operator's pages who the player is, for the API base address.
    static engine::WebCookie tokenCookie(const std::string& baseUrl, const std::string& token);
    /// The area of `rect` in the web view's terms (canvas units from the top left).
    static engine::WebFrame frameOf(const engine::GameObject* rect);

protected:
    void awake() override;
    void lateUpdate() override;
    void update() override;
    void onDestroy() override;

private:
    void wire();
    void closePage();
    static engine::WebViewService& service();

    bool webView_ = false;
    bool wired_ = false;
    std::vector<engine::Subscription> wiring_;
    std::vector<engine::Subscription> handlers_;
};

} // namespace ludo::wallet
