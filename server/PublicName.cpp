/*
 * Makes an account's public handle, recognises texts of that form, and copies a message for one
 * recipient, walking the whole JSON tree to put the user name where the recipient's own handle
 * stands.
 */
#include "server/PublicName.hpp"

#include <algorithm>
#include <array>

#include <boost/json/value.hpp>

namespace ludo::server::PublicName {

namespace json = boost::json;

namespace {

constexpr std::string_view kPrefix = "player-";
constexpr std::array<std::string_view, 4> kNameKeys = {"userName", "from", "to", "createdBy"};

void reveal(json::value& v, std::string_view ownHandle, std::string_view ownUserName);

void reveal(json::object& o, std::string_view ownHandle, std::string_view ownUserName) {
    for (auto& kv : o) {
        json::value& v = kv.value();
        const bool nameKey =
            std::find(kNameKeys.begin(), kNameKeys.end(), std::string_view(kv.key())) != kNameKeys.end();
        // Everything else recurses, so a name key holding an object or array is still searched,
        // and another player's handle stays.
        if (nameKey && v.is_string() && v.get_string() == ownHandle)
            v = json::string(ownUserName);
        else
            reveal(v, ownHandle, ownUserName);
    }
}

void reveal(json::value& v, std::string_view ownHandle, std::string_view ownUserName) {
    if (v.is_object())
        reveal(v.get_object(), ownHandle, ownUserName);
    else if (v.is_array())
        for (json::value& e : v.get_array())
            reveal(e, ownHandle, ownUserName);
}

} // namespace

std::string handle(std::int64_t userId) {
    return std::string(kPrefix) + std::to_string(userId);
}

bool isHandleForm(std::string_view name) {
    // The size test keeps the comparison inside a short name. Capitals are lowered first, so
    // "PLAYER-7" matches.
    return name.size() >= kPrefix.size() &&
           std::equal(kPrefix.begin(), kPrefix.end(), name.begin(),
                      [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

json::object revealedTo(const json::object& message, std::string_view ownHandle,
                        std::string_view ownUserName) {
    json::object out = message;
    // An empty handle would match each empty name field and fill in the user name there.
    if (!ownHandle.empty()) reveal(out, ownHandle, ownUserName);
    return out;
}

} // namespace ludo::server::PublicName
