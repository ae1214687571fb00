// RatingPopUpView: the rating prompt the lobby starts after a few online matches. Where the platform
// has an in-app review prompt it runs that; elsewhere the game asks the player and, when they agree,
// opens the store page. It never learns whether the player rated.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Routine.hpp"

namespace ludo::services {

class RatingPopUpView : public engine::Component {
public:
    static RatingPopUpView* instance;

    static constexpr const char* askTitle = "Rate Ludo";
    static constexpr const char* askText = "Enjoying the game?\nRate it in the store.";

    RatingPopUpView();
    ~RatingPopUpView() override;

    void ShowRatingPopUp();

private:
    engine::Routine requestReview();

    engine::Subscription hook_;
};

} // namespace ludo::services
