/*
 * Runs the player-facing side of a Ludo server: it accepts sockets, looks up each incoming command
 * by name and runs the matching handler. Accounts, tokens and balances live in the database, while
 * the maps here record who is online, which room a player has and which private tables are open.
 * Joining or starting a table ends in a Room, which calls back through hooks to move coins, free
 * players and have itself removed. Password hashing goes to a small thread pool, and its results
 * are posted back to the I/O context before they touch shared state. Call start() once to begin
 * accepting and stop() to close everything down.
 */
#include "server/GameServer.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <thread>

#include <sys/resource.h>

#include <boost/asio/post.hpp>
#include <spdlog/spdlog.h>

#include "server/DevIdentityProvider.hpp"
#include "server/PasswordHasher.hpp"
#include "server/PasswordReset.hpp"
#include "server/PublicName.hpp"
#include "server/Replies.hpp"
#include "server/StrictNumber.hpp"

namespace ludo::server {

namespace asio = boost::asio;
namespace json = boost::json;
using tcp = asio::ip::tcp;
using Conn = std::shared_ptr<GameConnection>;

using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kMaxText = 256;

// Wrong passwords: an account gets a few tries, then waits longer after each wrong one; an address
// (which may be many players behind one router) gets more. Table codes alike, per connection,
// account and address. Each ceiling stays below the time after which failures are forgotten.
AttemptLimiter::Policy accountLoginPolicy() {
    return {5, std::chrono::seconds(1), std::chrono::minutes(5), std::chrono::minutes(30)};
}
AttemptLimiter::Policy addressLoginPolicy() {
    return {20, std::chrono::seconds(1), std::chrono::minutes(5), std::chrono::minutes(30)};
}
AttemptLimiter::Policy codeGuessPolicy() {
    return {5, std::chrono::seconds(2), std::chrono::minutes(1), std::chrono::minutes(10)};
}

// The standard lets hardware_concurrency() return 0 when the count is unknown, and the lower bound
// then still gives one thread. Two cores give 1 thread, six give 3, and eight or more give 4.
unsigned hashThreads() {
    // Leave cores to the I/O thread and the API; a few threads keep sign-ins moving.
    return std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
}
// Hashes waiting or running beyond this many per thread are refused as "busy" instead of queued:
// a sign-in waiting longer than that is better tried again.
constexpr std::size_t kHashQueuePerThread = 8;

// The prefix matters in codeGuesses_, where connections, accounts and addresses share one set of
// keys: "user:7" must not count together with "connection:7".
std::string accountKey(std::int64_t userId) {
    return "user:" + std::to_string(userId);
}

std::string tryAgainIn(std::string_view what, Clock::duration wait) {
    const long long seconds = waitSeconds(wait);
    return std::string(what) + " Please try again in " + std::to_string(seconds) +
           (seconds == 1 ? " second" : " seconds");
}

// A missing key, a value of another type and an empty string all come back empty, so callers need
// a single empty() test for the three.
std::string text(const json::object& p, std::string_view key) {
    const json::value* v = p.if_contains(key);
    if (!v || !v->is_string()) return {};
    const json::string& s = v->get_string();
    // The cut counts bytes. Registration, sign-in and password change all read passwords through
    // here, so one longer than 256 bytes is shortened the same way each time and still matches
    // itself.
    return std::string(s.data(), std::min(s.size(), kMaxText));
}

// A whole number of the int range, as a JSON number or as its decimal text ("2abc", "0x10", 1e300
// and 2.5 are no number); none reads as 0, which names no table, piece or bonus.
std::int64_t integer(const json::object& p, std::string_view key) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    const json::value* v = p.if_contains(key);
    if (!v) return 0;
    // The 32-bit range is what lets callers cast the result to int without losing anything.
    if (v->is_int64()) return v->get_int64() >= lo && v->get_int64() <= hi ? v->get_int64() : 0;
    // Boost.JSON's parser uses the unsigned kind for whole numbers too large for a signed 64-bit
    // value, so parsed input that lands here is out of range and reads as 0. The comparison comes
    // before the cast, which could otherwise turn a huge value negative.
    if (v->is_uint64())
        return v->get_uint64() <= static_cast<std::uint64_t>(hi) ? static_cast<std::int64_t>(v->get_uint64())
                                                                 : 0;
    if (v->is_double()) {
        const double d = v->get_double();
        // The range is tested first because casting a double that does not fit the target type is
        // undefined. So 3.0 gives 3, 2.5 fails the trunc comparison, and a NaN fails every
        // comparison and gives 0.
        return d >= static_cast<double>(lo) && d <= static_cast<double>(hi) && d == std::trunc(d)
                   ? static_cast<std::int64_t>(d)
                   : 0;
    }
    if (v->is_string()) {
        const json::string& s = v->get_string();
        return StrictNumber::integer(std::string_view(s.data(), s.size()), lo, hi).value_or(0);
    }
    return 0;
}

// Gives the UTC day as text of the form 2000-01-31, so two times fall on the same day exactly when
// their strings are equal. The database keeps the last claim in this form, and dailyOffer compares
// against it. Ten characters and the terminator fit the buffer.
std::string utcDate(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// The daily ladder: seven days, the last one repeats while the series goes on.
constexpr double kDailyCash[7] = {10, 20, 30, 40, 50, 60, 100};
// Days 1 to 7 have the ids 101 to 107, which keeps them apart from the video bonus id. bonusClaim
// and sendDailyBonus both build on this base and must stay in step.
constexpr int kDailyFirstId = 101;
constexpr int kVideoBonusId = 5;
constexpr double kVideoBonusCash = 10;
constexpr std::int64_t kVideoBonusGapSeconds = 180;

// What the player may claim now. The day is the length of the running series and may pass 7;
// whoever uses it as an index into the ladder must limit it first.
struct DailyOffer {
    int day = 1;
    bool claimable = true;
};

// Works out today's place in the series from the stored date and day of the last claim. With day 3
// claimed yesterday the result is day 4, claimable; claimed today it is day 3, not claimable; with
// an older or missing date the series starts again at day 1.
DailyOffer dailyOffer(const Account& a) {
    const std::time_t now = std::time(nullptr);
    // Unix time counts exactly 86400 seconds to a UTC day, so subtracting that many always lands
    // on the previous date.
    const std::string today = utcDate(now), yesterday = utcDate(now - 86400);
    if (a.bonusDate == today) return {std::max(1, a.bonusDay), false};
    if (a.bonusDate == yesterday) return {a.bonusDay + 1, true};
    return {1, true};
}

bool validEmail(const std::string& e) {
    const auto at = e.find('@');
    return at != std::string::npos && at > 0 && e.find('.', at) != std::string::npos && e.size() <= 120;
}

} // namespace

