// One game server offered by the operator's settings.
#pragma once

#include <string>

#include <boost/describe/class.hpp>

namespace Ludo::model {

struct App {
    int id = 0;
    std::string name; ///< the client uses the entry named "Ludo"
    std::string code;
    std::string host;
    int tcp = 0;
    int udp = 0;
    int ws = 0;
    int wss = 0;
    bool maintenance = false;
    bool status = false;
};
BOOST_DESCRIBE_STRUCT(App, (), (id, name, code, host, tcp, udp, ws, wss, maintenance, status))

} // namespace Ludo::model
