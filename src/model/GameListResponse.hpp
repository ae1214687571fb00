// Reply to "GameListRequest": the tables on offer.
#pragma once

#include <vector>

#include <boost/describe/class.hpp>

#include "model/Game.hpp"

namespace Ludo::model {

struct GameListResponse {
    std::vector<Game> GAME;
};
BOOST_DESCRIBE_STRUCT(GameListResponse, (), (GAME))

} // namespace Ludo::model
