// The operator's record of the player's bank account, with its review state and remark.
#pragma once

#include <cstdint>
#include <string>

#include <boost/describe/class.hpp>

#include "model/Bank.hpp"

namespace Ludo::model {

struct BankDetail {
    std::int32_t id = 0; ///< the record's identifier
    Bank bank;
    int status = 0; ///< KycView::Status
    std::string branchName;
    std::string acHolderName;
    std::string accountNumber;
    std::string ifsc;
    std::string image; ///< the address of the stored passbook photo
    std::string remark;
};
BOOST_DESCRIBE_STRUCT(BankDetail, (),
                      (id, bank, status, branchName, acHolderName, accountNumber, ifsc, image, remark))

} // namespace Ludo::model
