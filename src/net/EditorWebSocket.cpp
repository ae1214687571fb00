/*
 * Runs one WebSocket client connection on its own thread and hands what arrives to the caller
 * through a locked queue. The caller's methods post work to the socket thread, where a chain of
 * asynchronous steps runs: resolve, TCP connect, TLS for wss, WebSocket handshake, then a
 * repeating read. Stream and write queue are touched on that thread alone, so they need no lock;
 * the two sides share the message queue and error text under a mutex, and the state flags as
 * atomics. The destructor asks for a close and joins the thread before it frees the socket.
 */
#include "net/EditorWebSocket.hpp"

#include <chrono>
#include <variant>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "engine/core/Log.hpp"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace ludo::net {
namespace {

struct Address {
    bool secure = false;
    std::string host; // without brackets
    std::string port;
    std::string target = "/";
};

// "ws://host:port/path" and "wss://..."; an IPv6 literal is written in brackets.
std::optional<Address> parseAddress(const std::string& uri, std::string& error) {
    Address a;
    std::string_view rest = uri;
    if (rest.starts_with("ws://")) {
        rest.remove_prefix(5);
    } else if (rest.starts_with("wss://")) {
        a.secure = true;
        rest.remove_prefix(6);
    } else {
        error = "the address does not start with ws:// or wss://";
        return std::nullopt;
    }
    const auto slash = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, slash);
    if (slash != std::string_view::npos) {
        a.target = std::string(rest.substr(slash));
        if (a.target.front() != '/') a.target.insert(a.target.begin(), '/');
        if (const auto hash = a.target.find('#'); hash != std::string::npos) a.target.resize(hash);
    }
    if (authority.find('@') != std::string_view::npos) {
        error = "user information in the address is not supported";
        return std::nullopt;
    }
    std::string_view port;
    // The brackets are handled first because the colons inside an IPv6 literal would otherwise be
    // taken for the port separator.
    if (authority.starts_with("[")) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            error = "unterminated IPv6 address";
            return std::nullopt;
        }
        a.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                error = "bad characters after the IPv6 address";
                return std::nullopt;
            }
            port = after.substr(1);
        }
    } else {
        // Without a colon, rfind gives npos and substr takes the whole authority as the host.
        const auto colon = authority.rfind(':');
        a.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
    }
    if (a.host.empty()) {
        error = "no host in the address";
        return std::nullopt;
    }
    if (port.empty()) port = a.secure ? "443" : "80";
    int value = 0;
    for (char c : port) {
        // Testing the value before the next digit is added keeps the int from overflowing:
        // "9999999" stops at its sixth digit, when the value is 99999.
        if (c < '0' || c > '9' || value > 65535) {
            error = "bad port in the address";
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    // Catches what the loop lets through: "0", and five-digit numbers such as "70000", whose last
    // digit is added after the final check.
    if (value <= 0 || value > 65535) {
        error = "port out of range in the address";
        return std::nullopt;
    }
    a.port = std::string(port);
    return a;
}

using PlainWs = websocket::stream<beast::tcp_stream>;
using SecureWs = websocket::stream<ssl::stream<beast::tcp_stream>>;

} // namespace

// Holds the context behind a pointer, so the header can name it without including Asio.
struct EditorWebSocket::Io {
    asio::io_context context;
};

// Everything here runs on the socket's thread, except the constructor and what is posted to it.
struct EditorWebSocket::Impl : std::enable_shared_from_this<Impl> {
    Impl(EditorWebSocket& owner, Address address, asio::io_context& io)
        : owner(&owner), address(std::move(address)), ioc(io), resolver(io), guard(io) {}

    EditorWebSocket* owner; // outlives the thread: the owner joins it before going away
    Address address;
    asio::io_context& ioc;
    ssl::context tls{ssl::context::tls_client};
    tcp::resolver resolver;
    asio::steady_timer guard;
    // Holds no stream until start() picks one of the two kinds. It is not reassigned after that,
    // so the handlers may keep a reference to the stream as long as they also keep the Impl alive.
    std::variant<std::monostate, std::unique_ptr<PlainWs>, std::unique_ptr<SecureWs>> ws;
    beast::flat_buffer buffer;
    // The front entry is the one being written and must stay in place until its write completes.
    // Appending to a deque does not move the existing elements.
    std::deque<std::string> writes;
    bool writing = false;
    // Set on the first failure or at the end of a requested close; after that flush() starts no
    // write and fail() reports nothing more.
    bool ended = false;
    bool closeStarted = false;

