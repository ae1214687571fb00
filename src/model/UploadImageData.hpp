// Reply of the profile picture upload.
#pragma once

#include <string>

#include <boost/describe/class.hpp>

namespace Ludo::model {

struct UploadImageData {
    bool status = false;
    std::string message;
    std::string data; ///< the stored picture's name or address
};
BOOST_DESCRIBE_STRUCT(UploadImageData, (), (status, message, data))

} // namespace Ludo::model
