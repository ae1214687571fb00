// MessageView: the message dialog, one text and a close button. One per scene that uses it.
#pragma once

#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Tracked.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class Text;
} // namespace ludo::engine

namespace ludo::ui {

class MessageView : public engine::Component {
public:
    static MessageView* instance;

    MessageView();
    ~MessageView() override;

    // Scene references.
    engine::GameObject* popUp = nullptr; ///< the animated panel
    engine::Text* message = nullptr;
    engine::Button* closeButton = nullptr;

    /// Pop-up sound, the dialog shown with `msg`, the pop-in on the panel.
    void show(const std::string& msg);
    /// The close button: button sound, then the pop-out, then the dialog hidden.
    void hide();

protected:
    void awake() override;

private:
    /// Connects the buttons once, whether the references were set before the first activation or after.
    void wireButtons();

    engine::Subscription closeClick_;
};

} // namespace ludo::ui
