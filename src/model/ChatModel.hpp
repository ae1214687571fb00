// One message of the support chat ("SupportChatFetchRequest" lists them, "SupportChatPushRequest"
// brings one): who wrote it (only `fromUser.id` is read) and when.
#pragma once

#include <string>

#include <boost/describe/class.hpp>

#include "model/User.hpp"

namespace Ludo::model {

struct ChatModel {
    int id = 0;
    std::string message;
    User fromUser;
    User toUser;
    bool isRead = false;
    bool support = false; ///< written by the support staff
    std::string createdAt;
};

BOOST_DESCRIBE_STRUCT(ChatModel, (), (id, message, fromUser, toUser, isRead, support, createdAt))

} // namespace Ludo::model
