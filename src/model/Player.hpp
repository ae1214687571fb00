// One seat of a match.
#pragma once

#include <string>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "model/Pin.hpp"

namespace Ludo::model {

struct Player {
    enum class PlayerStatus : int { ACTIVE = 0, DISCONNECT = 1, LEAVE = 2, WINNER = 3, LOSS = 4 };
    BOOST_DESCRIBE_NESTED_ENUM(PlayerStatus, ACTIVE, DISCONNECT, LEAVE, WINNER, LOSS)

    std::string userName;
    std::string name; ///< shown name
    float chips = 0;
    std::string image;
    int level = 0;
    int noOfSkipTurn = 0; ///< turns missed
    int pos = 0;          ///< seat position
    int winPos = 0;       ///< finishing place
    float winAmount = 0;
    PlayerStatus status = PlayerStatus::ACTIVE;
    std::vector<Pin> pins; ///< empty when the server sends none
};
BOOST_DESCRIBE_STRUCT(Player, (),
                      (userName, name, chips, image, level, noOfSkipTurn, pos, winPos, winAmount, status,
                       pins))

} // namespace Ludo::model
