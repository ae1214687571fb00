/*
 * Turns accounts, games and support messages into JSON objects for the client, and holds the list
 * of fun tables that `table` searches.
 */
#include "server/Replies.hpp"

#include "model/RecordCodec.hpp"

namespace ludo::server {

namespace json = boost::json;
using Ludo::model::Game;

json::object Replies::result(bool status, std::string_view message) {
    json::object o;
    o["status"] = status;
    o["message"] = json::string_view(message.data(), message.size());
    return o;
}

json::object Replies::user(const Account& a, const std::string& token) {
    json::object o;
    o["id"] = a.id;
    o["email"] = a.email;
    o["emailVerify"] = a.emailVerify;
    json::array social;
    // Only these two exact spellings give 1 or 2; another non-empty type gives 0, and an account
    // without a type sends an empty `social` array.
    if (!a.socialType.empty()) {
        json::object s;
        s["socialId"] = a.socialId;
        s["socialType"] = a.socialType == "GOOGLE" ? 1 : a.socialType == "FACEBOOK" ? 2 : 0;
        s["accessToken"] = "";
        social.push_back(std::move(s));
    }
    o["social"] = std::move(social);
    // Both keys carry the account's user name and not a handle, so this object must not go to
    // other players.
    o["userName"] = a.userName;
    o["USERNAME"] = a.userName;
    o["token"] = token;
    o["fullName"] = a.fullName;
    o["mobileNo"] = a.mobileNo;
    o["mobileNoVerify"] = a.mobileNoVerify;
    o["image"] = a.image;
    o["deviceId"] = a.deviceId;
    o["loginStatus"] = true;
    o["blockStatus"] = false;
    o["bot"] = a.bot;
    o["totalAmount"] = a.totalAmount;
    o["depositeAmount"] = a.depositeAmount;
    o["referralAmount"] = a.referralAmount;
    o["cashAmount"] = a.cashAmount;
    return o;
}

void Replies::merge(json::object& into, const json::object& from) {
    // A member already in `into` is overwritten when `from` has the same key.
    for (const auto& kv : from)
        into[kv.key()] = kv.value();
}

json::object Replies::game(const Game& g) {
    // `as_object` throws if the codec gives anything but an object.
    return Ludo::model::RecordCodec::toJson(g).as_object();
}

const std::vector<Game>& Replies::tables() {
    // Fun tables play for coins; the free ones let anybody play at once.
    static const std::vector<Game> list = [] {
        auto make = [](int id, const char* name, float entry, float prize, int players) {
            Game g;
            g.id = id;
            g.gameType = Game::GameType::FUN;
            g.gameName = name;
            g.minAmount = entry;
            g.maxAmount = entry;
            g.winAmount = prize;
            // Two even at a table for four: Room may start with two seated when the wait ends
            // without bots.
            g.minPlayer = 2;
            g.maxPlayer = players;
            return g;
        };
        // A paid prize is nine tenths of a full table's entries: 2 x 10 = 20 gives 18, and 4 x 100
        // = 400 gives 360.
        return std::vector<Game>{
            make(1, "Free table", 0, 0, 2),
            make(2, "Bronze table", 10, 18, 2),
            make(3, "Silver table", 50, 90, 2),
            make(4, "Free table for four", 0, 0, 4),
            make(5, "Bronze table for four", 10, 36, 4),
            make(6, "Silver table for four", 50, 180, 4),
            make(12, "Gold table for four", 100, 360, 4),
        };
    }();
    // The list is built once and never changed, so the pointers `table` returns stay valid.
    return list;
}

const Game* Replies::table(int id) {
    for (const Game& g : tables())
        if (g.id == id) return &g;
    return nullptr;
}

json::object Replies::chatModel(const SupportMessage& m) {
    json::object o;
    o["id"] = m.id;
    o["message"] = m.message;
    json::object me;
    me["id"] = m.userId;
    json::object staff;
    staff["id"] = 0;
    // `support` tells who wrote the message; staff appear as id 0.
    o["fromUser"] = m.support ? staff : me;
    o["toUser"] = m.support ? me : staff;
    o["isRead"] = true;
    o["support"] = m.support;
    o["createdAt"] = m.createdAt;
    return o;
}

} // namespace ludo::server
