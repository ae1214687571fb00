// The operator's settings: versions, maintenance and the game servers.
#pragma once

#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "model/App.hpp"

namespace Ludo::model {

struct Data {
    int id = 0;
    bool bot = false;
    float minVersion = 0; ///< the lowest app version allowed
    float maxVersion = 0; ///< the newest version
    std::string message;  ///< the maintenance text
    std::string apkUrl;   ///< where to get the app
    bool maintenance = false;
    std::vector<App> servers;
};
BOOST_DESCRIBE_STRUCT(Data, (), (id, bot, minVersion, maxVersion, message, apkUrl, maintenance, servers))

} // namespace Ludo::model
