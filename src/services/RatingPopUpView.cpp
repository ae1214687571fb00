#include "services/RatingPopUpView.hpp"

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/services/Services.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Constants.hpp"
#include "ui/ConfirmView.hpp"

namespace ludo::services {

using engine::Log;
using LudoGame::Constants;

RatingPopUpView* RatingPopUpView::instance = nullptr;

RatingPopUpView::RatingPopUpView() {
    instance = this;
    hook_ = lobby::ScreenHooks::provide(lobby::ScreenHook::RatingPopUpViewShow,
                                        [this](const std::string&) { ShowRatingPopUp(); });
}

RatingPopUpView::~RatingPopUpView() {
    if (instance == this) instance = nullptr;
}

void RatingPopUpView::ShowRatingPopUp() {
    auto& review = *engine::Services::instance().review;
    if (review.inApp()) {
        startRoutine(requestReview());
        return;
    }
    ui::ConfirmView::show(
        askText, askTitle,
        [] {
            ui::ConfirmView::hide();
            engine::Services::instance().urlOpener->openUrl(Constants::SiteUrl::ShareUrl());
        },
        [] { ui::ConfirmView::hide(); });
}

engine::Routine RatingPopUpView::requestReview() {
    // The prompt answers later; the routine waits for it like the platform's review flow.
    auto result = std::make_shared<std::optional<std::string>>();
    engine::Services::instance().review->requestReview(
        [result](const std::string& error) { *result = error; });
    // A named awaitable: GCC 12 destroys a temporary inside a co_await expression twice when the
    // routine is stopped while it waits, which would drop the answer's last owner too early.
    engine::WaitFor answered = engine::waitUntil([result] { return result->has_value(); });
    co_await answered;
    if (!(*result)->empty())
        Log::info("RatingPopUpView: the review prompt ended with an error: {}", **result);
}

} // namespace ludo::services
