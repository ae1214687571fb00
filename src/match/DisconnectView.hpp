// DisconnectView: the overlay shown when the connection or the sign-in is lost during a match; its
// button goes back to the lobby.
#pragma once

#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"

namespace ludo::engine {
class Button;
class Text;
} // namespace ludo::engine

namespace ludo::match {

class DisconnectView : public engine::Component {
public:
    static DisconnectView* instance;

    DisconnectView();
    ~DisconnectView() override;

    engine::Text* message = nullptr;
    engine::Button* button = nullptr;

    void show(const std::string& msg);
    void hide();
    /// Back to the lobby.
    void backButton();

protected:
    void awake() override;

private:
    engine::Subscription click_;
};

} // namespace ludo::match
