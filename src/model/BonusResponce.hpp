// "DailyBonusEvent": today's daily bonus offer.
#pragma once

#include <vector>

#include <boost/describe/class.hpp>

#include "model/Bonus.hpp"

namespace Ludo::model {

struct BonusResponce {
    std::vector<Bonus> list;
    bool dailyBonus = false; ///< a bonus may be claimed today
    int day = 0;             ///< the day reached in the series
};
BOOST_DESCRIBE_STRUCT(BonusResponce, (), (list, dailyBonus, day))

} // namespace Ludo::model
