/*
 * Runs a loopback TCP peer whose accept, read and write work happens on one background thread. An
 * incoming frame goes from readHead() through received(), which decodes and parses it, into a
 * queue that nextRequest() empties. Outgoing messages are built by messageText(), encode() and
 * frame(), and sendRaw() posts the write to the io thread and waits for it. The mutex guards the
 * queue, the connection count and the closed flag, with one condition variable announcing their
 * changes. The client socket has no lock, because it is touched just on the io thread.
 */
#include "support/ScriptedPeer.hpp"

#include <array>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "net/CryptoUtils.hpp"
#include "net/GZipUtils.hpp"
#include "net/PvServer.hpp"

namespace asio = boost::asio;
namespace json = boost::json;
using tcp = asio::ip::tcp;

namespace ludo::testsupport {

// Kept apart from State because queued handlers hold State: if State owned the context, the two
// would keep each other alive.
struct ScriptedPeer::Io {
    asio::io_context context;
};

// Handlers capture a shared pointer to this, so it lives as long as an operation is pending.
struct ScriptedPeer::State : std::enable_shared_from_this<State> {
    State(const Options& o, asio::io_context& context)
        : options(o), crypto(o.key), io(context), acceptor(context) {}

    Options options;
    net::CryptoUtils crypto;
    asio::io_context& io;
    tcp::acceptor acceptor;
    std::shared_ptr<tcp::socket> client; // io thread only
    std::thread thread;

    mutable std::mutex mutex;
    // Notified after a change to requests, accepted or clientClosed; each waiter checks its own
    // condition again on waking.
    std::condition_variable changed;
    std::deque<Request> requests;
    int accepted = 0;
    // Speaks of the current client; accepting another one resets it.
    bool clientClosed = false;

    // Compresses before encrypting, and decode() undoes the steps in reverse. With both options
    // off the text passes through unchanged.
    std::string encode(std::string_view plain) const {
        std::string t(plain);
        if (options.isGZip) t = net::GZipUtils::zip(t);
        if (options.isEncrypt) t = crypto.Encrypt(t);
        return t;
    }

    // Gives nullopt when decryption fails or when unzipping yields nothing, so with gzip on an
    // empty text counts as undecodable too.
    std::optional<std::string> decode(std::string_view wire) const {
        std::string t(wire);
        if (options.isEncrypt) {
            auto p = crypto.Decrypt(t);
            if (!p) return std::nullopt;
            t = std::move(*p);
        }
        if (options.isGZip) {
            t = net::GZipUtils::UnZip(t);
            if (t.empty()) return std::nullopt;
        }
        return t;
    }

    // Keeps one accept pending: the handler starts the next one itself, and an error, such as the
    // acceptor being closed, ends the chain.
    void accept() {
        auto self = shared_from_this();
        auto sock = std::make_shared<tcp::socket>(io);
        acceptor.async_accept(*sock, [self, sock](const boost::system::error_code& ec) {
            if (ec) return;
            boost::system::error_code ignored;
            // A new connection replaces the old one. The old socket's pending read then fails, but
            // by the time its handler runs client is already the new socket, so closed() ignores
            // it.
            if (self->client) self->client->close(ignored);
            self->client = sock;
            // Small frames leave at once instead of waiting to be joined with later ones.
            sock->set_option(tcp::no_delay(true), ignored);
            {
                std::lock_guard lock(self->mutex);
                ++self->accepted;
                self->clientClosed = false;
            }
            self->changed.notify_all();
            // A test already woken by the count can write just through a posted task, which runs
            // after this handler, so the greeting still goes out first.
            if (self->options.greet)
                self->writeNow(sock, frameOf(self->encode(messageText("_connection", {}))));
            self->readHead(sock);
            self->accept();
        });
    }

    static std::string frameOf(std::string_view payload) {
        return net::PvServer::IntToBytes(static_cast<std::uint32_t>(payload.size())) + std::string(payload);
    }

