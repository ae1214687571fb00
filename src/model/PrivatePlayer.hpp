// One guest of a private table.
#pragma once

#include <string>

#include <boost/describe/class.hpp>

namespace Ludo::model {

struct PrivatePlayer {
    std::string image;
    std::string fullName;
    std::string userName;
};
BOOST_DESCRIBE_STRUCT(PrivatePlayer, (), (image, fullName, userName))

} // namespace Ludo::model
