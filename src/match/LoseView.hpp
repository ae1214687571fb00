// LoseView: the loss screen, one row per player of the board's kept player list.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "model/Player.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace ludo::engine

namespace ludo::match {

class LoseView : public engine::Component {
public:
    static LoseView* instance;

    LoseView();
    ~LoseView() override;

    // Scene references, indexed by row.
    std::vector<engine::GameObject*> noOfPlayersWinPanel;
    std::vector<engine::Image*> playersImage;
    std::vector<engine::Text*> playersName;
    std::vector<engine::Text*> playersChips;
    engine::Button* backButton = nullptr;

    /// Rows 0 to n - 1 from the board's kept player list.
    void show(std::int32_t noOfPlayers);
    void hide();
    /// Click sound, the lobby, a full-screen advert.
    void backButtonClick();

protected:
    void awake() override;

private:
    void open();
    engine::Subscription backClick_;
};

} // namespace ludo::match
