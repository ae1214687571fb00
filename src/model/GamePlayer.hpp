// The seat list of a match ("UPDATE_PLAYER_EVENT").
#pragma once

#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "model/Game.hpp"
#include "model/Player.hpp"
#include "model/Responce.hpp"

namespace Ludo::model {

struct GamePlayer : Responce {
    enum class RoomCategory : int { normal = 0, privates = 1, tourna = 2 };
    BOOST_DESCRIBE_NESTED_ENUM(RoomCategory, normal, privates, tourna)

    std::vector<Player> PLAYER;
    Game GAME;
    /// Hides `Responce::roomCategory`: the member "roomCategory" is read into this field only.
    RoomCategory roomCategory = RoomCategory::normal;
};
BOOST_DESCRIBE_STRUCT(GamePlayer, (Responce), (PLAYER, GAME, roomCategory))

} // namespace Ludo::model
