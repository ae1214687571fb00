// ExitGameView: the leave-the-table confirmation panel's advert hook: the middle banner shows while the
// panel does.
#pragma once

#include "engine/core/Component.hpp"

namespace ludo::engine {
class GameObject;
}

namespace ludo::match {

class ExitGameView : public engine::Component {
public:
    static ExitGameView* instance;

    ExitGameView();
    ~ExitGameView() override;

    engine::GameObject* icon = nullptr; ///< decoration only

protected:
    void onEnable() override;
    void onDisable() override;
};

} // namespace ludo::match