    // Blocks the io thread until the bytes are written. The error is dropped rather than thrown,
    // since an exception here would escape io.run() and end the process.
    void writeNow(const std::shared_ptr<tcp::socket>& sock, const std::string& bytes) {
        boost::system::error_code ec;
        asio::write(*sock, asio::buffer(bytes), ec);
    }

    // Reads one frame, then starts over. The buffers are shared pointers held by the handlers
    // because they must outlive this call while the read is pending.
    void readHead(std::shared_ptr<tcp::socket> sock) {
        auto self = shared_from_this();
        auto head = std::make_shared<std::array<unsigned char, 4>>();
        asio::async_read(
            *sock, asio::buffer(*head), [self, sock, head](const boost::system::error_code& ec, std::size_t) {
                if (ec) return self->closed(sock);
                // Big-endian length: the bytes 00 00 01 02 give 256 + 2 = 258. A length of 0 leads
                // to an empty payload, which is still passed to received().
                const std::uint32_t n = (std::uint32_t{(*head)[0]} << 24) |
                                        (std::uint32_t{(*head)[1]} << 16) | (std::uint32_t{(*head)[2]} << 8) |
                                        std::uint32_t{(*head)[3]};
                auto body = std::make_shared<std::string>(n, '\0');
                asio::async_read(*sock, asio::buffer(*body),
                                 [self, sock, body](const boost::system::error_code& ec2, std::size_t) {
                                     if (ec2) return self->closed(sock);
                                     self->received(sock, *body);
                                     // Started after received() returns, which keeps requests
                                     // queued in the order they were sent.
                                     self->readHead(sock);
                                 });
            });
    }

    // Queues a request even when decoding or parsing fails: wire then holds the payload as it
    // came, while command and param stay empty.
    void received(const std::shared_ptr<tcp::socket>& sock, const std::string& wire) {
        Request r;
        r.wire = wire;
        auto plain = decode(wire);
        r.plain = plain.value_or(std::string());
        json::error_code ec;
        json::value v = json::parse(r.plain, ec);
        if (!ec && v.is_object()) {
            // A missing field or one of another type is skipped and leaves its default. Requests
            // carry "PARAM" in capitals, unlike the "param" that messageText() writes.
            if (auto* u = v.get_object().if_contains("_URI"); u && u->is_string())
                r.command = u->get_string();
            if (auto* p = v.get_object().if_contains("PARAM"); p && p->is_object()) r.param = p->get_object();
        }
        // Answered before the request is queued, so a test that takes the ping knows the reply has
        // already been attempted.
        if (options.autoPong && r.command == "_ping_pong")
            writeNow(sock, frameOf(encode(messageText("_ping_pong", {}))));
        {
            std::lock_guard lock(mutex);
            requests.push_back(std::move(r));
        }
        changed.notify_all();
    }

    // Also reached after closeClient(), because client still points to that socket when its
    // pending read fails; waitClientClosed() then returns true as well.
    void closed(const std::shared_ptr<tcp::socket>& sock) {
        if (sock != client) return;
        {
            std::lock_guard lock(mutex);
            clientClosed = true;
        }
        changed.notify_all();
    }

