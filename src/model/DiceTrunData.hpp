// "DICE_TURN_EVENT": whose turn it is to roll.
#pragma once

#include <string>

#include <boost/describe/class.hpp>

#include "model/Player.hpp"

namespace Ludo::model {

struct DiceTrunData {
    Player PLAYER;
    int MAX_TIME = 0;     ///< seconds allowed
    int CURRENT_TIME = 0; ///< seconds left
    std::string message;
};
BOOST_DESCRIBE_STRUCT(DiceTrunData, (), (PLAYER, MAX_TIME, CURRENT_TIME, message))

} // namespace Ludo::model
