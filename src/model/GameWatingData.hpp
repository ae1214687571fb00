// "GAME_WAITING_STATE" and "PLAYER_WAITING_STATE": a countdown in whole seconds.
#pragma once

#include <boost/describe/class.hpp>

namespace Ludo::model {

struct GameWatingData {
    int MAX_TIME = 0;
    int CURRENT_TIME = 0;
};
BOOST_DESCRIBE_STRUCT(GameWatingData, (), (MAX_TIME, CURRENT_TIME))

} // namespace Ludo::model