// A new command needs an entry in handlers_, and also one in open_ if it must work before sign-in;
// handlers outside open_ may count on a non-zero userId. A non-zero configured dice seed makes the
// run of room seeds repeatable, while 0 takes a fresh one from the system.
GameServer::GameServer(asio::io_context& io, const ServerConfig& config, Database& db)
    : io_(io), config_(config), db_(db), codec_(config.gameKey), acceptor_(io),
      seeds_(config.diceSeed ? config.diceSeed : std::random_device{}()),
      handlers_{
          {"_login", &GameServer::login},
          {"_register", &GameServer::registerAccount},
          {"_logout", &GameServer::logout},
          {"_ping_pong", &GameServer::pingPong},
          {"_join_room", &GameServer::joinRoomReserved},
          {"_leave_room", &GameServer::leaveRoom},
          {"GameListRequest", &GameServer::gameList},
          {"JoinRoomRequest", &GameServer::joinRoom},
          {"PlayerUpdateRequest", &GameServer::playerUpdate},
          {"DiceClickRequest", &GameServer::diceClick},
          {"PinClickRequest", &GameServer::pinClick},
          {"ChatRequest", &GameServer::chat},
          {"PrivateCreateRequest", &GameServer::privateCreate},
          {"PrivateJoinRequest", &GameServer::privateJoin},
          {"PrivateUnJoinRequest", &GameServer::privateUnJoin},
          {"PrivateStartRequest", &GameServer::privateStart},
          {"BonusClaimRequest", &GameServer::bonusClaim},
          {"PasswordChangeRequest", &GameServer::passwordChange},
          {"ProfileUpdateRequest", &GameServer::profileUpdate},
          {"PROFILE_INFO_UPDATE_REQUEST", &GameServer::profileInfoUpdate},
          {"ForgetPasswordRequest", &GameServer::forgetPassword},
          {"SupportChatFetchRequest", &GameServer::supportFetch},
          {"SupportChatPushRequest", &GameServer::supportPush},
          {"KYC_DETAIL_REQUEST", &GameServer::kycDetail},
          {"BANK_DETAIL_REQUEST", &GameServer::bankDetail},
      },
      open_{"_login", "_register", "_ping_pong", "_logout", "GameListRequest", "ForgetPasswordRequest"},
      acceptPause_(io), accountLogins_(accountLoginPolicy()), addressLogins_(addressLoginPolicy()),
      codeGuesses_(codeGuessPolicy()), hashers_(hashThreads()) {}

// The order matters. Joining the pool first means no worker still holds this object; dropping
// alive_ afterwards makes results already posted to io_ return before they touch a destroyed
// server.
GameServer::~GameServer() {
    hashers_.stop();
    hashers_.join();
    alive_.reset();
}

// Lifts the soft limit of open descriptors to the hard limit, which needs no special rights.
// Returns the limit now in force, the largest 64-bit value when there is none, or 0 when it cannot
// be read. A failed raise is only logged and the old limit is returned.
std::uint64_t GameServer::raiseDescriptorLimit() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return 0;
    if (lim.rlim_cur < lim.rlim_max) {
        rlimit raised = lim;
        raised.rlim_cur = lim.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            lim = raised;
        else
            spdlog::warn("could not raise the descriptor limit from {} to {}", lim.rlim_cur, lim.rlim_max);
    }
    return lim.rlim_cur == RLIM_INFINITY ? std::numeric_limits<std::uint64_t>::max() : lim.rlim_cur;
}

// Limits the configured number of connections to what the descriptor limit can carry. With a limit
// of 1024 the reserve is 32 + 128 = 160, so at most 864 connections are allowed. A negative
// setting counts as 0.
std::size_t GameServer::capFor(int configured, std::uint64_t limit) {
    const auto wanted = static_cast<std::uint64_t>(std::max(configured, 0));
    if (limit == std::numeric_limits<std::uint64_t>::max()) return static_cast<std::size_t>(wanted);
    // Kept back: standard streams, the database and its journal, the acceptors, the API's
    // connections and threads, picture files; more of them when the limit is large.
    const std::uint64_t reserve = 32 + limit / 8;
    // When a tiny limit does not even cover the reserve, half of it goes to players: a limit of 20
    // has a reserve of 34 and leaves room for 10.
    const std::uint64_t room = limit > reserve ? limit - reserve : limit / 2;
    return static_cast<std::size_t>(std::min(wanted, room));
}

// Opens the listening socket and begins accepting. The calls without an error code throw on
// failure, so a bad address or a port in use ends the start with an exception.
void GameServer::start() {
    const tcp::endpoint ep(asio::ip::make_address(config_.bindAddress), config_.gamePort);
    acceptor_.open(ep.protocol());
    // Has to come before bind() to take effect. It lets a restarted server bind its port while old
    // connections still linger in the kernel.
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind(ep);
    acceptor_.listen();
    rlimit lim{};
    // An unreadable limit is treated like no limit here, so the configured maximum then stands as
    // it is.
    const std::uint64_t limit = getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY
                                    ? lim.rlim_cur
                                    : std::numeric_limits<std::uint64_t>::max();
    // Must be set before accept(), whose handler compares the number of connections with it.
    connectionCap_ = capFor(config_.maxConnections, limit);
    if (connectionCap_ < static_cast<std::size_t>(std::max(config_.maxConnections, 0)))
        spdlog::warn("the limit of {} open descriptors leaves room for {} game connections, not {}", limit,
                     connectionCap_, config_.maxConnections);
    spdlog::info("game server listening on {}:{}", config_.bindAddress, port());
    accept();
}

void GameServer::stop() {
    boost::system::error_code ec;
    acceptor_.close(ec);
    // Without this a pause after a failed accept would stay pending and keep the I/O context busy
    // until it ran out.
    acceptPause_.cancel();
    hashers_.stop(); // queued hashes are dropped; their connections are closing anyway
    // Iterates over a copy because onClosed erases from connections_, which would break the loop
    // if it ran while a connection is being closed. The copy also keeps the connections alive
    // until the loop is done.
    auto all = connections_;
    for (const Conn& c : all)
        c->close("server stopping");
    // Cleared after the connections are closed, so that an onClosed running in that loop still
    // finds the player's room.
    rooms_.clear();
    privateTables_.clear();
}

