// The common reply of the game server.
#pragma once

#include <string>

#include <boost/describe/class.hpp>

namespace Ludo::model {

struct Responce {
    bool status = false;
    bool roomStatus = false; ///< room state flag of match replies
    std::string message;     ///< text to show to the player
    std::string reason;      ///< reason code or text of a failure
    std::string ROOM_NAME;
    int roomCategory = 0;  ///< 0 normal, 1 private, 2 tournament
    std::string createdBy; ///< user name of a private table's host
};
BOOST_DESCRIBE_STRUCT(Responce, (), (status, roomStatus, message, reason, ROOM_NAME, roomCategory, createdBy))

} // namespace Ludo::model
