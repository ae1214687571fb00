// LocalPlayerForSingleView: the pass-and-play set-up of the lobby. The players choose how many sit at
// the device (team play always seats four) and start the "LocalPlayerBoard" scene.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"

namespace ludo::engine {
class Button;
class InputField;
class GameObject;
class Toggle;
class ToggleGroup;
} // namespace ludo::engine

namespace ludo::offline {

class LocalPlayerForSingleView : public engine::Component {
public:
    static LocalPlayerForSingleView* instance;

    static constexpr double popStepSeconds = 0.125;
    static constexpr double selectDelaySeconds = 0.01;

    LocalPlayerForSingleView();
    ~LocalPlayerForSingleView() override;

    // Scene references.
    /// Toggles named "2playerToggle", "3playerToggle" and "4playerToggle".
    engine::ToggleGroup* selectPlayerToggleGroup = nullptr;
    engine::GameObject* singleGame = nullptr;
    engine::GameObject* teamUpGame = nullptr;
    /// What the open and close animations scale; the panel itself when unset.
    engine::GameObject* popUp = nullptr;
    engine::Button* playButton = nullptr;
    engine::Button* closeButton = nullptr;
    engine::Button* backButton = nullptr;
    /// Where the players may type their names, "Player 1" to "Player 4" when left empty; as many are
    /// shown as play.
    std::array<engine::InputField*, 4> nameFields{};

    void show();
    void hide();
    void backButtonClick();
    void OnPlayerClick(engine::Toggle& toggle);
    void playButtonClick();

    /// The stored setting that keeps the name typed for player `number` (1-4).
    static std::string nameKey(int number);
    static constexpr int nameLimit = 24;

    /// 2, 3 or 4 for the "PlayerType" toggles' names, 0 for anything else.
    static int playerCountOf(const std::string& playerType);

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    engine::GameObject& animated();
    static bool teamPlay();
    static void clickSound();
    void showNameFields(int count);
    void storeNames();

    engine::Subscription showHook_;
    std::vector<engine::Subscription> buttons_;
    std::vector<engine::Subscription> toggles_;
    bool closing_ = false;
};

} // namespace ludo::offline