    // Calls f with the stream in its concrete type, so the generic steps below serve both plain
    // and TLS sockets. Does nothing while no stream exists.
    template <class F> void withWs(F&& f) {
        if (auto* p = std::get_if<std::unique_ptr<PlainWs>>(&ws)) {
            f(**p);
        } else if (auto* s = std::get_if<std::unique_ptr<SecureWs>>(&ws)) {
            f(**s);
        }
    }

    std::chrono::steady_clock::duration connectTimeout() const {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(owner->options_.connectTimeout));
    }

    void fail(const std::string& message) {
        if (ended) return;
        ended = true;
        owner->fail(message);
    }

    void start() {
        if (address.secure) {
            boost::system::error_code ec;
            tls.set_default_verify_paths(ec);
            // The configured file adds to the system's trusted authorities and does not replace
            // them.
            if (!owner->options_.caFile.empty()) {
                tls.load_verify_file(owner->options_.caFile, ec);
                if (ec) return fail("cannot read the trusted certificate file: " + ec.message());
            }
            // Verification has to be set up before the stream is made, because OpenSSL copies
            // these settings from the context into each new connection object.
            tls.set_verify_mode(ssl::verify_peer);
            tls.set_verify_callback(ssl::host_name_verification(address.host));
            ws = std::make_unique<SecureWs>(ioc, tls);
        } else {
            ws = std::make_unique<PlainWs>(ioc);
        }
        // Each pending handler holds a shared pointer to this object, so it cannot be destroyed
        // while an operation is still under way.
        auto self = shared_from_this();
        resolver.async_resolve(
            address.host, address.port,
            [self](const boost::system::error_code& ec, tcp::resolver::results_type results) {
                if (ec) return self->fail(ec.message());
                self->withWs([&](auto& s) { self->connectTcp(s, results); });
            });
    }

    template <class S> void connectTcp(S& s, const tcp::resolver::results_type& results) {
        auto self = shared_from_this();
        auto& lowest = beast::get_lowest_layer(s);
        // This deadline stays armed through the TLS handshake and is lifted in handshake(). With a
        // timeout of 10, TCP connect and TLS share 10 seconds, and the WebSocket handshake then
        // gets its own 10.
        lowest.expires_after(connectTimeout());
        lowest.async_connect(results, [self, &s](const boost::system::error_code& ec, const tcp::endpoint&) {
            if (ec) return self->fail(ec.message());
            self->afterTcp(s);
        });
    }

    void afterTcp(PlainWs& s) { handshake(s); }

    void afterTcp(SecureWs& s) {
        auto self = shared_from_this();
        // Server name for virtual hosts; the certificate is checked against the same name.
        if (!SSL_set_tlsext_host_name(s.next_layer().native_handle(), address.host.c_str())) {
            return fail("cannot set the TLS server name");
        }
        s.next_layer().async_handshake(ssl::stream_base::client,
                                       [self, &s](const boost::system::error_code& ec) {
                                           if (ec) return self->fail(ec.message());
                                           self->handshake(s);
                                       });
    }

    template <class S> void handshake(S& s) {
        auto self = shared_from_this();
        // From here on the WebSocket layer keeps its own timers, and Beast requires the timer of
        // the TCP layer to be off so that the two do not interfere.
        beast::get_lowest_layer(s).expires_never();
        websocket::stream_base::timeout t{};
        t.handshake_timeout = connectTimeout();
        // With no idle limit and no pings, a quiet connection stays open for as long as the peer
        // keeps it.
        t.idle_timeout = websocket::stream_base::none();
        t.keep_alive_pings = false;
        s.set_option(t);
        s.read_message_max(owner->options_.maxMessageBytes);
        // Each message leaves as a single frame instead of being split up.
        s.auto_fragment(false);
        // The brackets were removed while parsing, and only an IPv6 host can contain a colon here.
        // They are put back for the Host header: "::1" with port 8080 becomes "[::1]:8080".
        const bool v6 = address.host.find(':') != std::string::npos;
        const std::string hostHeader = (v6 ? "[" + address.host + "]" : address.host) + ":" + address.port;
        s.async_handshake(hostHeader, address.target, [self, &s](const boost::system::error_code& ec) {
            if (ec) return self->fail(ec.message());
            self->owner->state_ = State::Open;
            self->owner->m_IsConnected = true;
            // Queued before the first read starts, so the connection notice comes ahead of any
            // text from the wire.
            self->owner->push({connectionText(), Origin::Local});
            self->read(s);
            self->flush(s);
        });
    }

    // Keeps one read pending at a time: each successful message queues its text and starts the
    // next read, while an error ends the chain.
    template <class S> void read(S& s) {
        auto self = shared_from_this();
        s.async_read(buffer, [self, &s](const boost::system::error_code& ec, std::size_t) {
            if (ec) {
                // After a requested close the read is expected to fail, so this ends quietly
                // without a loss notice.
                if (self->owner->closeRequested_) {
                    self->ended = true;
                    self->owner->state_ = State::Closed;
                    return;
                }
                // A close by the peer reports the peer's own reason text if it sent one, and a
                // fixed text otherwise.
                if (ec == websocket::error::closed) {
                    const auto& reason = s.reason();
                    std::string why = reason.reason.empty() ? std::string("closed by the server")
                                                            : std::string(reason.reason.c_str());
                    return self->fail(why);
                }
                return self->fail(ec.message());
            }
            auto data = self->buffer.cdata();
            std::string text(static_cast<const char*>(data.data()), data.size());
            if (!s.got_text()) {
                // Binary frames are read as ASCII text.
                for (char& c : text) {
                    if (static_cast<unsigned char>(c) > 0x7f) c = '?';
                }
            }
            // async_read appends to the buffer. Without emptying it, the next message would begin
            // with this one. The text was copied out above, as consuming invalidates the data.
            self->buffer.consume(self->buffer.size());
            self->owner->push({std::move(text), Origin::Wire});
            self->read(s);
        });
    }

    template <class S> void flush(S& s) {
        // Beast allows only one write at a time on a stream. While one is running this returns,
        // and the completion handler calls flush() again for whatever has been queued meanwhile.
        if (writing || writes.empty() || ended || !s.is_open()) return;
        writing = true;
        s.text(true);
        auto self = shared_from_this();
        s.async_write(asio::buffer(writes.front()),
                      [self, &s](const boost::system::error_code& ec, std::size_t) {
                          self->writing = false;
                          if (ec) {
                              if (!self->owner->closeRequested_) self->fail(ec.message());
                              return;
                          }
                          self->writes.pop_front();
                          self->flush(s);
                      });
    }

    void send(std::string data) {
        writes.push_back(std::move(data));
        withWs([&](auto& s) { flush(s); });
    }

    // Runs at most once, even when both Close() and the destructor post it. An open stream gets a
    // proper closing handshake; one that is still connecting has its socket closed directly.
    void close() {
        if (closeStarted) return;
        closeStarted = true;
        auto self = shared_from_this();
        // A close the peer never answers must not hold the owner's destructor.
        guard.expires_after(std::chrono::milliseconds(500));
        // Stopping the context makes run() return, which lets the join finish. Cancelling the
        // timer completes this wait with an error, so an orderly close does not stop the context.
        guard.async_wait([self](const boost::system::error_code& ec) {
            if (!ec) self->ioc.stop();
        });
        // A lookup still in progress completes with an error. The owner ignores that failure,
        // because closeRequested_ is set before close() is posted.
        resolver.cancel();
        bool closing = false;
        withWs([&](auto& s) {
            if (!s.is_open()) {
                boost::system::error_code ignored;
                // Closing the socket makes a pending connect or handshake complete with an error,
                // which ends the chain of steps.
                beast::get_lowest_layer(s).socket().close(ignored);
                return;
            }
            closing = true;
            // The handler runs on success and on error alike, so the state reaches Closed and the
            // socket is released either way.
            s.async_close(websocket::close_code::normal, [self](const boost::system::error_code&) {
                self->owner->state_ = State::Closed;
                self->guard.cancel();
                self->withWs([](auto& st) {
                    boost::system::error_code ignored;
                    beast::get_lowest_layer(st).socket().close(ignored);
                });
            });
        });
        if (!closing) {
            owner->state_ = State::Closed;
            guard.cancel();
        }
    }
};

