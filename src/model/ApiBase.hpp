// The common reply of the HTTP API.
#pragma once

#include <string>

#include <boost/describe/class.hpp>
#include <boost/json/value.hpp>

namespace Ludo::model {

struct ApiBase {
    bool status = false;
    std::string message;
    int code = 0;
    /// Any JSON value; screens decode it further into their own list records.
    boost::json::value data;
};
BOOST_DESCRIBE_STRUCT(ApiBase, (), (status, message, code, data))

} // namespace Ludo::model
