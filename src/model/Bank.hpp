// A bank of the KYC bank list: its number in the list and its name.
#pragma once

#include <cstdint>
#include <string>

#include <boost/describe/class.hpp>

namespace Ludo::model {

struct Bank {
    std::int32_t id = 0;
    std::string bankName;
};
BOOST_DESCRIBE_STRUCT(Bank, (), (id, bankName))

} // namespace Ludo::model
