// One kind of table offered by the server.
#pragma once

#include <string>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

namespace Ludo::model {

struct Game {
    enum class GameType : int { CASH = 0, FUN = 1 };
    BOOST_DESCRIBE_NESTED_ENUM(GameType, CASH, FUN)

    int id = 0; ///< sent back as "GAME_ID"
    GameType gameType = GameType::CASH;
    std::string gameName;
    int gameSubType = 0;
    float minAmount = 0;
    float maxAmount = 0; ///< the table's entry amount as shown and stored by the table selection
    float winAmount = 0; ///< the prize
    int minPlayer = 0;
    int maxPlayer = 0;
};
BOOST_DESCRIBE_STRUCT(Game, (),
                      (id, gameType, gameName, gameSubType, minAmount, maxAmount, winAmount, minPlayer,
                       maxPlayer))

} // namespace Ludo::model
