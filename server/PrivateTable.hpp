// PrivateTable: a table that a host opens and friends join by its code, until the host starts it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/steady_timer.hpp>

namespace ludo::server {

struct PrivateTable {
    struct Member {
        std::int64_t userId = 0;
        std::string userName;
        std::string fullName;
        std::string image;
    };

    std::string code;
    int gameId = 0;
    std::int64_t hostId = 0;
    std::string hostUserName;
    std::vector<Member> members; ///< the host first
    std::unique_ptr<boost::asio::steady_timer> expiry;
};

} // namespace ludo::server
