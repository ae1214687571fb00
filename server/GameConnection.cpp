/*
 * Runs the read and write loops of one client socket on Asio callbacks. Reading alternates between
 * a four-byte length and its payload, and a payload is checked and handed to the listener before
 * the next length is read, so requests arrive there in order. Writing runs beside it: sent
 * messages are queued and go out one batch at a time. Pending callbacks hold a shared pointer,
 * which keeps the object and its buffers alive, so it must be owned by a shared_ptr before
 * start(). Nothing is locked, so all calls must come from one thread.
 */
#include "server/GameConnection.hpp"

#include <algorithm>
#include <vector>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/json/parse.hpp>
#include <spdlog/spdlog.h>

namespace ludo::server {

namespace asio = boost::asio;
namespace json = boost::json;

namespace {
// Garbage or flooding beyond this many dropped requests in a row ends the connection.
constexpr int kMaxDroppedInARow = 50;
} // namespace

// The timer takes its executor from socket_, which must therefore stay declared before it. The
// token bucket begins full, so a new client may send a whole burst at once. The peer's address is
// read now because a closed socket can no longer give it.
GameConnection::GameConnection(asio::ip::tcp::socket socket, const WireCodec& codec,
                               const ServerConfig& config, Listener& listener, std::uint64_t id)
    : socket_(std::move(socket)), idle_(socket_.get_executor()), codec_(codec), config_(config),
      listener_(listener), id_(id), tokens_(config.messageBurst),
      lastRefill_(std::chrono::steady_clock::now()) {
    boost::system::error_code ec;
    const auto ep = socket_.remote_endpoint(ec);
    address_ = ec ? "?" : ep.address().to_string();
    remote_ = ec ? "?" : address_ + ":" + std::to_string(ep.port());
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
}

void GameConnection::start() {
    send("_connection", {});
    armIdle();
    readHead();
}

void GameConnection::armIdle() {
    // Setting a new expiry cancels the wait before it, whose handler then gets an error and does
    // nothing.
    idle_.expires_after(kIdleTimeout);
    idle_.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
        if (!ec) self->close("silent for too long");
    });
}

void GameConnection::readHead() {
    asio::async_read(socket_, asio::buffer(head_),
                     [self = shared_from_this()](const boost::system::error_code& ec, std::size_t) {
                         if (ec) return self->close(ec == asio::error::eof ? "closed by peer" : ec.message());
                         const auto* b = reinterpret_cast<const unsigned char*>(self->head_.data());
                         // The length is big-endian: bytes 00 00 01 2C mean 300.
                         const std::uint32_t length = (std::uint32_t(b[0]) << 24) |
                                                      (std::uint32_t(b[1]) << 16) |
                                                      (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
                         // Checked before readBody resizes its buffer, so the peer's number cannot
                         // make it grow past the limit.
                         if (length > self->config_.maxFrameBytes) {
                             spdlog::warn("connection {} ({}): frame of {} bytes is over the limit",
                                          self->id_, self->remote_, length);
                             return self->close("frame too large");
                         }
                         // An empty frame is skipped and does not count as activity, since the
                         // idle timer is set again only after a body.
                         if (length == 0) return self->readHead();
                         self->readBody(length);
                     });
}

void GameConnection::readBody(std::uint32_t length) {
    body_.resize(length);
    asio::async_read(socket_, asio::buffer(body_),
                     [self = shared_from_this()](const boost::system::error_code& ec, std::size_t) {
                         if (ec) return self->close(ec.message());
                         self->armIdle();
                         std::string payload;
                         payload.swap(self->body_);
                         self->handlePayload(payload);
                         // Handling the payload may have closed the connection.
                         if (self->open_) self->readHead();
                     });
}

bool GameConnection::takeToken() {
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - lastRefill_).count();
    lastRefill_ = now;
    // Tokens grow with the time passed, up to the burst size. At 10 a second, 0.5 left becomes 1.5
    // after 0.1 s, so one request passes and 0.5 remains.
    tokens_ = std::min(config_.messageBurst, tokens_ + elapsed * config_.messagesPerSecond);
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
}

void GameConnection::handlePayload(const std::string& payload) {
    auto drop = [this](std::string_view why) {
        spdlog::warn("connection {} ({}): request dropped: {}", id_, remote_, why);
        // Fifty drops in a row are tolerated and the 51st closes the connection; a valid request
        // sets the count back to 0.
        if (++dropped_ > kMaxDroppedInARow) close("too many bad or excess requests");
    };
    // The token is taken before decoding, so garbage uses up the rate as well.
    if (!takeToken()) return drop("over the message rate");
    std::string error;
    const std::optional<std::string> plain = codec_.decode(payload, &error);
    if (!plain) return drop(error);
    boost::system::error_code ec;
    json::parse_options opts;
    opts.max_depth = 32;
    json::value v = json::parse(*plain, ec, {}, opts);
    if (ec || !v.is_object()) return drop("not a JSON object");
    const json::object& o = v.get_object();
    const json::value* uri = o.if_contains("_URI");
    if (!uri || !uri->is_string() || uri->get_string().empty() || uri->get_string().size() > 64)
        return drop("no command");
    // p is a reference and needs an object that outlives this statement. A missing PARAM, or one
    // that is not an object, reaches the listener as an empty object.
    static const json::object empty;
    const json::value* param = o.if_contains("PARAM");
    if (!param) param = o.if_contains("param");
    const json::object& p = param && param->is_object() ? param->get_object() : empty;
    dropped_ = 0;
    const std::string command(uri->get_string());
    listener_.onRequest(shared_from_this(), command, p);
}

void GameConnection::send(std::string_view command, const json::object& param) {
    if (!open_) return;
    std::string frame = codec_.frame(command, param);
    // The count covers frames being written as well as waiting ones, and falls only when a batch
    // completes.
    pendingBytes_ += frame.size();
    if (pendingBytes_ > kMaxPendingBytes) return close("not reading its messages");
    writes_.push_back(std::move(frame));
    // Two writes at once on one socket could mix their bytes, so a running write picks up the
    // queue when it finishes.
    if (inFlight_ == 0) writeNext();
}

void GameConnection::writeNext() {
    // Everything queued goes out in one write (one system call for all of it): what a handler sends
    // after its first message, and what comes in while a write is under way.
    inFlight_ = writes_.size();
    // These buffers point into the queued strings. send() may append during the write because a
    // deque's push_back does not move existing elements; the front frames must stay until the
    // write completes.
    std::vector<asio::const_buffer> frames;
    frames.reserve(inFlight_);
    for (const std::string& f : writes_)
        frames.emplace_back(asio::buffer(f));
    ++writesStarted_;
    asio::async_write(socket_, frames,
                      [self = shared_from_this()](const boost::system::error_code& ec, std::size_t n) {
                          if (ec) return self->close(ec.message());
                          if (!self->open_) return;
                          self->pendingBytes_ -= n;
                          for (; self->inFlight_ > 0; --self->inFlight_)
                              self->writes_.pop_front();
                          if (!self->writes_.empty()) self->writeNext();
                      });
}

void GameConnection::close(std::string_view reason) {
    if (!open_) return;
    // Cleared first, so the aborted callbacks, or a listener that calls send or close from
    // onClosed, return at once and onClosed is not repeated.
    open_ = false;
    spdlog::info("connection {} ({}) closed: {}", id_, remote_, reason);
    boost::system::error_code ec;
    idle_.cancel();
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket_.close(ec); // a write in flight ends aborted; its buffer lives as long as this object
    listener_.onClosed(shared_from_this());
}

} // namespace ludo::server
