// The table of a private-table join: the members of `Game`, as a record of its own.
#pragma once

#include <string>

#include <boost/describe/class.hpp>

#include "model/Game.hpp"

namespace Ludo::model {

struct GAME {
    using GameType = Game::GameType;

    int id = 0;
    GameType gameType = GameType::CASH;
    std::string gameName;
    int gameSubType = 0;
    float minAmount = 0; ///< stored as the entry amount after a private join
    float maxAmount = 0;
    float winAmount = 0;
    int minPlayer = 0;
    int maxPlayer = 0;
};
BOOST_DESCRIBE_STRUCT(GAME, (),
                      (id, gameType, gameName, gameSubType, minAmount, maxAmount, winAmount, minPlayer,
                       maxPlayer))

} // namespace Ludo::model