// Asks the socket instead of the configuration, so a configured port of 0 reports the one the
// system picked. Gives 0 while nothing is bound.
std::uint16_t GameServer::port() const {
    boost::system::error_code ec;
    const auto ep = acceptor_.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

// Lets one line through per second and counts the rest. For calls at 0.0, 0.3, 0.6 and 1.1 seconds
// the first is allowed, the next two are counted, and the fourth is allowed with skipped set to 2.
// When the result is false, skipped is left untouched.
bool GameServer::LogThrottle::allow(Clock::time_point now, long& skipped) {
    if (now < next) {
        ++suppressed;
        return false;
    }
    skipped = suppressed;
    suppressed = 0;
    next = now + std::chrono::seconds(1);
    return true;
}

// Keeps one accept pending at a time, and each finished one starts the next. A path that returns
// early has to arrange that itself, as acceptFailed does through its timer, or the server stops
// taking players. Only a closed acceptor ends the chain.
void GameServer::accept() {
    acceptor_.async_accept([this](const boost::system::error_code& ec, tcp::socket socket) {
        // The error is tested before any member is used, since an aborted accept may be delivered
        // when the server is already being torn down.
        if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
        if (ec) return acceptFailed(ec);
        // One success ends the run of failures, so the next failure starts again with the short
        // pause.
        acceptBackoff_ = std::chrono::milliseconds(0);
        // Checked before the new connection is inserted, so the set never grows beyond the cap.
        if (connections_.size() >= connectionCap_) {
            // The socket closes as it goes; a stream of such peers gets one line a second.
            long skipped = 0;
            if (refusedLog_.allow(Clock::now(), skipped))
                spdlog::warn("connection refused: {} connections already ({} more refused before)",
                             connections_.size(), skipped);
        } else {
            // The set holds the owning reference until onClosed removes it. Ids only count up and
            // are not used twice in a run, which the limiter keys built from them depend on.
            auto c = std::make_shared<GameConnection>(std::move(socket), codec_, config_, *this,
                                                      ++nextConnection_);
            connections_.insert(c);
            spdlog::debug("connection {} from {}", c->id(), c->remote());
            c->start();
        }
        accept();
    });
}

void GameServer::acceptFailed(const boost::system::error_code& ec) {
    // Out of descriptors or kernel memory, the waiting peer stays queued and an accept at once
    // fails again at once: pause (longer while it goes on) so the server neither spins nor floods
    // its log, and pick up the queue when descriptors are free again.
    const bool exhausted = ec == asio::error::no_descriptors || ec.value() == ENFILE ||
                           ec == asio::error::no_buffer_space || ec == asio::error::no_memory;
    using std::chrono::milliseconds;
    const milliseconds first = exhausted ? milliseconds(100) : milliseconds(5);
    // The pause doubles from its first value up to one second. Starting from 0, exhausted
    // descriptors give 100, 200, 400, 800 and then 1000 ms; other errors begin at 5 ms and go 10,
    // 20 and so on.
    acceptBackoff_ = std::clamp(acceptBackoff_ * 2, first, milliseconds(1000));
    long skipped = 0;
    if (acceptLog_.allow(Clock::now(), skipped))
        spdlog::warn("accept failed: {} ({} more failures before); pausing accepts for {} ms", ec.message(),
                     skipped, acceptBackoff_.count());
    acceptPause_.expires_after(acceptBackoff_);
    acceptPause_.async_wait([this](const boost::system::error_code& wait) {
        // A cancelled timer reports an error, so stop() does not lead to another accept.
        if (!wait && acceptor_.is_open()) accept();
    });
}

// The count covers hashes waiting, running, and finished but not yet handed back. With four
// threads the limit is 32.
bool GameServer::hashQueueFull() const {
    return hashesQueued_ >= hashThreads() * kHashQueuePerThread;
}

// Runs work on the hashing pool, then done on io_ with its result. Work sees only what it captured
// and must not touch the server's maps; done may. Done receives a null connection when the player
// has left meanwhile and has to check for that. If either one throws, the error is logged and a
// still open connection gets a general failure under the reply name.
template <class Result, class Work, class Done>
void GameServer::offload(const Conn& c, std::string reply, Work work, Done done) {
    // Marks the connection so that handlers refuse a second hash while this one runs, which keeps
    // one player from filling the queue. It is cleared when the result arrives back on io_.
    c->hashing = true;
    ++hashesQueued_;
    // The connection is held weakly, so a waiting hash does not keep a closed one alive.
    asio::post(hashers_, [this, alive = std::weak_ptr<char>(alive_), weak = std::weak_ptr<GameConnection>(c),
                          reply = std::move(reply), work = std::move(work),
                          done = std::move(done)]() mutable {
        std::optional<Result> result;
        std::string failure;
        try {
            // An exception must not leave the pool thread, since that would end the process. It is
            // caught here and carried over to io_ as text.
            result = work();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        asio::post(io_, [this, alive, weak, reply = std::move(reply), done = std::move(done),
                         result = std::move(result), failure = std::move(failure)]() mutable {
            if (alive.expired()) return; // the server is gone; so is everything the result was for
            // Lowered before done runs, so an exception in done cannot leave the count too high.
            --hashesQueued_;
            Conn c = weak.lock();
            if (c) c->hashing = false;
            // A connection object may outlive its socket. Treating a closed one as gone gives done
            // a single case to check.
            if (c && !c->isOpen()) c.reset();
            try {
                // Asks whether work returned at all, not what it returned: a password check that
                // yields false still goes on to done.
                if (!result) throw std::runtime_error(failure);
                done(std::move(*result), c);
            } catch (const std::exception& e) {
                spdlog::error("{}: {} failed: {}",
                              c ? "connection " + std::to_string(c->id()) : "a closed connection", reply,
                              e.what());
                if (c) c->send(reply, Replies::result(false, "Something went wrong, please try again"));
            }
        });
    });
}

// Entry point for every request. An unknown command is logged without its text and gets no answer,
// a known one that needs sign-in is refused under its own name, and the rest run inside a try
// block.
void GameServer::onRequest(const Conn& from, const std::string& command, const json::object& param) {
    const auto it = handlers_.find(command);
    if (it == handlers_.end()) {
        spdlog::warn("connection {}: unknown command dropped", from->id());
        return;
    }
    if (!from->userId && !open_.contains(command)) {
        from->send(command, Replies::result(false, "Please login first"));
        return;
    }
    if (command != "_ping_pong")
        spdlog::debug("connection {} user {}: {}", from->id(), from->userId, command);
    try {
        (this->*(it->second))(from, param);
    } catch (const std::exception& e) {
        // A failure in one request (the database, say) must not take the server down.
        spdlog::error("connection {}: {} failed: {}", from->id(), command, e.what());
        from->send(command, Replies::result(false, "Something went wrong, please try again"));
    }
}

// Removes a connection from every record. Unlike logout it leaves tokens and the membership of a
// private table alone, so a player who only lost the network can come back to both.
void GameServer::onClosed(const Conn& c) {
    connections_.erase(c);
    // Connection ids are not reused, so this key could never be asked for again and would only
    // take up space.
    codeGuesses_.forget("connection:" + std::to_string(c->id()));
    if (!c->userId) return;
    const std::int64_t userId = c->userId;
    // One player may have several connections under the same id. This removes the closed one along
    // with entries whose connection has already expired, and keeps the others.
    for (auto it = online_.lower_bound(userId); it != online_.upper_bound(userId);) {
        auto locked = it->second.lock();
        it = (!locked || locked == c) ? online_.erase(it) : std::next(it);
    }
    // Still signed in elsewhere: the seat keeps that connection.
    if (online_.count(userId)) return;
    if (auto room = roomOf(userId)) room->disconnected(userId);
}

// Read from the database for each request instead of being kept on the connection, so balance and
// bonus dates are current. Empty when the account no longer exists.
std::optional<Account> GameServer::account(const Conn& c) {
    return db_.accountById(c->userId);
}

// Goes from player to room name to room. Null means no seat, or a name whose room has already been
// removed. The returned pointer keeps the room alive while a handler calls into it.
std::shared_ptr<Room> GameServer::roomOf(std::int64_t userId) {
    const auto it = roomOfUser_.find(userId);
    if (it == roomOfUser_.end()) return nullptr;
    const auto r = rooms_.find(it->second);
    return r == rooms_.end() ? nullptr : r->second;
}

// Posted instead of sent at once, so it runs after the current handler and reads the account as it
// stands then. A room can therefore credit coins in the middle of its own work without messages
// going out from inside that call. All live connections of the player get the profile.
void GameServer::pushProfile(std::int64_t userId) {
    asio::post(io_, [this, userId] {
        const auto a = db_.accountById(userId);
        if (!a) return;
        for (auto it = online_.lower_bound(userId); it != online_.upper_bound(userId); ++it)
            if (auto c = it->second.lock()) sendProfile(c, *a);
    });
}

// ---- signing in ----

void GameServer::sendProfile(const Conn& c, const Account& a) {
    c->send("PROFILE_EVENT", Replies::user(a, db_.currentToken(a.id)));
}

// Sends the whole ladder with today's state. The day is passed on unlimited, so on the eighth day
// of a series the client receives 8 with a list of seven.
void GameServer::sendDailyBonus(const Conn& c, const Account& a) {
    const DailyOffer offer = dailyOffer(a);
    json::object o;
    json::array list;
    for (int d = 0; d < 7; ++d) {
        json::object b;
        b["name"] = "Day " + std::to_string(d + 1);
        b["id"] = kDailyFirstId + d;
        b["cash"] = kDailyCash[d];
        list.push_back(std::move(b));
    }
    o["list"] = std::move(list);
    o["dailyBonus"] = offer.claimable;
    o["day"] = offer.day;
    c->send("DailyBonusEvent", o);
}

// The common end of every way to sign in: ties the connection to the account, answers under the
// given reply name, then sends the profile, the daily bonus and the table to return to. The token
// is the caller's, either the stored one just used or a newly issued one.
void GameServer::signIn(const Conn& c, const Account& a, const std::string& token, std::string_view reply,
                        std::string_view message) {
    // Has to run before userId is overwritten, because logout works on the old id to free that
    // player's seat and tokens. The client also receives the logout answer before the new sign-in.
    if (c->userId && c->userId != a.id) logout(c, {});
    c->userId = a.id;
    c->userName = a.userName;
    c->sessionId = PasswordHasher::randomHex(16);
    online_.emplace(a.id, c);
    json::object r = Replies::result(true, message);
    Replies::merge(r, Replies::user(a, token));
    r["SESSION_ID"] = c->sessionId;
    c->send(reply, r);
    sendProfile(c, a);
    sendDailyBonus(c, a);
    json::object resume;
    json::array rooms;
    // Only a seat in a running game is taken up again. The event goes out in any case, with an
    // empty list when there is nothing to return to.
    if (auto room = roomOf(a.id); room && room->isPlaying(a.id)) {
        room->reconnected(a.id, c);
        rooms.push_back(json::string(room->name()));
    }
    resume["rooms"] = std::move(rooms);
    c->send("ReconnectGameEvent", resume);
    spdlog::info("user {} ({}) signed in on connection {}", a.id, a.userName, c->id());
}

// Accepts three proofs of identity: a stored access token, a reset code, or the password itself.
// The first two are settled at once, while the password is checked on the hashing pool and
// answered later. Refusals go out as "_login_error", not "_login".
void GameServer::login(const Conn& c, const json::object& p) {
    const std::string userName = text(p, "USERNAME");
    const std::string password = text(p, "PASSWORD");
    // Captures nothing and takes the connection as an argument, so it can be copied into the
    // callback that runs after this handler has returned.
    auto refuse = [](const Conn& to, std::string_view message) {
        json::object r = Replies::result(false, message);
        r["reason"] = "";
        to->send("_login_error", r);
    };
    // Nothing typed is no sign-in at all, not a login by an (empty) token.
    if (userName.empty()) return refuse(c, "Please enter your e-mail and password");
    if (password.empty()) {
        // The stored access token travels in USERNAME with an empty password.
        const auto a = db_.accountByToken(userName);
        if (!a) return refuse(c, "Your session has expired. Please login again");
        return signIn(c, *a, userName, "_login", "Login successful");
    }
    if (c->hashing) return refuse(c, "Please wait: your sign-in is being checked");
    const auto now = Clock::now();
    const std::string address = c->address();
    const auto a = db_.accountByUserName(userName);
    // The longer of the two waits applies. With 0 seconds for the address and 8 for the account,
    // the player waits 8. An unknown user name has only the address to count against.
    Clock::duration wait = addressLogins_.wait(address, now);
    if (a) wait = std::max(wait, accountLogins_.wait(accountKey(a->id), now));
    if (wait > Clock::duration::zero()) {
        spdlog::info("connection {}: login refused while locked", c->id());
        return refuse(c, tryAgainIn("Too many failed sign-ins.", wait));
    }
    // Social accounts have no password; the client's social placeholder is no password of anybody's.
    if (!a || a->passwordHash.empty() || password == config_.socialPassword) {
        addressLogins_.failed(address, now);
        if (a) accountLogins_.failed(accountKey(a->id), now);
        spdlog::info("connection {}: login refused", c->id());
        return refuse(c, "Invalid user name or password");
    }
    // Comes before the queue check because it needs no place on the pool, so a reset code still
    // works while the server is busy hashing.
    if (PasswordReset::matches(db_, a->id, password)) {
        // A reset code signs in until it is redeemed by a password change.
        accountLogins_.forget(accountKey(a->id));
        spdlog::info("connection {}: signed in with a reset code", c->id());
        return signIn(c, *a, db_.issueToken(a->id), "_login", "Login successful");
    }
    if (hashQueueFull()) return refuse(c, "The server is busy. Please try again in a moment");
    const std::int64_t id = a->id;
    offload<bool>(
        c, "_login_error",
        [password, stored = a->passwordHash] { return PasswordHasher::verify(password, stored); },
        [this, id, address, refuse](bool right, const Conn& to) {
            // Counted even when the connection is gone: closing it must not undo a wrong try.
            if (right) {
                // Only the account's failures are cleared. The address keeps its count, so one
                // good sign-in does not wipe out wrong tries at other accounts.
                accountLogins_.forget(accountKey(id));
            } else {
                accountLogins_.failed(accountKey(id), Clock::now());
                addressLogins_.failed(address, Clock::now());
            }
            if (!to) return;
            if (!right) {
                spdlog::info("connection {}: login refused", to->id());
                return refuse(to, "Invalid user name or password");
            }
            // Read again because the account may have changed while the hash ran; the copy from
            // before the check could carry an old balance or name.
            const auto fresh = db_.accountById(id);
            if (!fresh) return refuse(to, "Invalid user name or password");
            signIn(to, *fresh, db_.issueToken(id), "_login", "Login successful");
        });
}

// Handles two kinds of sign-up. A social one is verified with the provider and either signs in the
// known account or creates one without a password. A normal one needs a name, an e-mail and a
// password, which is hashed on the pool before the account is made.
void GameServer::registerAccount(const Conn& c, const json::object& p) {
    // Captures by reference, so it is valid only while this handler runs. The callback of offload
    // must not use it and builds its own reply.
    auto refuse = [&](std::string_view message) {
        c->send("_register_error", Replies::result(false, message));
    };
    const std::string socialType = text(p, "socialType");
    const std::string socialId = text(p, "socialId");
    Account a;
    a.userName = text(p, "USERNAME");
    a.email = text(p, "email");
    a.fullName = text(p, "fullName");
    a.deviceId = text(p, "deviceId");
    a.image = text(p, "image");
    a.totalAmount = config_.startingBalance;
    if (socialType == "GOOGLE" || socialType == "FACEBOOK") {
        // Only the provider's word counts: the access token must be live and belong to this very id.
        const auto who = DevIdentityProvider::verify(db_, socialType, socialId, text(p, "accessToken"));
        if (!who) {
            spdlog::info("connection {}: {} sign-in refused: the access token does not vouch for the id",
                         c->id(), socialType);
            return refuse(socialType == "GOOGLE"
                              ? "Your Google sign-in could not be verified. Please try again"
                              : "Your Facebook sign-in could not be verified. Please try again");
        }
        // A returning social player registers again on each sign-in, so a known id is a normal
        // case and leads straight to the existing account.
        if (auto known = db_.accountBySocial(socialType, socialId))
            return signIn(c, *known, db_.issueToken(known->id), "_register", "Login successful");
        a.socialType = socialType;
        a.socialId = socialId;
        // What the provider knows of the person, over what the client says.
        if (!who->email.empty()) a.email = who->email;
        if (!who->name.empty()) a.fullName = who->name;
        // A user name in the form of the public handles would let one player pass for another.
        if (a.userName.empty() || PublicName::isHandleForm(a.userName) || db_.accountByUserName(a.userName))
            a.userName = socialType + "-" + socialId;
        if (a.fullName.empty()) a.fullName = "Player";
        if (a.image.empty()) a.image = "1";
        // No password: social accounts sign in through their platform only.
        auto made = db_.createAccount(a);
        if (!made) return refuse("This account already exists");
        spdlog::info("user {} registered through {}", made->id, socialType);
        return signIn(c, *made, db_.issueToken(made->id), "_register", "Registration successful");
    }
    if (!socialType.empty() && socialType != "NORMAL") return refuse("This way of signing in is not offered");
    const std::string password = text(p, "PASSWORD");
    if (a.fullName.empty() || a.fullName.size() > 60) return refuse("Please enter your full name");
    // For normal accounts the user name is the e-mail address itself; the two fields must agree
    // byte for byte.
    if (!validEmail(a.email) || a.userName != a.email) return refuse("Please enter a valid e-mail address");
    if (password.size() < 6) return refuse("The password must have at least 6 characters");
    // Sign-in refuses this value as a password, so an account created with it could never be
    // entered.
    if (password == config_.socialPassword) return refuse("Please choose another password");
    if (a.image.empty()) a.image = "1";
    // Spares a costly hash when the address is plainly taken. It does not settle the matter,
    // because another request may take the address while the hash runs.
    if (db_.accountByUserName(a.userName))
        return refuse("An account with this e-mail address already exists");
    if (c->hashing) return refuse("Please wait: your last request is being handled");
    if (hashQueueFull()) return refuse("The server is busy. Please try again in a moment");
    offload<std::string>(
        c, "_register_error", [password] { return PasswordHasher::hash(password); },
        [this, a](std::string hash, const Conn& to) mutable {
            if (!to) return; // gone: nothing is made for nobody
            a.passwordHash = std::move(hash);
            auto made = db_.createAccount(a);
            // Here the database has the last word: of two sign-ups with the same address that both
            // passed the earlier look-up, the second ends in this refusal.
            if (!made)
                return to->send("_register_error",
                                Replies::result(false, "An account with this e-mail address already exists"));
            spdlog::info("user {} registered", made->id);
            signIn(to, *made, db_.issueToken(made->id), "_register", "Registration successful");
        });
}

// Signs out this connection and answers even when nobody was signed in. Tokens are revoked for the
// whole account and a private table is left, but other live connections of the player stay online
// and keep the seat in the room.
void GameServer::logout(const Conn& c, const json::object&) {
    json::object r = Replies::result(true, "You have been logged out");
    r["reason"] = "";
    if (c->userId) {
        const std::int64_t userId = c->userId;
        db_.revokeTokens(userId);
        leavePrivate(userId);
        for (auto it = online_.lower_bound(userId); it != online_.upper_bound(userId);) {
            auto locked = it->second.lock();
            it = (!locked || locked == c) ? online_.erase(it) : std::next(it);
        }
        if (!online_.count(userId))
            if (auto room = roomOf(userId)) room->disconnected(userId);
        spdlog::info("user {} logged out", userId);
    }
    // Cleared last, as the steps above need the id. From here on, commands outside open_ are
    // refused until the next sign-in.
    c->userId = 0;
    c->userName.clear();
    c->sessionId.clear();
    c->send("_logout", r);
}

void GameServer::pingPong(const Conn& c, const json::object&) {
    c->send("_ping_pong", {});
}

// ---- tables ----

void GameServer::gameList(const Conn& c, const json::object&) {
    json::object r = Replies::result(true, "");
    json::array games;
    for (const auto& g : Replies::tables())
        games.push_back(Replies::game(g));
    r["GAME"] = std::move(games);
    c->send("GameListRequest", r);
}

// Builds what a room needs to know of a player. The handle is derived from the id and stands in
// when there is no full name. The connection may be null for a player who is offline when a
// private game starts.
Room::Person GameServer::person(const Account& a, const Conn& c) const {
    Room::Person p;
    p.userId = a.id;
    p.userName = a.userName;
    p.handle = PublicName::handle(a.id);
    p.name = a.fullName.empty() ? p.handle : a.fullName;
    p.image = a.image;
    p.connection = c;
    return p;
}

// Creates and registers an empty room; seating the players is left to the caller. The running
// number keeps names unique within a run. Rooms do not touch the database themselves but use the
// hooks for it, and these capture this server and the room's name.
std::shared_ptr<Room> GameServer::makeRoom(const Ludo::model::Game& game, Room::Category category,
                                           int seats) {
    const std::string name = "ludo-" + std::to_string(++nextRoom_) + "-" + PasswordHasher::randomHex(4);
    Room::Hooks hooks;
    // Takes coins by adding a negative amount and passes on the database's answer. No profile is
    // pushed here, unlike with a credit.
    hooks.charge = [this](std::int64_t userId, double amount) { return db_.addBalance(userId, -amount); };
    hooks.credit = [this](std::int64_t userId, double amount) {
        db_.addBalance(userId, amount);
        pushProfile(userId);
    };
    hooks.released = [this, name](std::int64_t userId) {
        const auto it = roomOfUser_.find(userId);
        // The name is compared because the player may have moved on: a late release from an old
        // room must not remove the seat in the new one.
        if (it != roomOfUser_.end() && it->second == name) roomOfUser_.erase(it);
    };
    hooks.finished = [this, name](const std::string&) {
        // Dropped after the handler that called us returns (it holds the room).
        asio::post(io_, [this, name] {
            for (auto it = roomOfUser_.begin(); it != roomOfUser_.end();)
                it = it->second == name ? roomOfUser_.erase(it) : std::next(it);
            rooms_.erase(name);
        });
    };
    auto room = std::make_shared<Room>(io_, config_, std::move(hooks), game, name, category, seats, seeds_());
    rooms_.emplace(name, room);
    return room;
}

// Gives the reason why a player may not sit down, or an empty view when nothing speaks against it.
// The balance is only compared here, nothing is taken. The views point to string literals and stay
// valid after the call.
std::string_view GameServer::seatRefusal(const Account& a, const Ludo::model::Game& game) {
    if (auto room = roomOf(a.id); room && room->isPlaying(a.id))
        return "You are already playing at another table";
    if (a.totalAmount < game.maxAmount) return "You do not have enough coins for this table";
    return {};
}

// Seats the player at the first waiting public table of the wanted game, or opens a new one. A
// missing or malformed GAME_ID reads as 0, which names no table and is refused.
void GameServer::joinRoom(const Conn& c, const json::object& p) {
    auto refuse = [&](std::string_view message) {
        c->send("JoinRoomRequest", Replies::result(false, message));
    };
    const Ludo::model::Game* game = Replies::table(static_cast<int>(integer(p, "GAME_ID")));
    if (!game) return refuse("This table does not exist");
    const auto a = account(c);
    if (!a) return refuse("Please login first");
    if (const std::string_view why = seatRefusal(*a, *game); !why.empty()) return refuse(why);
    // A player about to sit at a public table gives up the private one; if they host it, it closes
    // for everybody there.
    leavePrivate(a->id);
    std::shared_ptr<Room> room;
    // Private rooms are passed over, so strangers do not end up in a game started with a code.
    for (auto& [name, r] : rooms_)
        if (r->category() == Room::Category::normal && r->game().id == game->id &&
            r->phase() == Room::Phase::Waiting && !r->isFull()) {
            room = r;
            break;
        }
    if (!room) room = makeRoom(*game, Room::Category::normal, game->maxPlayer);
    json::object r = Replies::result(true, "Table joined");
    r["ROOM_NAME"] = room->name();
    r["roomCategory"] = 0;
    // Sent before add(), so the client knows the room's name before anything the room sends when
    // the player is seated.
    c->send("JoinRoomRequest", r);
    // Recorded before add(), so that if the room releases the player from within that call, there
    // is an entry to remove.
    roomOfUser_[a->id] = room->name();
    room->add(person(*a, c));
}

// Does not seat anybody; it only confirms whether the named room is the one this player already
// has.
void GameServer::joinRoomReserved(const Conn& c, const json::object& p) {
    const std::string name = text(p, "ROOM_NAME");
    auto room = roomOf(c->userId);
    json::object r =
        Replies::result(room && room->name() == name,
                        room && room->name() == name ? "In the room" : "You have no seat in this room");
    r["ROOM_NAME"] = name;
    c->send("_join_room", r);
}

// Leaves whatever room the player has; the name in the request is only echoed when there is none.
// With a room, no answer is sent from here.
void GameServer::leaveRoom(const Conn& c, const json::object& p) {
    auto room = roomOf(c->userId);
    if (!room) {
        json::object r = Replies::result(true, "You are at no table");
        r["ROOM_NAME"] = text(p, "ROOM_NAME");
        c->send("_leave_room", r);
        return;
    }
    room->leave(c->userId);
}

void GameServer::playerUpdate(const Conn& c, const json::object& p) {
    auto room = roomOf(c->userId);
    // The name must match the current room, so a client still showing an old table is told to
    // leave it instead of being given the state of another game.
    if (!room || room->name() != text(p, "ROOM_NAME")) {
        // The client takes a refusal with no seats as a table that no longer exists.
        json::object r = Replies::result(false, "Game does not exist.\n OR Game has been finished.");
        c->send("GAME_EXIT", r);
        return;
    }
    room->playerUpdate(c->userId);
}

// A click without a room is dropped without an answer. Whether it is this player's turn is for the
// room to decide.
void GameServer::diceClick(const Conn& c, const json::object&) {
    if (auto room = roomOf(c->userId)) room->diceClick(c->userId);
}

void GameServer::pinClick(const Conn& c, const json::object& p) {
    if (auto room = roomOf(c->userId)) room->pinClick(c->userId, static_cast<int>(integer(p, "PIN_ID")));
}

void GameServer::chat(const Conn& c, const json::object& p) {
    if (auto room = roomOf(c->userId)) room->chat(c->userId, p);
}

// ---- private tables ----

void GameServer::broadcastPrivateList(const PrivateTable& t) {
    json::object o = Replies::result(true, "");
    json::array players;
    for (const auto& m : t.members) {
        json::object pp;
        pp["image"] = m.image;
        pp["fullName"] = m.fullName.empty() ? PublicName::handle(m.userId) : m.fullName;
        pp["userName"] = PublicName::handle(m.userId);
        players.push_back(std::move(pp));
    }
    o["PLAYER"] = std::move(players);
    o["CODE"] = t.code;
    for (const auto& m : t.members) {
        // Each member finds its own entry by its user name; the others stay handles.
        const json::object own = PublicName::revealedTo(o, PublicName::handle(m.userId), m.userName);
        for (auto it = online_.lower_bound(m.userId); it != online_.upper_bound(m.userId); ++it)
            if (auto c = it->second.lock()) c->send("PrivatePlayerListEvent", own);
    }
}

// Ends a private table: unlinks all members, tells them so, and removes the table. The player
// named by except is unlinked but not notified; 0 matches nobody. An unknown code does nothing, so
// a timer that fires just after the table is gone has no effect.
void GameServer::closePrivate(const std::string& code, std::string_view message, std::int64_t except) {
    const auto it = privateTables_.find(code);
    if (it == privateTables_.end()) return;
    json::object o = Replies::result(true, message);
    for (const auto& m : it->second.members) {
        privateOfUser_.erase(m.userId);
        if (m.userId == except) continue;
        for (auto o2 = online_.lower_bound(m.userId); o2 != online_.upper_bound(m.userId); ++o2)
            if (auto c = o2->second.lock()) c->send("CodeExpired", o);
    }
    // Done last, since the loop reads the members from this entry. Destroying the table also
    // cancels its expiry timer, whose handler then sees an error and returns.
    privateTables_.erase(it);
}

// Takes the player away from their private table, if any. A guest is removed and the rest get the
// new list, while a leaving host closes the table for all.
void GameServer::leavePrivate(std::int64_t userId) {
    const auto it = privateOfUser_.find(userId);
    if (it == privateOfUser_.end()) return;
    // Copied because the map entry it comes from is erased further on, while the code is still
    // needed.
    const std::string code = it->second;
    auto t = privateTables_.find(code);
    if (t == privateTables_.end()) {
        privateOfUser_.erase(it);
        return;
    }
    if (t->second.hostId == userId) return closePrivate(code, "The host has closed the table", userId);
    auto& members = t->second.members;
    members.erase(
        std::remove_if(members.begin(), members.end(), [&](const auto& m) { return m.userId == userId; }),
        members.end());
    privateOfUser_.erase(userId);
    broadcastPrivateList(t->second);
}

// Opens a private table with the caller as host and first member, and answers with its code.
// Nobody is charged and no room exists yet; that waits for privateStart. A private table left open
// by this player is given up first, so each player has at most one.
void GameServer::privateCreate(const Conn& c, const json::object& p) {
    auto refuse = [&](std::string_view message) {
        c->send("PrivateCreateRequest", Replies::result(false, message));
    };
    const Ludo::model::Game* game = Replies::table(static_cast<int>(integer(p, "GAME_ID")));
    if (!game) return refuse("This table does not exist");
    const auto a = account(c);
    if (!a) return refuse("Please login first");
    if (const std::string_view why = seatRefusal(*a, *game); !why.empty()) return refuse(why);
    leavePrivate(a->id);
    std::string code;
    // Draws again until the code is unused, since a repeated one would lead guests to someone
    // else's table.
    do
        code = PasswordHasher::randomCode(PrivateTable::kCodeLength, PrivateTable::kCodeAlphabet);
    while (privateTables_.contains(code));
    PrivateTable t;
    t.code = code;
    t.gameId = game->id;
    t.hostId = a->id;
    t.members.push_back({a->id, a->userName, a->fullName, a->image});
    t.expiry = std::make_unique<asio::steady_timer>(io_);
    // The setting is in minutes: 10 becomes 600000 ms.
    t.expiry->expires_after(
        std::chrono::milliseconds(static_cast<long long>(config_.privateCodeMinutes * 60000)));
    t.expiry->async_wait([this, code](const boost::system::error_code& ec) {
        // Only a timer that really ran out closes the table; a cancelled one arrives with an error
        // set.
        if (!ec) closePrivate(code, "The table code has expired", 0);
    });
    privateOfUser_[a->id] = code;
    // The local table has been moved from, so the broadcast has to use the stored one.
    auto& stored = privateTables_.emplace(code, std::move(t)).first->second;
    json::object r = Replies::result(true, "Table created");
    r["CODE"] = code;
    c->send("PrivateCreateRequest", r);
    broadcastPrivateList(stored);
}

void GameServer::privateJoin(const Conn& c, const json::object& p) {
    const std::string code = PrivateTable::normalisedCode(text(p, "CODE"));
    auto refuse = [&](std::string_view message) {
        json::object r = Replies::result(false, message);
        r["CODE"] = code;
        c->send("PrivateJoinRequest", r);
    };
    const auto a = account(c);
    if (!a) return refuse("Please login first");
    // Wrong codes are limited for the connection, the account and the address alike, so that
    // neither reconnecting nor more accounts nor more connections buy more guesses.
    const std::string keys[] = {"connection:" + std::to_string(c->id()), accountKey(a->id),
                                "address:" + c->address()};
    const auto now = Clock::now();
    Clock::duration wait{};
    for (const auto& k : keys)
        wait = std::max(wait, codeGuesses_.wait(k, now));
    // Checked before the code is looked up, so during the wait even a right code is refused and
    // the answer gives nothing away.
    if (wait > Clock::duration::zero()) return refuse(tryAgainIn("Too many wrong codes.", wait));
    const auto it = privateTables_.find(code);
    if (it == privateTables_.end()) {
        for (const auto& k : keys)
            codeGuesses_.failed(k, now);
        return refuse("No table has this code");
    }
    PrivateTable& t = it->second;
    const Ludo::model::Game* game = Replies::table(t.gameId);
    if (!game) return refuse("This table does not exist");
    const bool member =
        std::any_of(t.members.begin(), t.members.end(), [&](const auto& m) { return m.userId == a->id; });
    // A member who joins again skips the seat checks and simply gets the answer and the list once
    // more, without a second entry.
    if (!member) {
        if (static_cast<int>(t.members.size()) >= game->maxPlayer) return refuse("This table is full");
        if (const std::string_view why = seatRefusal(*a, *game); !why.empty()) return refuse(why);
        // Since the player is no member of this table, this can only affect another one, and the
        // table in hand stays in place.
        leavePrivate(a->id);
        t.members.push_back({a->id, a->userName, a->fullName, a->image});
        privateOfUser_[a->id] = code;
    }
    json::object r = Replies::result(true, "Table joined");
    r["CODE"] = code;
    // The client opens the host's view when this is its own user name.
    r["createdBy"] = PublicName::handle(t.hostId);
    r["GAME"] = Replies::game(*game);
    c->send("PrivateJoinRequest", PublicName::revealedTo(r, PublicName::handle(a->id), a->userName));
    broadcastPrivateList(t);
}

void GameServer::privateUnJoin(const Conn& c, const json::object& p) {
    const std::string code = PrivateTable::normalisedCode(text(p, "CODE"));
    const auto it = privateOfUser_.find(c->userId);
    // The code is compared so that a late request for an old table does not take the player away
    // from one joined since.
    if (it == privateOfUser_.end() || it->second != code) {
        // Not (or no longer) at that table: leaving it is already done.
        c->send("PrivateUnJoinRequest", Replies::result(true, "You left the table"));
        return;
    }
    leavePrivate(c->userId);
    c->send("PrivateUnJoinRequest", Replies::result(true, "You left the table"));
}

// Turns a private table into a room. It first collects all the players, then removes the table and
// its links, and only then seats them, so nothing the room does while seating meets a half-removed
// table. Only the host may start, with at least two members.
void GameServer::privateStart(const Conn& c, const json::object& p) {
    const std::string code = PrivateTable::normalisedCode(text(p, "CODE"));
    const auto it = privateTables_.find(code);
    if (it == privateTables_.end())
        return c->send("PrivateStartRequest", Replies::result(false, "No table has this code"));
    PrivateTable& t = it->second;
    if (t.hostId != c->userId)
        return c->send("PrivateStartRequest", Replies::result(false, "Only the host can start the game"));
    if (t.members.size() < 2)
        return c->send("PrivateStartRequest", Replies::result(false, "Wait for at least one more player"));
    const Ludo::model::Game* game = Replies::table(t.gameId);
    if (!game) return c->send("PrivateStartRequest", Replies::result(false, "This table does not exist"));
    // The room gets as many seats as there are members, not the table's maximum, so three friends
    // can play at a table made for four.
    auto room = makeRoom(*game, Room::Category::privates, static_cast<int>(t.members.size()));
    c->send("PrivateStartRequest", Replies::result(true, "The game starts"));
    std::vector<std::pair<Room::Person, Conn>> seated;
    for (const auto& m : t.members) {
        // Stays null for a member who is offline; that player is still seated. With several live
        // connections the last one found is used.
        Conn conn;
        for (auto o = online_.lower_bound(m.userId); o != online_.upper_bound(m.userId); ++o)
            if (auto locked = o->second.lock()) conn = locked;
        const auto a = db_.accountById(m.userId);
        if (!a) continue;
        // All seats are recorded before the first player is added, for the same reason as in
        // joinRoom.
        roomOfUser_[m.userId] = room->name();
        seated.emplace_back(person(*a, conn), conn);
    }
    // The expiry may already be waiting to run and then arrives without an error; closePrivate
    // finds no table under the code and returns.
    if (t.expiry) t.expiry->cancel();
    for (const auto& m : t.members)
        privateOfUser_.erase(m.userId);
    // The reference to the table is dead after this line, which is why the seating below works
    // from the collected list.
    privateTables_.erase(it);
    json::object joined = Replies::result(true, "The game starts");
    joined["ROOM_NAME"] = room->name();
    joined["roomCategory"] = 1;
    for (auto& [pp, conn] : seated) {
        if (conn) conn->send("JoinRoomRequest", joined);
        room->add(std::move(pp));
    }
}

// ---- account ----

void GameServer::bonusClaim(const Conn& c, const json::object& p) {
    const auto a = account(c);
    if (!a) return;
    const int id = static_cast<int>(integer(p, "id"));
    const std::time_t now = std::time(nullptr);
    double cash = 0;
    // Every answer names the bonus it is about, so a client with two claims out can tell them apart.
    auto answer = [&c, id](bool ok, std::string_view message) {
        json::object r = Replies::result(ok, message);
        r["id"] = id;
        c->send("BonusClaimRequest", r);
    };
    if (id == kVideoBonusId) {
        // At 179 seconds after the last reward the claim is refused, at 180 it is paid.
        if (now - a->videoBonusAt < kVideoBonusGapSeconds)
            return answer(false, "Please wait before the next video reward");
        // The time is stored before the coins are added, so if the credit fails the same reward
        // cannot be drawn again at once.
        db_.setVideoBonusAt(a->id, now);
        cash = kVideoBonusCash;
    } else {
        const DailyOffer offer = dailyOffer(*a);
        // The index stops at the last step: on day 3 it is 2, which means id 103 and 30 coins; on
        // day 9 it is 6, which means id 107 and 100 coins.
        const int index = std::min(offer.day, 7) - 1;
        if (!offer.claimable) return answer(false, "Come back tomorrow");
        if (id != kDailyFirstId + index) return answer(false, "This bonus cannot be claimed today");
        // Stores the day without the limit of 7, so that the series goes on counting. As with the
        // video reward, the claim is recorded before it is paid.
        db_.setDailyBonus(a->id, offer.day, utcDate(now));
        cash = kDailyCash[index];
    }
    db_.addBalance(a->id, cash);
    answer(true, "Bonus credited");
    if (auto fresh = account(c)) sendProfile(c, *fresh);
}

// Changes the password after checking the old one, or a reset code given in its place. The checks
// that cost nothing come first; verifying and hashing then run together as one job on the pool.
void GameServer::passwordChange(const Conn& c, const json::object& p) {
    const auto a = account(c);
    if (!a) return;
    const std::string oldPassword = text(p, "old_password");
    const std::string newPassword = text(p, "new_password");
    auto answer = [](const Conn& to, bool ok, std::string_view message) {
        to->send("PasswordChangeRequest", Replies::result(ok, message));
    };
    // Wrong old passwords count with the account's wrong sign-ins.
    const Clock::duration wait = accountLogins_.wait(accountKey(a->id), Clock::now());
    if (wait > Clock::duration::zero())
        return answer(c, false, tryAgainIn("Too many wrong passwords.", wait));
    // Accounts made through a social sign-in have no password to replace. This refusal is not
    // counted as a wrong try.
    if (a->passwordHash.empty()) return answer(c, false, "The old password is not correct");
    if (newPassword == config_.socialPassword) return answer(c, false, "Please choose another password");
    if (c->hashing) return answer(c, false, "Please wait: your last request is being handled");
    // A reset code in place of the old password redeems it: the only way a reset changes a password.
    const bool resetCode = PasswordReset::matches(db_, a->id, oldPassword);
    if (hashQueueFull()) return answer(c, false, "The server is busy. Please try again in a moment");
    // Carries both outcomes of the job back, so the callback can tell a wrong old password from a
    // new one that is too short.
    struct Checked {
        bool right = false;
        std::string newHash; ///< empty when the new password is too short
    };
    offload<Checked>(
        c, "PasswordChangeRequest",
        [oldPassword, newPassword, stored = a->passwordHash, resetCode] {
            Checked k;
            // The reset code was already matched against the database on the I/O side, as the pool
            // must not use it; only the result comes along, and the slow check is then skipped.
            k.right = resetCode || PasswordHasher::verify(oldPassword, stored);
            if (k.right && newPassword.size() >= 6) k.newHash = PasswordHasher::hash(newPassword);
            return k;
        },
        [this, id = a->id, answer](Checked k, const Conn& to) {
            // Counted before the check of the connection, so leaving early does not spare the
            // player a wrong try.
            if (!k.right) accountLogins_.failed(accountKey(id), Clock::now());
            // Only for the player who asked and still hears the answer.
            if (!to || to->userId != id) return;
            if (!k.right) return answer(to, false, "The old password is not correct");
            accountLogins_.forget(accountKey(id));
            if (k.newHash.empty())
                return answer(to, false, "The new password must have at least 6 characters");
            db_.setPasswordHash(id, k.newHash);
            answer(to, true, "Your password has been changed");
        });
}

// Replaces name and picture. An empty IMAGE keeps the current picture, while an empty name is
// refused. The new profile reaches all of the player's connections through pushProfile.
void GameServer::profileUpdate(const Conn& c, const json::object& p) {
    const auto a = account(c);
    if (!a) return;
    const std::string fullName = text(p, "fullName");
    std::string image = text(p, "IMAGE");
    if (fullName.empty() || fullName.size() > 60)
        return c->send("ProfileUpdateRequest", Replies::result(false, "Please enter your name"));
    if (image.empty()) image = a->image;
    db_.setProfile(a->id, fullName, image);
    c->send("ProfileUpdateRequest", Replies::result(true, "Profile updated"));
    pushProfile(a->id);
}

// Changes the name only: an empty one keeps the old name, and the picture is written back as it
// was.
void GameServer::profileInfoUpdate(const Conn& c, const json::object& p) {
    const auto a = account(c);
    if (!a) return;
    std::string fullName = text(p, "fullName");
    if (fullName.empty()) fullName = a->fullName;
    db_.setProfile(a->id, fullName, a->image);
    c->send("PROFILE_INFO_UPDATE_REQUEST", Replies::result(true, "Profile updated"));
    pushProfile(a->id);
}

void GameServer::forgetPassword(const Conn& c, const json::object& p) {
    std::string email = text(p, "email");
    // The address may come under either key, with "email" taking precedence.
    if (email.empty()) email = text(p, "USERNAME");
    PasswordReset::request(db_, email);
    // The same answer either way: nobody learns which addresses have accounts.
    c->send("ForgetPasswordRequest", Replies::result(true, PasswordReset::kAnswer));
}

void GameServer::supportFetch(const Conn& c, const json::object&) {
    json::object r = Replies::result(true, "");
    json::array data;
    for (const auto& m : db_.supportHistory(c->userId))
        data.push_back(Replies::chatModel(m));
    r["DATA"] = std::move(data);
    c->send("SupportChatFetchRequest", r);
}

// Stores a message to support and returns it to all of the player's live connections. The sender's
// own copy serves as the answer, so each open client shows the same conversation.
void GameServer::supportPush(const Conn& c, const json::object& p) {
    const std::string message = text(p, "message");
    // The search finds nothing both for an empty text and for one of blanks only, so one test
    // covers the two.
    if (message.find_first_not_of(" \t\r\n") == std::string::npos)
        return c->send("SupportChatPushRequest", Replies::result(false, "Please type a message"));
    // Has to be asked before the message is stored, since afterwards the history is never empty.
    // One entry is enough to know.
    const bool first = db_.supportHistory(c->userId, 1).empty();
    std::vector<SupportMessage> out{db_.addSupportMessage(c->userId, message, false)};
    // The automatic thanks is stored like any other message, so it also appears in later fetches.
    // Only the first message of a player triggers it.
    if (first)
        out.push_back(db_.addSupportMessage(
            c->userId, "Thank you for writing to us. Our support team will answer here soon.", true));
    for (const auto& m : out)
        for (auto it = online_.lower_bound(c->userId); it != online_.upper_bound(c->userId); ++it)
            if (auto conn = it->second.lock()) conn->send("SupportChatPushRequest", Replies::chatModel(m));
}

void GameServer::kycDetail(const Conn& c, const json::object&) {
    json::object r = Replies::result(true, "");
    json::array data;
    // Identity and bank details come from the same store and differ only in the kind asked for.
    // Records are looked up by the signed-in id, never by one from the request.
    for (const auto& k : db_.kyc(c->userId, "id")) {
        json::object o;
        o["id"] = k.id;
        o["status"] = k.status;
        o["fields"] = k.fields;
        data.push_back(std::move(o));
    }
    r["DATA"] = std::move(data);
    c->send("KYC_DETAIL_REQUEST", r);
}

void GameServer::bankDetail(const Conn& c, const json::object&) {
    json::object r = Replies::result(true, "");
    json::array data;
    // The same reply shape as for identity details, filled with the records of kind "bank". With
    // none stored the list is empty and the answer still counts as a success.
    for (const auto& k : db_.kyc(c->userId, "bank")) {
        json::object o;
        o["id"] = k.id;
        o["status"] = k.status;
        o["fields"] = k.fields;
        data.push_back(std::move(o));
    }
    r["DATA"] = std::move(data);
    c->send("BANK_DETAIL_REQUEST", r);
}

} // namespace ludo::server
