// PublicName: what other players see of an account instead of its user name. User names of password
// accounts are e-mail addresses, so a seat list, a chat line or a private table would show one
// player's address to everybody at the table. Every message names players by a public handle; only
// the copy that goes to a player names that player by the real user name, because the client finds
// its own seat (and its own entry in a private table, and whether it is the host) by comparing with
// the signed-in user's name, and compares nothing else with a real user name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

namespace ludo::server::PublicName {

/// The handle of an account: "player-<id>". No real user name has this form (see isHandleForm).
std::string handle(std::int64_t userId);
/// Whether a text has the form of a handle; such user names are not given out.
bool isHandleForm(std::string_view name);
/// The message as one player receives it: each of the player-naming members ("userName", "from",
/// "to", "createdBy"), at any depth, that holds `ownHandle` holds `ownUserName` instead.
boost::json::object revealedTo(const boost::json::object& message, std::string_view ownHandle,
                               std::string_view ownUserName);

} // namespace ludo::server::PublicName
