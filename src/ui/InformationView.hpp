// InformationView: the stakes and player counts of the current online table.
#pragma once

#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace ludo::engine

namespace ludo::ui {

class InformationView : public engine::Component {
public:
    static InformationView* instance;
    static constexpr double fadeSeconds = 0.3;
    static constexpr float shadeAlpha = 0.7f;

    InformationView();
    ~InformationView() override;

    // Scene references.
    engine::GameObject* popUp = nullptr;
    engine::Image* background = nullptr; ///< the dialog's own shade
    engine::Text* gameName = nullptr;
    engine::Text* entryAmount = nullptr;
    engine::Text* winAmount = nullptr;
    engine::Text* minplayer = nullptr;
    engine::Text* Maxplayer = nullptr;
    /// The four rows of table amounts and counts (labels and values); an offline board has no table.
    std::vector<engine::GameObject*> tableRows;
    /// Offline instead of the rows: who plays.
    engine::Text* offlinePlayers = nullptr;
    engine::Button* closeBtn = nullptr;

    /// Pop-up sound, the shade fading in, the panel growing to 1, the texts from the board's table.
    void show();
    /// The panel shrinking to 0 (then hidden) while the shade fades out.
    void hide();
    /// The close button: button sound, then as hide.
    void closeButton();

protected:
    void awake() override;

private:
    /// Connects the buttons once, whether the references were set before the first activation or after.
    void wireButtons();

    engine::Subscription closeClick_;
};

} // namespace ludo::ui
