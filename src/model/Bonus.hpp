// One rung of the daily bonus ladder.
#pragma once

#include <string>

#include <boost/describe/class.hpp>

namespace Ludo::model {

struct Bonus {
    std::string name;
    int id = 0; ///< sent back as "id" in "BonusClaimRequest"
    float cash = 0;
};
BOOST_DESCRIBE_STRUCT(Bonus, (), (name, id, cash))

} // namespace Ludo::model
