// Replies: the JSON shapes the client decodes, built in one place so member names stay exact.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

#include "model/Game.hpp"
#include "server/Database.hpp"

namespace ludo::server {

class Replies {
public:
    /// A `Responce`: {"status": status, "message": message}.
    static boost::json::object result(bool status, std::string_view message);
    /// The `User` record of an account (never its password hash); `token` may be empty.
    static boost::json::object user(const Account& account, const std::string& token);
    /// Copies every member of `from` into `into`.
    static void merge(boost::json::object& into, const boost::json::object& from);
    static boost::json::object game(const Ludo::model::Game& game);
    /// The tables on offer.
    static const std::vector<Ludo::model::Game>& tables();
    static const Ludo::model::Game* table(int id);
    /// One support-chat message as the client's `ChatModel`.
    static boost::json::object chatModel(const SupportMessage& m);
};

} // namespace ludo::server
