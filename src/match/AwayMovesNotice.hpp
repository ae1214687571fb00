// AwayMovesNotice: the short notice a player sees on coming back to a match: what the computer rolled
// and moved for them while they were away. The game server tells it once, in the seat refresh after
// the player is back ("AWAY_MOVES"); an operator that does not play for dropped players sends nothing.
#pragma once

#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Routine.hpp"

namespace ludo::net {
class PvObject;
}

namespace ludo::engine {
class Button;
class Text;
} // namespace ludo::engine

namespace ludo::match {

class AwayMovesNotice : public engine::Component {
public:
    static AwayMovesNotice* instance;
    static constexpr double kShownSeconds = 10.0;

    AwayMovesNotice();
    ~AwayMovesNotice() override;

    engine::Text* message = nullptr;
    engine::Button* closeButton = nullptr;
    void bindClose();

    /// A seat refresh: shows the notice when it carries "AWAY_MOVES".
    void onSeatRefresh(const net::PvObject& param);
    void hide();

    /// The notice's words for an "AWAY_MOVES" member.
    static std::string describe(const net::PvObject& away);

private:
    engine::Routine hideLater();
    engine::RoutineHandle hide_;
    engine::Subscription close_;
};

} // namespace ludo::match
