// GameServer: the game server's TCP side. Accepts connections, signs players in (password, token,
// registration, social sign-in), keeps who is connected, and answers every command of the protocol:
// table list, matchmaking into rooms, private tables, chat, bonuses, profile, password and support
// chat. A request from a player who is not signed in, or with bad parameters, gets a refusal and
// affects nobody else. Everything runs on one I/O thread; other threads reach it through post().
// Password hashing is the exception: it runs on a small pool of its own, so that nobody's messages
// wait for somebody else's password, and its result is posted back to the I/O thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unordered_map>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/json/object.hpp>

#include "server/AttemptLimiter.hpp"
#include "server/Database.hpp"
#include "server/GameConnection.hpp"
#include "server/PrivateTable.hpp"
#include "server/Room.hpp"
#include "server/ServerConfig.hpp"
#include "server/WireCodec.hpp"

namespace ludo::server {

class GameServer : public GameConnection::Listener {
public:
    GameServer(boost::asio::io_context& io, const ServerConfig& config, Database& db);
    ~GameServer() override;

    /// Binds and starts accepting; throws on a bind failure.
    void start();
    void stop();
    /// The port actually bound.
    std::uint16_t port() const;

    /// Sends the player's profile again to every connection of theirs (after an HTTP upload, say).
    /// Thread-safe: runs on the I/O thread.
    void pushProfile(std::int64_t userId);

    std::size_t connectionCount() const { return connections_.size(); }
    std::size_t roomCount() const { return rooms_.size(); }
    /// Connections served at most: the configured number, or fewer when the process's descriptor
    /// limit leaves room for fewer (known once started).
    std::size_t connectionCap() const { return connectionCap_; }

    /// Raises the soft limit of open descriptors to the hard limit; returns the soft limit in force.
    static std::uint64_t raiseDescriptorLimit();
    /// The connection cap for a configured number under a descriptor limit: descriptors are kept
    /// back for the database, the API, logs and the like.
    static std::size_t capFor(int configured, std::uint64_t descriptorLimit);

    // GameConnection::Listener
    void onRequest(const std::shared_ptr<GameConnection>& from, const std::string& command,
                   const boost::json::object& param) override;
    void onClosed(const std::shared_ptr<GameConnection>& connection) override;

private:
    using Handler = void (GameServer::*)(const std::shared_ptr<GameConnection>&, const boost::json::object&);

    void accept();
    void acceptFailed(const boost::system::error_code& ec);
    /// Runs `work` on the hashing pool for connection `c`, then `done` on the I/O thread with the
    /// connection, or with none when it closed meanwhile. A failure of either is logged and, while
    /// the connection is open, answered under `reply`.
    template <class Result, class Work, class Done>
    void offload(const std::shared_ptr<GameConnection>& c, std::string reply, Work work, Done done);
    bool hashQueueFull() const;
    void signIn(const std::shared_ptr<GameConnection>& c, const Account& account, const std::string& token,
                std::string_view reply, std::string_view message);
    void sendProfile(const std::shared_ptr<GameConnection>& c, const Account& account);
    void sendDailyBonus(const std::shared_ptr<GameConnection>& c, const Account& account);
    std::optional<Account> account(const std::shared_ptr<GameConnection>& c);
    std::shared_ptr<Room> roomOf(std::int64_t userId);
    /// Why `a` cannot take a seat at a table of `game` (playing at another table, too few coins);
    /// empty when it can.
    std::string_view seatRefusal(const Account& a, const Ludo::model::Game& game);
    std::shared_ptr<Room> makeRoom(const Ludo::model::Game& game, Room::Category category, int seats);
    Room::Person person(const Account& a, const std::shared_ptr<GameConnection>& c) const;
    void broadcastPrivateList(const PrivateTable& table);
    void closePrivate(const std::string& code, std::string_view message, std::int64_t except);
    void leavePrivate(std::int64_t userId);

    // Commands.
    void login(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void registerAccount(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void logout(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void pingPong(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void gameList(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void joinRoom(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void joinRoomReserved(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void leaveRoom(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void playerUpdate(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void diceClick(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void pinClick(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void chat(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void privateCreate(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void privateJoin(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void privateUnJoin(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void privateStart(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void bonusClaim(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void passwordChange(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void profileUpdate(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void profileInfoUpdate(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void forgetPassword(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void supportFetch(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void supportPush(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void kycDetail(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);
    void bankDetail(const std::shared_ptr<GameConnection>& c, const boost::json::object& p);

    boost::asio::io_context& io_;
    const ServerConfig& config_;
    Database& db_;
    WireCodec codec_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::uint64_t nextConnection_ = 0;
    std::set<std::shared_ptr<GameConnection>> connections_;
    std::multimap<std::int64_t, std::weak_ptr<GameConnection>> online_; ///< userId -> connections
    std::map<std::string, std::shared_ptr<Room>> rooms_;
    std::unordered_map<std::int64_t, std::string> roomOfUser_;
    std::map<std::string, PrivateTable> privateTables_;
    std::unordered_map<std::int64_t, std::string> privateOfUser_;
    std::uint64_t nextRoom_ = 0;
    std::mt19937 seeds_;
    const std::map<std::string, Handler, std::less<>> handlers_;
    const std::set<std::string, std::less<>> open_; ///< commands allowed before signing in

    /// At most one line a second for a message that can repeat without end.
    struct LogThrottle {
        std::chrono::steady_clock::time_point next{};
        long suppressed = 0;
        /// Whether to log now; `skipped` is how many were held back since the last line.
        bool allow(std::chrono::steady_clock::time_point now, long& skipped);
    };
    std::size_t connectionCap_ = 0;
    boost::asio::steady_timer acceptPause_;
    std::chrono::milliseconds acceptBackoff_{0};
    LogThrottle acceptLog_, refusedLog_;

    AttemptLimiter accountLogins_; ///< wrong passwords per account ("user:<id>")
    AttemptLimiter addressLogins_; ///< wrong passwords per address
    AttemptLimiter codeGuesses_;   ///< unknown table codes per connection, account and address
    std::size_t hashesQueued_ = 0;
    /// Expires with the server, so that results of the pool that arrive later are dropped.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    boost::asio::thread_pool hashers_; ///< last: joined before the rest goes
};

} // namespace ludo::server
