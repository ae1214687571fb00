#include "services/DeepLinkManager.hpp"

#include <algorithm>
#include <memory>

#include <curl/curl.h>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/ServiceRecord.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/ProtectedStore.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "net/PvServer.hpp"
#include "session/ServerManager.hpp"
#include "ui/ConfirmView.hpp"

namespace ludo::services {

using engine::Log;
using LudoGame::Application;
using LudoGame::Constants;

namespace {

std::optional<std::string> percentDecoded(std::string_view text) {
    // libcurl decodes without a handle; a "%00" would cut the text short in C strings, so it is refused.
    int length = 0;
    std::unique_ptr<char, decltype(&curl_free)> out(
        curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length), &curl_free);
    if (!out) return std::nullopt;
    std::string decoded(out.get(), static_cast<std::size_t>(length));
    if (decoded.find('\0') != std::string::npos) return std::nullopt;
    return decoded;
}

} // namespace

DeepLinkManager::DeepLinkManager() : KeptSingleton(this) {}

DeepLinkManager::~DeepLinkManager() = default;

void DeepLinkManager::awake() {
    dropIfDuplicate();
}

void DeepLinkManager::start() {
    if (isDuplicate()) return;
    auto& links = *engine::Services::instance().deepLinks;
    engine::Weak<DeepLinkManager> self(this);
    links_ = links.linkEvent.add([self](const std::string& url) {
        if (auto* m = self.get()) m->onDeepLinkActivated(url);
    });
    if (auto launch = links.launchLink(); launch && !launch->empty()) onDeepLinkActivated(*launch);
}

std::optional<std::string> DeepLinkManager::queryValue(std::string_view url, std::string_view name) {
    // The query sits between the first "?" and the fragment's "#".
    url = url.substr(0, url.find('#'));
    const auto question = url.find('?');
    if (question == std::string_view::npos) return std::nullopt;
    std::string_view query = url.substr(question + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const auto eq = pair.find('=');
        const auto key = percentDecoded(pair.substr(0, eq));
        if (!key || *key != name) continue;
        if (eq == std::string_view::npos) return std::string();
        return percentDecoded(pair.substr(eq + 1));
    }
    return std::nullopt;
}

bool DeepLinkManager::accessTokenForm(std::string_view token) {
    return token.size() == 64 && std::all_of(token.begin(), token.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

void DeepLinkManager::onDeepLinkActivated(const std::string& url) {
    // The link may carry an access token: only its masked form is kept, and only the part before the
    // query is logged (a parameter name may be percent-encoded, which the mask would not see).
    deeplinkURL = engine::ServiceRecord::maskedAddress(url);
    Log::info("DeepLinkManager: link {}",
              std::string_view(url).substr(0, std::min(url.find('?'), url.find('#'))));
    const auto token = queryValue(url, "ac");
    if (!token) return;
    if (!accessTokenForm(*token)) {
        Log::warn(
            "DeepLinkManager: ignored a sign-in link whose token is not an access token of the operator");
        return;
    }
    const auto stored = engine::ProtectedStore::instance().get(Constants::PKeys::ACCESS_TOKEN);
    if (!Application::user) {
        signInWith(*token);
        return;
    }
    if (stored && *stored == *token) return; // the account already signed in
    // Switching silently would send this player's deposits and documents to another account.
    engine::Weak<DeepLinkManager> self(this);
    const std::string offered = *token;
    auto* asked = ui::ConfirmView::show(
        switchText, switchTitle,
        [self, offered] {
            ui::ConfirmView::hide();
            if (auto* m = self.get()) m->signInWith(offered);
        },
        [] { ui::ConfirmView::hide(); });
    if (!asked) Log::warn("DeepLinkManager: a link for another account was dropped: nobody could be asked");
}

void DeepLinkManager::signInWith(const std::string& token) {
    if (!engine::ProtectedStore::instance().set(Constants::PKeys::ACCESS_TOKEN, token)) {
        Log::error("DeepLinkManager: the link's access token could not be stored");
        return;
    }
    Log::info("DeepLinkManager: stored the access token of a sign-in link");
    auto* hub = session::ServerManager::Instance;
    // Not connected: the hub logs in with the stored token when the connection comes.
    if (hub && hub->pvs && hub->pvs->isConnected()) hub->login(Constants::Lobby::LUDO_LOBBY, token, "");
}

} // namespace ludo::services
