// GameConnection: one client of the game server on a TCP socket. Reads length-prefixed frames,
// undoes the payload transforms and hands each request to the listener; writes replies in order.
//
// Abuse stays with its own connection: a frame above the size limit or a silent peer closes it, a
// message that fails the transforms or is not a request is logged and dropped, and requests beyond
// the rate limit are dropped (persistent flooding closes the connection). Everything runs on the
// server's one I/O thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/json/object.hpp>

#include "server/ServerConfig.hpp"
#include "server/WireCodec.hpp"

namespace ludo::server {

class GameConnection : public std::enable_shared_from_this<GameConnection> {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onRequest(const std::shared_ptr<GameConnection>& from, const std::string& command,
                               const boost::json::object& param) = 0;
        virtual void onClosed(const std::shared_ptr<GameConnection>& connection) = 0;
    };

    /// A peer silent for this long is dropped (the client pings every 7 s).
    static constexpr std::chrono::seconds kIdleTimeout{60};
    /// Bytes waiting to be written beyond which a peer that does not read is dropped.
    static constexpr std::size_t kMaxPendingBytes = 8u << 20;

    GameConnection(boost::asio::ip::tcp::socket socket, const WireCodec& codec, const ServerConfig& config,
                   Listener& listener, std::uint64_t id);

    /// Sends "_connection" and starts reading.
    void start();
    /// Queues one message; dropped when the connection is closed.
    void send(std::string_view command, const boost::json::object& param);
    /// Closes the socket; the listener hears onClosed once.
    void close(std::string_view reason);
    bool isOpen() const { return open_; }
    /// Writes started on the socket so far: the messages queued while one is in flight go out
    /// together in the next.
    std::uint64_t writesStarted() const { return writesStarted_; }

    std::uint64_t id() const { return id_; }
    const std::string& remote() const { return remote_; }
    /// The peer's address without the port (the key of per-address limits).
    const std::string& address() const { return address_; }

    // Session state kept by the game server.
    std::int64_t userId = 0;
    std::string userName;
    std::string sessionId;
    bool hashing = false; ///< a password of this connection is being checked or hashed

private:
    void readHead();
    void readBody(std::uint32_t length);
    void handlePayload(const std::string& payload);
    bool takeToken();
    void writeNext();
    void armIdle();

    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer idle_;
    const WireCodec& codec_;
    const ServerConfig& config_;
    Listener& listener_;
    std::uint64_t id_;
    std::string remote_;
    std::string address_;
    bool open_ = true;
    std::array<char, 4> head_{};
    std::string body_;
    std::deque<std::string> writes_; ///< queued frames; the first inFlight_ of them are being written
    std::size_t inFlight_ = 0;
    std::uint64_t writesStarted_ = 0;
    std::size_t pendingBytes_ = 0;
    double tokens_;
    std::chrono::steady_clock::time_point lastRefill_;
    int dropped_ = 0; ///< requests dropped for rate or garbage since the last good one
};

} // namespace ludo::server
