// One sign-in kind linked to an account.
#pragma once

#include <string>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

namespace Ludo::model {

struct Social {
    enum class SocialType : int { NORMAL = 0, GOOGLE = 1, FACEBOOK = 2, GUEST = 3 };
    BOOST_DESCRIBE_NESTED_ENUM(SocialType, NORMAL, GOOGLE, FACEBOOK, GUEST)

    std::string socialId;
    SocialType socialType = SocialType::NORMAL;
    std::string accessToken; ///< a credential: never logged
};
BOOST_DESCRIBE_STRUCT(Social, (), (socialId, socialType, accessToken))

} // namespace Ludo::model
