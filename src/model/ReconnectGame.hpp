// "ReconnectGameEvent": the rooms of an unfinished match.
#pragma once

#include <string>
#include <vector>

#include <boost/describe/class.hpp>

namespace Ludo::model {

struct ReconnectGame {
    std::vector<std::string> rooms; ///< the first one is resumed
};
BOOST_DESCRIBE_STRUCT(ReconnectGame, (), (rooms))

} // namespace Ludo::model
