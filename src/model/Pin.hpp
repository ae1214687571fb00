// One piece of a seat.
#pragma once

#include <boost/describe/class.hpp>

namespace Ludo::model {

struct Pin {
    int id = 0;
    /// -1 yard, 0-50 loop (relative to the owner's start), 51-55 home column, 56 home.
    int currentPosition = -1;
    bool moveble = false; ///< may be moved this turn
};
BOOST_DESCRIBE_STRUCT(Pin, (), (id, currentPosition, moveble))

} // namespace Ludo::model