    // Runs fn on the io thread and waits for it.
    template <class F> auto onIo(F fn) {
        // Must not be called on the io thread, which would wait for itself. An exception thrown by
        // fn comes out of get() on the calling thread.
        std::packaged_task<decltype(fn())()> task(std::move(fn));
        auto fut = task.get_future();
        asio::post(io, [&task] { task(); });
        return fut.get();
    }
};

// Binds and listens before returning, so port() is valid and a client can connect at once. A
// failure, such as a port in use, throws before the thread exists.
ScriptedPeer::ScriptedPeer(Options options)
    : options_(options), io_(std::make_unique<Io>()), state_(std::make_shared<State>(options, io_->context)) {
    auto& a = state_->acceptor;
    const bool v6 = options.family == Family::V6;
    tcp::endpoint ep(v6 ? asio::ip::make_address("::1") : asio::ip::make_address("127.0.0.1"), options.port);
    a.open(ep.protocol());
    // Lets a peer with a fixed port come back while connections of an earlier one still linger in
    // the system.
    a.set_option(tcp::acceptor::reuse_address(true));
    if (v6) a.set_option(asio::ip::v6_only(true));
    a.bind(ep);
    a.listen();
    // Must come before run(), which returns at once when the context has no work.
    state_->accept();
    auto s = state_;
    state_->thread = std::thread([s] { s->io.run(); });
}

ScriptedPeer::~ScriptedPeer() {
    auto s = state_;
    // The sockets belong to the io thread, so they are closed there; stop() then makes run()
    // return and the join can finish.
    asio::post(s->io, [s] {
        boost::system::error_code ignored;
        s->acceptor.close(ignored);
        if (s->client) s->client->close(ignored);
        s->io.stop();
    });
    s->thread.join();
    // Handlers still queued hold the state; destroying the context releases them and it.
    s.reset();
    state_.reset();
    io_.reset();
}

std::string ScriptedPeer::host() const {
    return options_.family == Family::V6 ? "::1" : "127.0.0.1";
}

std::uint16_t ScriptedPeer::port() const {
    // Asks the acceptor, not the options, so that a requested port 0 comes back as the number the
    // system chose.
    return state_->acceptor.local_endpoint().port();
}

bool ScriptedPeer::waitForClient(int count, std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    // Counts connections since construction, so waiting for a first reconnect takes a count of 2.
    return state_->changed.wait_for(lock, limit, [&] { return state_->accepted >= count; });
}

int ScriptedPeer::connectionsAccepted() const {
    std::lock_guard lock(state_->mutex);
    return state_->accepted;
}

std::string ScriptedPeer::encode(std::string_view plain) const {
    return state_->encode(plain);
}

std::optional<std::string> ScriptedPeer::decode(std::string_view wire) const {
    return state_->decode(wire);
}

std::string ScriptedPeer::messageText(std::string_view command, const json::object& param) {
    json::object o;
    o["_URI"] = json::string_view(command.data(), command.size());
    o["param"] = param;
    return json::serialize(o);
}

std::string ScriptedPeer::frame(std::string_view payload) {
    return State::frameOf(payload);
}

std::string ScriptedPeer::frameMessage(std::string_view command, const json::object& param) const {
    return frame(encode(messageText(command, param)));
}

// Also false when the write fails. A socket the client has closed still counts as open on this
// side, so in that case the write decides.
bool ScriptedPeer::sendRaw(std::string bytes) {
    auto s = state_;
    return s->onIo([s, &bytes] {
        if (!s->client || !s->client->is_open()) return false;
        boost::system::error_code ec;
        asio::write(*s->client, asio::buffer(bytes), ec);
        return !ec;
    });
}

bool ScriptedPeer::send(std::string_view command, const json::object& param) {
    return sendRaw(frameMessage(command, param));
}

void ScriptedPeer::closeClient() {
    auto s = state_;
    s->onIo([s] {
        boost::system::error_code ignored;
        if (s->client) {
            // Ends the stream in both directions before closing. client keeps pointing to the
            // closed socket, so a later sendRaw() returns false.
            s->client->shutdown(tcp::socket::shutdown_both, ignored);
            s->client->close(ignored);
        }
        return true;
    });
}

std::optional<ScriptedPeer::Request> ScriptedPeer::nextRequest(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    if (!state_->changed.wait_for(lock, limit, [&] { return !state_->requests.empty(); }))
        return std::nullopt;
    Request r = std::move(state_->requests.front());
    state_->requests.pop_front();
    return r;
}

std::size_t ScriptedPeer::pendingRequests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests.size();
}

bool ScriptedPeer::waitClientClosed(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, limit, [&] { return state_->clientClosed; });
}

bool ScriptedPeer::pumpUntil(const std::function<void()>& pump, const std::function<bool()>& done,
                             std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Pumps before the first check, so even a limit of zero gives one frame; done() is asked
        // before the clock, so success on the last frame counts.
        pump();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ScriptedPeer::pumpFrames(const std::function<void()>& pump, int frames) {
    for (int i = 0; i < frames; ++i) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace ludo::testsupport
