/*
 * Drives the withdrawal screen: it checks a typed amount, sends the request, lists recent requests
 * and cancels one after a confirmation. Requests go through post, which adds the access token,
 * shows the loader and hands the reply to a callback if the view still exists. The reply callbacks
 * hide the loader, and a successful request or cancellation loads the list again, so the rows come
 * from the operator and not from a local edit. The static instance lets show find the screen
 * without a reference.
 */
#include "wallet/WithdrawalView.hpp"

#include <charconv>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/storage/ProtectedStore.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/InputField.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/ApiBase.hpp"
#include "model/Constants.hpp"
#include "model/RecordCodec.hpp"
#include "session/ServerManager.hpp"
#include "ui/ConfirmView.hpp"
#include "ui/LoaderView.hpp"
#include "ui/MessageView.hpp"
#include "ui/PopupAnimation.hpp"
#include "ui/SoundManager.hpp"
#include "wallet/WithdrawListAdapter.hpp"

namespace ludo::wallet {

using lobby::ScreenHook;
using lobby::ScreenHooks;
using Ludo::model::ApiBase;
using Ludo::model::RecordCodec;
using Ludo::model::WithdrawModel;
using LudoGame::Constants;

WithdrawalView* WithdrawalView::instance = nullptr;

namespace {

constexpr const char* kPleaseWait = "Please Wait";

void showLoader() {
    if (ui::LoaderView::instance) ui::LoaderView::instance->show(kPleaseWait);
}
void hideLoader() {
    if (ui::LoaderView::instance) ui::LoaderView::instance->hide();
}
void showMessage(const std::string& text) {
    if (ui::MessageView::instance)
        ui::MessageView::instance->show(text);
    else
        engine::Log::info("Message dialog missing: {}", text);
}
std::string accessToken() {
    return engine::ProtectedStore::instance().get(Constants::PKeys::ACCESS_TOKEN).value_or(std::string());
}
std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

WithdrawalView::WithdrawalView() {
    instance = this;
    showHook_ = ScreenHooks::provide(ScreenHook::WithdrawViewShow, [](const std::string&) { show(); });
}

WithdrawalView::~WithdrawalView() {
    // A newer view may have taken over instance, so it is cleared only while it still points at
    // this object.
    if (instance == this) instance = nullptr;
}

void WithdrawalView::awake() {
    wire();
}

void WithdrawalView::wire() {
    // Both awake and show call this, in either order. The flag keeps a second call from
    // subscribing the buttons again, which would send two requests for one click.
    if (wired_) return;
    wired_ = true;
    if (requestButton) wiring_.push_back(requestButton->onClick.add([this] { withdrawRequest(); }));
    if (closeButton)
        wiring_.push_back(closeButton->onClick.add([this] {
            if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
            hide();
        }));
}

void WithdrawalView::start() {
    itemClick_ = WithdrawListAdapter::OnItemClick.add(
        [this](int index, const WithdrawModel& model) { cancelRequest(index, model); });
}

void WithdrawalView::onEnable() {
    getWithdrawRequest();
}

void WithdrawalView::show() {
    if (!instance) {
        engine::Log::info("Screen missing: WithdrawalView");
        return;
    }
    if (ui::SoundManager::instance) ui::SoundManager::instance->popUpMusic();
    instance->gameObject().setActive(true);
    instance->wire();
    if (instance->popUp) ui::PopupAnimation::popIn(*instance->popUp);
}

void WithdrawalView::hide() {
    if (popUp)
        ui::PopupAnimation::popOut(*popUp, gameObject());
    else
        gameObject().setActive(false);
}

template <class Done>
void WithdrawalView::post(const std::string& url, std::vector<std::pair<std::string, std::string>> form,
                          Done done) {
    auto* hub = session::ServerManager::Instance;
    if (!hub) {
        engine::Log::warn("Withdrawals: no session hub");
        return;
    }
    session::ServerManager::FormFields fields;
    fields["token"] = accessToken();
    for (auto& [k, v] : form)
        fields[k] = v;
    showLoader();
    // The reply may arrive after the view is destroyed, so the callback holds a weak reference.
    // With the view gone, the loader is hidden here; with the view alive, that is the duty of
    // done.
    engine::Weak<WithdrawalView> self(this);
    hub->wsPost(
        url, fields,
        [self, done](const std::string& body) {
            if (auto* view = self.get())
                done(*view, body);
            else
                hideLoader();
        },
        nullptr);
}

void WithdrawalView::getWithdrawRequest() {
    post(Constants::SiteUrl::GET_WITHDRAWAL_REQUEST(), {{"p", "0"}, {"n", "20"}},
         [](WithdrawalView& view, const std::string& body) { view.onList(body); });
}

void WithdrawalView::onList(const std::string& body) {
    // Comes before the checks, so that no early return below leaves the loader up.
    hideLoader();
    auto answer = RecordCodec::decode<ApiBase>(body);
    if (!answer) {
        engine::Log::warn("Withdrawal list: an answer that is no API reply was dropped");
        return;
    }
    if (!answer->status) {
        showMessage(answer->message);
        return;
    }
    std::vector<WithdrawModel> rows;
    // Null data counts as an empty list and still reaches SetItems. Data of another shape returns
    // early and leaves the adapter as it was.
    if (!answer->data.is_null()) {
        auto read = RecordCodec::fromJson<std::vector<WithdrawModel>>(answer->data);
        if (!read) {
            engine::Log::warn("Withdrawal list: its data is no list of requests; dropped");
            return;
        }
        rows = std::move(*read);
    }
    if (withdrawListAdapter) withdrawListAdapter->SetItems(std::move(rows));
}

std::optional<double> WithdrawalView::parseAmount(std::string_view text) {
    const std::string_view s = trimmed(text);
    if (s.empty()) return std::nullopt;
    std::size_t point = std::string_view::npos, digitsSeen = 0;
    // Taken alone, from_chars would accept "-5" or "1e3", so the scan first admits nothing but
    // digits and one point.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            ++digitsSeen;
        } else if (c == '.' && point == std::string_view::npos) {
            point = i;
        } else {
            return std::nullopt;
        }
    }
    if (digitsSeen == 0) return std::nullopt;
    // Counts the characters after the point: "200.5" has 5 - 3 - 1 = 1 and passes, "1.234" has 5 -
    // 1 - 1 = 3 and is refused. "200." has 0 and reads as 200.
    if (point != std::string_view::npos && s.size() - point - 1 > 2) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // A number too large for a double sets ec and counts as no amount.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

void WithdrawalView::withdrawRequest() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
    const std::string typed = amountIF ? amountIF->text() : std::string();
    const auto amount = parseAmount(typed);
    // Zero gets the same message as no amount. 199.99 gets the minimum message below, and 200
    // itself passes.
    if (!amount || *amount <= 0) {
        showMessage(enterAmount);
        return;
    }
    if (*amount < minimumAmount) {
        showMessage(enterMinimum);
        return;
    }
    // The trimmed text is sent, not the parsed double, so " 250.50 " goes out as "250.50".
    post(Constants::SiteUrl::MAKE_WITHDRAWAL_REQUEST(), {{"amount", std::string(trimmed(typed))}},
         [](WithdrawalView& view, const std::string& body) {
             auto answer = RecordCodec::decode<ApiBase>(body);
             if (view.amountIF) view.amountIF->setText("");
             // Must come before getWithdrawRequest, whose post shows the loader again; the other
             // order would hide the loader of the new request.
             hideLoader();
             showMessage(answer ? answer->message : std::string());
             if (answer && answer->status) view.getWithdrawRequest();
         });
}

void WithdrawalView::cancelRequest(int, const WithdrawModel& model) {
    // The answer comes after this call has returned, when the model reference may no longer be
    // valid, so the id is copied and the view is held weakly.
    const int id = model.id;
    engine::Weak<WithdrawalView> self(this);
    ui::ConfirmView::show(
        cancelQuestion, "",
        [self, id] {
            ui::ConfirmView::hide();
            auto* view = self.get();
            if (!view) return;
            view->post(Constants::SiteUrl::CANCEL_WITHDRAWAL_REQUEST(), {{"id", std::to_string(id)}},
                       [](WithdrawalView& v, const std::string& body) {
                           auto answer = RecordCodec::decode<ApiBase>(body);
                           hideLoader();
                           showMessage(answer ? answer->message : std::string());
                           if (answer && answer->status) v.getWithdrawRequest();
                       });
        },
        [] { ui::ConfirmView::hide(); });
}

} // namespace ludo::wallet
