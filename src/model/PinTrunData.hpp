// "PIN_TURN_EVENT": the number rolled and the movable pieces.
#pragma once

#include <string>

#include <boost/describe/class.hpp>

#include "model/Player.hpp"

namespace Ludo::model {

struct PinTrunData {
    bool status = false;
    Player PLAYER;
    int MAX_TIME = 0;
    int CURRENT_TIME = 0;
    std::string message;
    std::string DICE; ///< the die value as text
};
BOOST_DESCRIBE_STRUCT(PinTrunData, (), (status, PLAYER, MAX_TIME, CURRENT_TIME, message, DICE))

} // namespace Ludo::model
