// The operator's record of the player's identity card, with its review state and remark.
#pragma once

#include <cstdint>
#include <string>

#include <boost/describe/class.hpp>

#include "model/IdCard.hpp"

namespace Ludo::model {

struct IdCardDetail {
    std::int32_t id = 0;
    IdCard idCard;
    std::string image; ///< the address of the stored card photo
    std::string nameOnId;
    std::string dobOnId; ///< DD/MM/YYYY
    std::string number;
    int status = 0; ///< KycView::Status
    std::string remark;
};
BOOST_DESCRIBE_STRUCT(IdCardDetail, (), (id, idCard, image, nameOnId, dobOnId, number, status, remark))

} // namespace Ludo::model
