// A kind of identity card (1 is the PAN card).
#pragma once

#include <cstdint>
#include <string>

#include <boost/describe/class.hpp>

namespace Ludo::model {

struct IdCard {
    std::int32_t id = 0;
    std::string cardName;
};
BOOST_DESCRIBE_STRUCT(IdCard, (), (id, cardName))

} // namespace Ludo::model
