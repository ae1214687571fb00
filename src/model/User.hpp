// The player's account, from "PROFILE_EVENT" and the login and sign-up replies.
#pragma once

#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "model/Indirect.hpp"
#include "model/Social.hpp"

namespace Ludo::model {

struct User {
    Indirect<User> refferBy; ///< the referring account, when the server sends one
    int id = 0;
    std::string email;
    bool emailVerify = false;
    std::vector<Social> social;
    std::string userName;
    std::string password; ///< a credential: never logged
    std::string token;    ///< the access token: a credential, never logged
    std::string fullName;
    std::string mobileNo;
    bool mobileNoVerify = false;
    std::string USERNAME; ///< the account name that the push registration sends
    std::string image;    ///< picture name or address
    std::string gender;
    std::string nationality;
    std::string livingCountry;
    std::string deviceId;
    std::string deviceType;
    std::string ipAddress;
    bool loginStatus = false;
    bool blockStatus = false;
    bool bot = false;      ///< a computer-played account
    float totalAmount = 0; ///< balance shown in the lobby
    float depositeAmount = 0;
    float referralAmount = 0;
    float cashAmount = 0;
};
BOOST_DESCRIBE_STRUCT(User, (),
                      (refferBy, id, email, emailVerify, social, userName, password, token, fullName,
                       mobileNo, mobileNoVerify, USERNAME, image, gender, nationality, livingCountry,
                       deviceId, deviceType, ipAddress, loginStatus, blockStatus, bot, totalAmount,
                       depositeAmount, referralAmount, cashAmount))

} // namespace Ludo::model
