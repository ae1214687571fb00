// "PrivatePlayerListEvent": who sits at the private table.
#pragma once

#include <vector>

#include <boost/describe/class.hpp>

#include "model/PrivatePlayer.hpp"
#include "model/Responce.hpp"

namespace Ludo::model {

struct PrivatePlayerList : Responce {
    std::vector<PrivatePlayer> PLAYER;
};
BOOST_DESCRIBE_STRUCT(PrivatePlayerList, (Responce), (PLAYER))

} // namespace Ludo::model
