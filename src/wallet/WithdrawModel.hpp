// WithdrawModel: one withdrawal request as the operator's API lists it.
#pragma once

#include <string>

#include <boost/describe/class.hpp>

namespace Ludo::model {

struct WithdrawModel {
    int id = 0;
    double amount = 0;
    std::string status;    ///< "Pending", "ListCreated" (being processed), or the operator's own word
    std::string createdAt; ///< ISO 8601 date and time; UTC unless it names its offset
    std::string remark;    ///< the operator's note, not shown
};
BOOST_DESCRIBE_STRUCT(WithdrawModel, (), (id, amount, status, createdAt, remark))

} // namespace Ludo::model