EditorWebSocket::EditorWebSocket(std::string uri, Options options)
    : mUrl_(std::move(uri)), options_(std::move(options)) {}

EditorWebSocket::~EditorWebSocket() {
    if (thread_.joinable()) {
        // Set before the close is posted, so that failures caused by the shutdown are not reported
        // as a lost connection. If the socket thread has already finished, the posted close does
        // not run and the join returns at once.
        closeRequested_ = true;
        auto impl = m_Socket;
        asio::post(impl->ioc, [impl] { impl->close(); });
        thread_.join();
    }
    // Handlers left in the context hold the socket state; destroying the context releases them.
    m_Socket.reset();
    io_.reset();
}

std::string EditorWebSocket::connectionText() {
    return R"({"_URI":"_connection","param":{}})";
}

// Goes through the serializer so that quotes and control characters in the message are escaped:
// a"b arrives as "MESSAGE":"a\"b".
std::string EditorWebSocket::connectionLostText(const std::string& message) {
    boost::json::object o;
    o["_URI"] = "_connection_lost";
    boost::json::object p;
    p["MESSAGE"] = message;
    o["param"] = std::move(p);
    return boost::json::serialize(o);
}

void EditorWebSocket::Connect() {
    if (state_ != State::Idle) return;
    std::string error;
    auto address = parseAddress(mUrl_, error);
    if (!address) {
        // A bad address fails on the caller's thread. No socket or thread exists then, so Send(),
        // Close() and the destructor have nothing to stop, and the loss notice can still be read.
        state_ = State::Closed;
        fail(error);
        return;
    }
    state_ = State::Connecting;
    io_ = std::make_unique<Io>();
    m_Socket = std::make_shared<Impl>(*this, std::move(*address), io_->context);
    auto impl = m_Socket;
    // Posted before the thread starts, because run() returns immediately when the context has no
    // work. Later each pending operation keeps it running, and the thread ends when none is left.
    asio::post(impl->ioc, [impl] { impl->start(); });
    thread_ = std::thread([impl] {
        try {
            impl->ioc.run();
        } catch (const std::exception& e) {
            // An exception from a handler is turned into an ordinary failure, since one that left
            // the thread function would end the process.
            impl->fail(e.what());
        }
    });
}

