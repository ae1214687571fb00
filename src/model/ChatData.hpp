// Reply to "ChatRequest": one in-match chat line or emoji.
#pragma once

#include <string>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

namespace Ludo::model {

struct ChatData {
    enum class ChatType : int { CHAT = 0, EMOJI = 1 };
    BOOST_DESCRIBE_NESTED_ENUM(ChatType, CHAT, EMOJI)

    std::string MESSAGE; ///< the message, or the emoji's sprite name
    std::string ROOM_NAME;
    std::string from;
    std::string to;
    ChatType type = ChatType::CHAT;
};
BOOST_DESCRIBE_STRUCT(ChatData, (), (MESSAGE, ROOM_NAME, from, to, type))

} // namespace Ludo::model
