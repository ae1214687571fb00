// CongratulationView: the win screen, one row per player; online from the board's kept player list,
// offline from the local engine's players.
#pragma once

#include <array>
#include <cstdint>
#include <string>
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

class CongratulationView : public engine::Component {
public:
    static CongratulationView* instance;

    CongratulationView();
    ~CongratulationView() override;

    // Scene references, indexed by row.
    std::vector<engine::GameObject*> noOfPlayersWinPanel;
    std::vector<engine::Image*> playersImage;
    std::vector<engine::Text*> playersName;
    std::vector<engine::Text*> playersChips;
    engine::Button* backButton = nullptr;
    engine::GameObject* particle1 = nullptr;
    engine::GameObject* particle2 = nullptr;
    // Beside the rows, offline: the heading says who won from the player's side, each row names its
    // seat next to the place number, and the same game can start again.
    engine::Text* titleText = nullptr;
    engine::Image* art = nullptr;
    std::vector<engine::Text*> playersSeatName;
    engine::Button* playAgainButton = nullptr;

    /// Who sat where in the offline game that ends, set by the offline engine before it shows the
    /// screen; `againstComputer`: seat 0 is the user and every other seat the computer.
    struct LocalSeats {
        std::array<std::string, 4> names;
        bool againstComputer = false;
        bool teamUp = false;
    };
    LocalSeats localSeats;

    /// Online: rows 0 to n - 1 from the board's kept player list.
    void show(std::int32_t noOfPlayers);
    /// Offline: `players` are the local engine's four seat records (seat order), `noOfPlayers` the
    /// seats in use; pictures are the seats' own.
    void showForLocalPlayer(std::int32_t noOfPlayers, const std::vector<Ludo::model::Player>& players);
    void hide();
    /// Click sound, the lobby, a full-screen advert.
    void backButtonClick();
    /// Click sound, and the same board scene again: the set-up it read is still stored.
    void playAgainClick();
    /// The offline heading for these results (`players` in seat order).
    std::string localHeading(std::int32_t noOfPlayers, const std::vector<Ludo::model::Player>& players) const;

protected:
    void awake() override;

private:
    void open(bool won = true);
    void layOutButtons(bool offline);
    void showParticles();
    /// One offline row: shown, its two texts, and the picture of `seat`.
    void fillRow(std::size_t row, const std::string& name, const std::string& result, std::size_t seat);
    engine::Subscription backClick_;
    engine::Subscription playAgainClick_;
};

} // namespace ludo::match
