// Reply to "PrivateJoinRequest", as the lobby reads it.
#pragma once

#include <string>

#include <boost/describe/class.hpp>

#include "model/GAME.hpp"

namespace Ludo::model {

struct PrivateJoinData {
    bool status = false;
    std::string CODE; ///< the table code
    std::string message;
    std::string createdBy; ///< host's user name
    // Qualified: an unqualified type name equal to the member's name would change meaning in the class.
    Ludo::model::GAME GAME;
};
BOOST_DESCRIBE_STRUCT(PrivateJoinData, (), (status, CODE, message, createdBy, GAME))

} // namespace Ludo::model