// The state is checked on the caller's thread, but the write happens later on the socket thread.
// Data accepted here is therefore still dropped if the connection ends in between.
void EditorWebSocket::Send(std::string data) {
    if (!isConnected() || !m_Socket) return;
    auto impl = m_Socket;
    asio::post(impl->ioc, [impl, d = std::move(data)]() mutable { impl->send(std::move(d)); });
}

void EditorWebSocket::push(Received r) {
    std::lock_guard lock(mutex_);
    // The count changes under the same lock as the queue, so hasLocalPending() need not search the
    // entries.
    if (r.origin == Origin::Local) ++localPending_;
    m_Messages.push_back(std::move(r));
}

void EditorWebSocket::fail(const std::string& message) {
    if (closeRequested_) return;
    {
        // The lock covers only the error text and is released before push(), which takes the same
        // non-recursive mutex and would otherwise deadlock.
        std::lock_guard lock(mutex_);
        if (m_Error) return; // one loss notice per connection
        m_Error = message;
    }
    engine::Log::warn("PVS WebSocket: {}", message);
    // The notice is queued before the failure shows, so whoever sees the connect finished finds it.
    push({connectionLostText(message), Origin::Local});
    state_ = State::Closed;
    hasError_ = true;
}

std::optional<EditorWebSocket::Received> EditorWebSocket::RecvMessage() {
    std::lock_guard lock(mutex_);
    if (m_Messages.empty()) return std::nullopt;
    Received r = std::move(m_Messages.front());
    m_Messages.pop_front();
    if (r.origin == Origin::Local) --localPending_;
    return r;
}

std::optional<std::string> EditorWebSocket::Recv() {
    auto r = RecvMessage();
    if (!r) return std::nullopt;
    return std::move(r->text);
}

bool EditorWebSocket::hasLocalPending() const {
    std::lock_guard lock(mutex_);
    return localPending_ > 0;
}

bool EditorWebSocket::isConnected() const {
    const State s = state_;
    return s == State::Open || s == State::Closing;
}

std::optional<std::string> EditorWebSocket::error() const {
    std::lock_guard lock(mutex_);
    return m_Error;
}

void EditorWebSocket::Close() {
    // The exchange lets only the first call post a close. Before Connect() there is no socket, so
    // the call returns without setting the flag and a later Connect() still works.
    if (!m_Socket || closeRequested_.exchange(true)) return;
    if (state_ == State::Open) state_ = State::Closing;
    auto impl = m_Socket;
    asio::post(impl->ioc, [impl] { impl->close(); });
}

} // namespace ludo::net
