// Reply to "PinClickRequest": the move to animate.
#pragma once

#include <string>

#include <boost/describe/class.hpp>

#include "model/Player.hpp"

namespace Ludo::model {

struct PinClickResponceData {
    Player PLAYER;
    bool status = false;
    std::string ROOM_NAME;
    int PIN_ID = 0;
    int BYTE_PIN = 0; ///< the captured piece, 0 when none
    std::string message;
    std::string DICE;
};
BOOST_DESCRIBE_STRUCT(PinClickResponceData, (), (PLAYER, status, ROOM_NAME, PIN_ID, BYTE_PIN, message, DICE))

} // namespace Ludo::model
