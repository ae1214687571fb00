// RequirePlayerNotFoundView: tells the player that a game cannot go on (too few players, a resumed game
// that no longer exists, an expired private-table code); its back button goes to the lobby.
#pragma once

#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"

namespace ludo::engine {
class Button;
class Text;
} // namespace ludo::engine

namespace ludo::match {

class RequirePlayerNotFoundView : public engine::Component {
public:
    static RequirePlayerNotFoundView* instance;

    RequirePlayerNotFoundView();
    ~RequirePlayerNotFoundView() override;

    engine::Text* message = nullptr;
    engine::Button* backButton = nullptr;

    void show(const std::string& msg);
    void backButtonClick();

protected:
    void awake() override;

private:
    engine::Subscription click_;
    engine::Subscription showHook_; ///< the lobby reaches this dialog through its screen hook
};

} // namespace ludo::match
