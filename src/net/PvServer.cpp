/*
 * Runs the game-server connection over TCP or a WebSocket, all from the thread that calls
 * ParseStream. Each call lets finished socket operations report, delivers WebSocket texts,
 * advances the ping timer, checks for a finished connect or a drop, and then reads TCP frames
 * within a time budget. A TCP frame is a four-byte big-endian length and a body, which is
 * decrypted, unzipped, parsed and dispatched by its "_URI" to one callback slot. Requests take the
 * reverse path. Socket handlers only set flags and chain operations; losses they notice are
 * reported later by ParseStream, since callbacks may connect or disconnect again.
 */
#include "net/PvServer.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <numeric>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/write.hpp>
#include <boost/json/serialize.hpp>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "net/EditorWebSocket.hpp"
#include "net/GZipUtils.hpp"
#include "net/MainThreadDispatcher.hpp"
#include "net/PvArray.hpp"
#include "net/PvNode.hpp"
#include "net/WireTrace.hpp"

namespace asio = boost::asio;
namespace json = boost::json;
using tcp = asio::ip::tcp;

namespace ludo::net {

struct PvServer::Io {
    asio::io_context context;
};

// The TCP transport. Handlers hold it by shared pointer, so a client released while an operation is
// pending stays valid until that operation has finished with "aborted".
struct PvServer::TcpClient {
    explicit TcpClient(asio::io_context& io) : socket(io), resolver(io) {}

    tcp::socket socket;
    tcp::resolver resolver;
    std::deque<std::string> writes; // whole frames, in the order sent
    bool writing = false;
    bool connected = false;
    bool dualStack = true; // an IPv6 socket reaching IPv4 servers through mapped addresses

    // Errors are ignored, so this works on a socket that never connected and can be repeated.
    // Pending operations then finish as aborted.
    void close() {
        boost::system::error_code ec;
        resolver.cancel();
        socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
        connected = false;
        writes.clear();
    }
};

// The result of one connect attempt, shared between the socket handlers that fill it and
// ParseStream, which waits for done. Each attempt has its own, so a late handler of an abandoned
// attempt cannot affect the current one.
struct PvServer::ConnectTask {
    bool done = false;
    std::string error;
};

namespace {

constexpr std::string_view kConnectionLostMessage = "Connection Lost";
constexpr std::size_t kReadChunk = 64 * 1024;

// An empty text counts as blank too.
bool blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// Gives the text sent as "JOIN_TYPE"; a value outside the enum falls through to "PLAYER".
std::string_view joinTypeName(PvServer::JoinType t) {
    switch (t) {
    case PvServer::JoinType::PLAYER:
        return "PLAYER";
    case PvServer::JoinType::PLAYER_WATTING:
        return "PLAYER_WATTING";
    case PvServer::JoinType::SPECTATOR:
        return "SPECTATOR";
    }
    return "PLAYER";
}

// Opens the socket for IPv6 with dual mode on; where the host has no IPv6 at all, falls back to IPv4.
bool openSocket(tcp::socket& s, bool& dualStack, std::string& error) {
    boost::system::error_code ec;
    s.open(tcp::v6(), ec);
    if (!ec) {
        s.set_option(asio::ip::v6_only(false), ec);
        if (!ec) {
            dualStack = true;
            return true;
        }
        // An open socket cannot be opened again, so the IPv6 one is closed before IPv4 is tried.
        s.close(ec);
    }
    ec.clear();
    s.open(tcp::v4(), ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    dualStack = false;
    return true;
}

// A dual-mode IPv6 socket takes only IPv6 endpoints, so an IPv4 address is wrapped in its ::ffff:
// form with the same port. Other combinations pass unchanged.
tcp::endpoint forSocket(tcp::endpoint ep, bool dualStack) {
    if (dualStack && ep.address().is_v4()) {
        return {asio::ip::make_address_v6(asio::ip::v4_mapped, ep.address().to_v4()), ep.port()};
    }
    return ep;
}

} // namespace

namespace {

// Tries the resolved endpoints in order, one at a time. The loop only skips unusable ones; after a
// failed attempt the handler calls this function again with i + 1 and the error, so the last error
// is the one reported when the list runs out.
void connectNext(std::shared_ptr<PvServer::TcpClient> c, std::shared_ptr<PvServer::ConnectTask> t,
                 std::shared_ptr<std::vector<tcp::endpoint>> eps, std::size_t i, std::string lastError) {
    for (; i < eps->size(); ++i) {
        const tcp::endpoint ep = forSocket((*eps)[i], c->dualStack);
        // A socket that fell back to IPv4 cannot reach an IPv6 endpoint.
        if (!c->dualStack && ep.address().is_v6()) continue;
        if (!c->socket.is_open()) {
            std::string err;
            if (!openSocket(c->socket, c->dualStack, err)) {
                t->error = err;
                t->done = true;
                return;
            }
        }
        c->socket.async_connect(ep, [c, t, eps, i](const boost::system::error_code& ec) {
            if (!ec) {
                boost::system::error_code ignored;
                // readTcp reads directly from this socket during a frame; without non-blocking
                // mode it would stall the game whenever no data is waiting.
                c->socket.non_blocking(true, ignored);
                // Small requests and pings go out at once instead of waiting to be merged with
                // later data.
                c->socket.set_option(tcp::no_delay(true), ignored);
                c->connected = true;
                t->done = true;
                return;
            }
            // Aborted means the client was closed on purpose. Trying the next endpoint would open
            // its socket again.
            if (ec == asio::error::operation_aborted) {
                t->error = ec.message();
                t->done = true;
                return;
            }
            boost::system::error_code ignored;
            // The next round finds the socket closed and opens a fresh one, as a socket whose
            // connect failed is not reused.
            c->socket.close(ignored);
            connectNext(c, t, eps, i + 1, ec.message());
        });
        return;
    }
    t->error = lastError.empty() ? "no address to connect to" : lastError;
    t->done = true;
}

void startWrite(std::shared_ptr<PvServer::TcpClient> c) {
    // Only one write runs at a time, because overlapping async_write calls on one socket could mix
    // the bytes of two frames. Frames queued meanwhile are picked up when the current one
    // completes.
    if (c->writing || c->writes.empty() || !c->connected) return;
    c->writing = true;
    asio::async_write(c->socket, asio::buffer(c->writes.front()),
                      [c](const boost::system::error_code& ec, std::size_t) {
                          c->writing = false;
                          if (ec) {
                              if (ec != asio::error::operation_aborted) {
                                  engine::Log::warn("PVS write failed: {}", ec.message());
                              }
                              // Clearing the flag is enough to report the failure: the drop watch
                              // in ParseStream sees it and calls the callback from there.
                              c->connected = false;
                              c->writes.clear();
                              return;
                          }
                          // The write refers to the front string's own bytes, so it is removed
                          // only once the write is complete.
                          c->writes.pop_front();
                          startWrite(c);
                      });
}

} // namespace

// --- construction ---------------------------------------------------------------------------------

PvServer::PvServer(bool isGZip, bool isEncrypt, std::string key, Pump pump)
    : PvServer(PvWebType::NONE, isGZip, isEncrypt, std::move(key), pump) {}

// The cipher is built from the member key because the parameter of the same name has been moved
// from by then. Without a scene object or a running engine, the owner has to call ParseStream
// itself.
PvServer::PvServer(PvWebType pvWebType, bool isGZip, bool isEncrypt, std::string key, Pump pump)
    : io_(std::make_unique<Io>()), pvWebType(pvWebType), isGZip(isGZip), isEncrypt(isEncrypt),
      key(std::move(key)), cryptoUtils(this->key), trace_(&WireTrace::process()) {
    if (pump == Pump::SceneObject) {
        if (engine::Engine::exists()) {
            auto& object = engine::Engine::instance().createObject("PAVO_SERVER");
            auto& d = object.addComponent<MainThreadDispatcher>();
            d.pvServer = this;
            umDispatcher = &d;
        } else {
            engine::Log::warn("PVS no engine is running; the connection must be pumped by hand");
        }
    }
}

PvServer::~PvServer() {
    if (auto* d = umDispatcher.get()) {
        // Cleared before the object is destroyed, since the dispatcher's onDestroy would otherwise
        // call disconnect on a connection that is going away.
        d->pvServer = nullptr;
        d->editorWebSocket.reset();
        if (engine::Engine::exists()) d->gameObject().destroy();
    }
    if (client) client->close();
    client.reset();
    // Let aborted handlers run so that nothing pending refers to the released client.
    io_->context.restart();
    // An io_context that has run out of work counts as stopped, and poll does nothing until
    // restart has been called.
    io_->context.poll();
}

MainThreadDispatcher* PvServer::dispatcher() const {
    return umDispatcher.get();
}

void PvServer::setLimits(Limits limits) {
    // len is an int32: frames beyond 2^31 - 1 cannot be announced.
    limits.maxFrameBytes = std::min<std::size_t>(limits.maxFrameBytes, INT32_MAX);
    limits_ = limits;
}

void PvServer::setClock(std::function<double()> nowMilliseconds) {
    clock_ = std::move(nowMilliseconds);
}

double PvServer::GetCurrentMilli() const {
    // A clock set through setClock replaces the system time, and with it the ping lag measurement.
    if (clock_) return clock_();
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// Writes the highest byte first: 300 becomes 00 00 01 2C. BytesToInt is the inverse.
std::string PvServer::IntToBytes(std::uint32_t num) {
    std::string b(4, '\0');
    b[0] = static_cast<char>((num >> 24) & 0xff);
    b[1] = static_cast<char>((num >> 16) & 0xff);
    b[2] = static_cast<char>((num >> 8) & 0xff);
    b[3] = static_cast<char>(num & 0xff);
    return b;
}

std::uint32_t PvServer::BytesToInt(std::string_view data, std::size_t offset) {
    // Fewer than four bytes from the offset give 0, so callers that must tell this from a real
    // zero check the size first.
    if (data.size() < offset + 4) return 0;
    const auto u = [&](std::size_t i) {
        // The step through unsigned char matters where char is signed: 0xC8 would otherwise widen
        // to 0xFFFFFFC8 and overwrite the higher bytes.
        return static_cast<std::uint32_t>(static_cast<unsigned char>(data[offset + i]));
    };
    return (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
}

// --- connect --------------------------------------------------------------------------------------

void PvServer::Connect(const std::string& host, std::int32_t port) {
    if (pvWebType == PvWebType::NONE) {
        // A live connection is kept, but an attempt still in progress is abandoned and started
        // anew.
        if (client && client->connected) return;
        startTcpConnect(host, port);
    } else {
        // The colons of a bare IPv6 address would run into the port, so it gets brackets unless it
        // has them. The find comes first, which keeps front() from being called on an empty host.
        const bool v6Literal = host.find(':') != std::string::npos && host.front() != '[';
        mUrl = std::string(pvWebType == PvWebType::WSS ? "wss://" : "ws://") +
               (v6Literal ? "[" + host + "]" : host) + ":" + std::to_string(port);
        if (auto* d = umDispatcher.get()) {
            d->connect(mUrl);
        } else {
            engine::Log::error("PVS the WebSocket transport needs the PAVO_SERVER dispatcher");
            reportLost("no dispatcher for the WebSocket transport");
        }
    }
    // Bytes of a frame half read from the previous connection must not be joined to the new
    // stream.
    resetReader();
}

void PvServer::resetReader() {
    isHead = true;
    len = 0;
    head_.clear();
    body_.clear();
    rxBegin_ = rxEnd_ = 0;
}

void PvServer::startTcpConnect(const std::string& host, std::int32_t port) {
    // The old client's handlers hold their own references to it and its task, so they end without
    // touching the new ones.
    if (client) client->close();
    client = std::make_shared<TcpClient>(io_->context);
    task.reset();
    std::string error;
    if (host.empty()) {
        error = "no host given";
    } else if (port <= 0 || port > 65535) {
        error = "port " + std::to_string(port) + " is out of range";
    } else {
        openSocket(client->socket, client->dualStack, error);
    }
    if (!error.empty()) {
        engine::Log::warn("PVS connect could not start: {}", error);
        // This calls the loss callback before Connect returns, unlike a failure on the network,
        // which shows up in a later ParseStream.
        reportLost(error);
        return;
    }
    auto t = std::make_shared<ConnectTask>();
    task = t;
    auto c = client;
    // Only starts the lookup; the handler runs when the context is polled. It captures the client
    // and task but not this object, so it stays valid if the connection is replaced.
    c->resolver.async_resolve(
        host, std::to_string(port), tcp::resolver::numeric_service,
        [c, t](const boost::system::error_code& ec, tcp::resolver::results_type results) {
            if (ec) {
                t->error = ec.message();
                t->done = true;
                return;
            }
            auto eps = std::make_shared<std::vector<tcp::endpoint>>();
            for (const auto& r : results)
                eps->push_back(r.endpoint());
            connectNext(c, t, eps, 0, {});
        });
}

bool PvServer::isConnected() const {
    // While a TCP client exists it alone decides, even when it is not connected.
    if (client) return client->connected;
    if (auto* d = umDispatcher.get(); d && d->editorWebSocket) return d->editorWebSocket->isConnected();
    return false;
}

// --- sending --------------------------------------------------------------------------------------

std::string PvServer::encodeOutgoing(std::string_view plain) const {
    std::string text(plain);
    // Compression comes before encryption because encrypted bytes hardly shrink; decodeIncoming
    // undoes the two in reverse order.
    if (isGZip) text = GZipUtils::zip(text);
    if (isEncrypt) text = cryptoUtils.Encrypt(text);
    return text;
}

void PvServer::sendRequest(std::string_view command, const PvObject& param) {
    PvObject envelope;
    envelope.PutUtfString("_URI", command);
    // The parameters are linked and not copied, which is enough because the text is produced on
    // the next line.
    envelope.PutPvObject("PARAM", param);
    const std::string text = envelope.ToString();
    auto* d = umDispatcher.get();
    // A TCP client that is still connecting also selects this path; SendMsg then drops the
    // request, and the trace below leaves it out.
    const bool viaTcp = static_cast<bool>(client);
    const bool viaWeb = !viaTcp && d && d->editorWebSocket && d->editorWebSocket->isConnected();
    if (!viaTcp && !viaWeb) return;
    if (trace_ && trace_->enabled() && (viaWeb || client->connected)) {
        trace_->record(WireTrace::Direction::Sent, command, param.toJson());
    }
    if (viaTcp) {
        SendMsg(text);
    } else {
        sendWebMessage(text);
    }
}

void PvServer::SendMsg(const std::string& msg) {
    if (!client || !client->connected) return;
    const std::string wire = encodeOutgoing(msg);
    if (wire.size() > UINT32_MAX) {
        engine::Log::error("PVS request of {} bytes is too large to frame; dropped", wire.size());
        return;
    }
    // The length covers the encoded body without the prefix: 300 bytes after zipping and
    // encrypting make a frame of 304.
    std::string frame = IntToBytes(static_cast<std::uint32_t>(wire.size()));
    frame += wire;
    client->writes.push_back(std::move(frame));
    startWrite(client);
    // Put the bytes on the wire now rather than at the next frame; the handlers only set flags, so
    // this is safe from inside a callback.
    io_->context.restart();
    io_->context.poll();
}

void PvServer::sendWebMessage(const std::string& msg) {
    auto* d = umDispatcher.get();
    if (!d || !d->editorWebSocket) return;
    d->editorWebSocket->Send(encodeOutgoing(msg));
}

void PvServer::login(std::string_view lobbyName, std::string_view userName, std::string_view password) {
    PvObject p;
    p.PutUtfString("LOBBY_NAME", lobbyName);
    p.PutUtfString("USERNAME", userName);
    p.PutUtfString("PASSWORD", password);
    sendRequest("_login", p);
}

void PvServer::register_(std::string_view lobbyName, std::string_view userName, std::string_view password,
                         PvObject param) {
    // The by-value parameter is a handle on the caller's node, so these members also appear in the
    // caller's object and replace any of the same name. joinRoom and leaveRoom work the same way.
    param.PutUtfString("LOBBY_NAME", lobbyName);
    param.PutUtfString("USERNAME", userName);
    param.PutUtfString("PASSWORD", password);
    sendRequest("_register", param);
}

void PvServer::joinRoom(std::string_view roomName, JoinType joinType, PvObject param) {
    param.PutUtfString("ROOM_NAME", roomName);
    param.PutUtfString("JOIN_TYPE", joinTypeName(joinType));
    sendRequest("_join_room", param);
}

void PvServer::leaveRoom(std::string_view roomName, PvObject param) {
    param.PutUtfString("ROOM_NAME", roomName);
    sendRequest("_leave_room", param);
}

void PvServer::logout() {
    sendRequest("_logout", PvObject());
}

// --- registry -------------------------------------------------------------------------------------

PvServer::Action* PvServer::slotFor(std::string_view n) {
    // Names are compared exactly. An unknown name gives null, and addEvent then ignores the
    // registration.
    if (n == PvEvent::LOGIN) return &onLogin;
    if (n == PvEvent::LOGIN_ERROR) return &onLoginError;
    if (n == PvEvent::REGISTER) return &onRegister;
    if (n == PvEvent::REGISTER_ERROR) return &onRegisterError;
    if (n == PvEvent::LOGOUT) return &onLogout;
    if (n == PvEvent::CONNECTION) return &onConnection;
    if (n == PvEvent::CONNECTION_LOST) return &onConnectionLost;
    if (n == PvEvent::CONNECTION_RETRY) return &onConnectionRetry;
    if (n == PvEvent::CONNECTION_RESUME) return &onConnectionResume;
    if (n == PvEvent::PING_PONG) return &onPingPong;
    if (n == PvEvent::ROOM_JOIN) return &onRoomJoin;
    if (n == PvEvent::ROOM_LEAVE) return &onRoomLeave;
    if (n == PvEvent::RESPONSE) return &onResponse;
    return nullptr;
}

void PvServer::addEvent(std::string_view eventName, Action action) {
    // Each slot holds one action: a new one replaces the old, and an empty one turns the event
    // off.
    if (Action* slot = slotFor(eventName)) *slot = std::move(action);
}

void PvServer::invoke(const Action& slot, const PvEvent& e) {
    if (!slot) return;
    // A copy: the callback may replace its own slot.
    Action fn = slot;
    fn(e);
}

void PvServer::enablePingPong(bool enable, std::int32_t interval_, std::int32_t queueSize_) {
    pingEnable = enable;
    interval = interval_;
    queueSize = queueSize_;
    // Lag samples taken under the former settings would distort the new average.
    queue.clear();
}

// --- teardown -------------------------------------------------------------------------------------

void PvServer::disconnect() {
    if (client) client->close();
    Dispose();
}

void PvServer::Dispose() {
    if (client) client->close();
    client.reset();
    if (auto* d = umDispatcher.get(); d && d->editorWebSocket) {
        // The socket is closed through the wrapper before the wrapper is released.
        d->editorWebSocket->Close();
        d->editorWebSocket.reset();
    }
}

void PvServer::reportLost(std::string_view message) {
    // Cleared first so that the drop watch does not report the same loss a second time.
    isLastConnected = false;
    // Tearing down before the callback lets the callback call Connect; done afterwards, it would
    // close the new connection.
    disconnect();
    PvObject p;
    p.PutUtfString("MESSAGE", message);
    PvEvent e("_connection_lost", p);
    invoke(onConnectionLost, e);
}

void PvServer::connectionLost() {
    reportLost(kConnectionLostMessage);
}

// --- the pump -------------------------------------------------------------------------------------

void PvServer::ParseStream(double deltaSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + limits_.frameBudget;

    // Let finished socket operations report (connect, writes); never waits.
    io_->context.restart();
    io_->context.poll();

    // 1. WebSocket: queued texts, as many as the budget allows.
    pumpWebSocket(deadline);

    // 2. Keep-alive timer.
    intervalCount += deltaSeconds;
    // The timer starts again from zero and any overshoot is dropped, so a long frame causes one
    // ping check and not several.
    if (intervalCount >= interval) {
        if (client && client->connected) sendPing();
        intervalCount = 0;
    }

    // 3. Connect watch.
    if (task && task->done) {
        const std::string why = task->error;
        // Released before any callback, because a callback may start a new connect that stores its
        // own task here.
        task.reset();
        if (client && client->connected) {
            // Arms the drop watch below, so a connection that was never established is reported
            // only as a failed connect.
            isLastConnected = true;
        } else {
            if (!why.empty()) engine::Log::warn("PVS connect failed: {}", why);
            connectionLost();
        }
    }

    // 4. Drop watch.
    if (isLastConnected && !(client && client->connected)) {
        isLastConnected = false;
        connectionLost();
    }

    // 5. TCP read: every complete frame that has arrived, as many as the budget allows.
    if (client && client->connected) readTcp(deadline);
}

void PvServer::pumpWebSocket(std::chrono::steady_clock::time_point deadline) {
    // Local notices of the wrapper (open, loss) are read also after the socket has closed, so that a
    // loss is reported. A handler may replace or release the wrapper: look it up for every text.
    for (bool first = true;; first = false) {
        // The first pass ignores the deadline, so at least one text gets through per frame even
        // when the budget is already spent.
        if (!first && std::chrono::steady_clock::now() >= deadline) return;
        auto* d = umDispatcher.get();
        if (!d || !d->editorWebSocket) return;
        EditorWebSocket& ws = *d->editorWebSocket;
        if (!ws.isConnected() && !ws.hasLocalPending()) return;
        auto m = ws.RecvMessage();
        if (!m) return;
        if (blank(m->text)) continue;
        // Local notices are made on this side and were never zipped or encrypted, so they skip the
        // decoding step.
        if (m->origin == EditorWebSocket::Origin::Local) {
            bindPlainMessage(m->text);
        } else {
            bindReceivedMessage(m->text);
        }
    }
}

void PvServer::readTcp(std::chrono::steady_clock::time_point deadline) {
    auto c = client; // a callback may release or replace the client
    if (rx_.size() < kReadChunk) rx_.resize(kReadChunk);
    // Hands out bytes from rx_ and asks the socket only when the buffer is empty, so one system
    // call can serve many small header and body reads. What is left over stays in the members for
    // the next frame.
    const ByteSource source = [this, &c](char* into, std::size_t want) -> std::size_t {
        if (rxBegin_ == rxEnd_) {
            rxBegin_ = rxEnd_ = 0;
            if (!c->connected) return 0;
            boost::system::error_code ec;
            const std::size_t n = c->socket.read_some(asio::buffer(rx_.data(), rx_.size()), ec);
            if (ec) {
                // End of stream or a reset: the drop watch reports it.
                if (ec != asio::error::would_block && ec != asio::error::try_again) c->connected = false;
                return 0;
            }
            rxEnd_ = n;
        }
        const std::size_t n = std::min(want, rxEnd_ - rxBegin_);
        std::copy_n(rx_.data() + rxBegin_, n, into);
        rxBegin_ += n;
        return n;
    };
    for (bool first = true;; first = false) {
        if (!first && std::chrono::steady_clock::now() >= deadline) return;
        // After a callback has disconnected or connected anew, the source still reads from the old
        // socket, so the loop ends here.
        if (client != c || !c->connected) return;
        if (!readStep(source)) return;
    }
}

// Moves the frame reader on by one piece and keeps its position in members, so a frame may be
// spread over many calls. True means the caller may go on; false means no data came or the
// connection was dropped.
bool PvServer::readStep(const ByteSource& source) {
    bool progress = false;
    const auto readInto = [&](std::string& buf, std::size_t want) {
        if (want == 0) return;
        const std::size_t at = buf.size();
        // Grows the buffer for the wished amount and then cuts it to what arrived, so its size is
        // always the count of real bytes.
        buf.resize(at + want);
        const std::size_t n = std::min(source(buf.data() + at, want), want);
        buf.resize(at + n);
        progress = progress || n > 0;
    };

    if (isHead) {
        readInto(head_, 4 - head_.size());
        // A header may arrive in parts: with three bytes here, the next call asks for just one
        // more.
        if (head_.size() < 4) return progress;
        const std::uint32_t announced = BytesToInt(head_, 0);
        head_.clear();
        // Checked before any body memory is reserved. As setLimits caps the limit at INT32_MAX, a
        // length that passes also fits the signed len.
        if (announced > limits_.maxFrameBytes) {
            engine::Log::error("PVS frame of {} bytes announced, above the limit of {}; connection dropped",
                               announced, limits_.maxFrameBytes);
            connectionLost();
            return false;
        }
        len = static_cast<std::int32_t>(announced);
        isHead = false;
        body_.clear();
    }
    const auto want = static_cast<std::size_t>(len);
    // Read in pieces of at most 64 KiB, so that the budget is checked while a large frame comes in.
    readInto(body_, std::min<std::size_t>(want - body_.size(), kReadChunk));
    if (body_.size() < want) return progress;
    // The reader is ready for the next header before the message is delivered, because a callback
    // may call Connect and reset these fields. The body is moved to a local for the same reason.
    isHead = true;
    len = 0;
    std::string text = std::move(body_);
    body_.clear();
    if (text.empty()) {
        // Whatever its content, a whole frame shows that the peer is there.
        heardSincePing_ = true;
        engine::Log::warn("PVS empty frame dropped");
        return true;
    }
    if (bindReceivedMessage(text)) heardSincePing_ = true;
    return true;
}

std::optional<std::string> PvServer::decodeIncoming(std::string_view wire) const {
    std::string text(wire);
    // The sender zips first and encrypts last, so decryption comes first here.
    if (isEncrypt) {
        auto plain = cryptoUtils.Decrypt(text);
        if (!plain) {
            engine::Log::warn("PVS message of {} bytes dropped: it does not decipher", wire.size());
            return std::nullopt;
        }
        text = std::move(*plain);
    }
    if (isGZip) {
        text = GZipUtils::UnZip(text, limits_.maxMessageBytes); // logs its own line on failure
        // An empty result is treated as a failed unzip and drops the message.
        if (text.empty()) return std::nullopt;
    }
    return text;
}

bool PvServer::bindReceivedMessage(std::string_view message) {
    if (auto plain = decodeIncoming(message)) return bindPlainMessage(*plain);
    // A message that cannot be decoded still proves that the peer is sending, so it counts for the
    // keep-alive.
    return true;
}

bool PvServer::bindPlainMessage(std::string_view plain) {
    std::string why;
    auto parsed = PvNode::parse(plain, &why, limits_.maxElements);
    if (!parsed || !parsed->is_object()) {
        engine::Log::warn("PVS message dropped: {}", parsed ? "not a JSON object" : why);
        return true;
    }
    json::object& obj = parsed->get_object();
    json::object param;
    // Anything but an object under "param" leaves the parameters empty; the message is still
    // delivered.
    if (auto* p = obj.if_contains("param"); p && p->is_object()) param = std::move(p->get_object());
    std::string command;
    // Without a text under "_URI" the command stays empty, and dispatch passes the event to
    // onResponse.
    if (auto* u = obj.if_contains("_URI"); u && u->is_string()) command = std::string(u->get_string());
    PvEvent e(std::move(command), PvObject::fromJson(std::move(param)));
    if (trace_ && trace_->enabled())
        trace_->record(WireTrace::Direction::Received, e.Command, e.Data().toJson());
    return dispatch(e);
}

bool PvServer::dispatch(PvEvent& e) {
    const std::string& c = e.Command;
    if (c == "_connection") {
        invoke(onConnection, e);
        // Counts as answered, so the next timer tick sends a ping instead of expecting a reply to
        // an older one.
        pongReceived = true;
    } else if (c == "_connection_lost") {
        isLastConnected = false;
        if (client) client->close();
        // Released before the callback so that it can connect again; readTcp holds its own
        // reference while it finishes.
        client.reset();
        invoke(onConnectionLost, e);
    } else if (c == "_login") {
        // Stored before the callback runs, so a login handler can already use the session.
        session = e.Data().GetUtfString("SESSION_ID");
        invoke(onLogin, e);
    } else if (c == "_login_error") {
        invoke(onLoginError, e);
    } else if (c == "_register") {
        invoke(onRegister, e);
    } else if (c == "_register_error") {
        invoke(onRegisterError, e);
    } else if (c == "_join_room") {
        invoke(onRoomJoin, e);
    } else if (c == "_leave_room") {
        invoke(onRoomLeave, e);
    } else if (c == "_logout") {
        invoke(onLogout, e);
    } else if (c == "_ping_pong") {
        // Without a listener the reply does not count: the next tick reports the ping unanswered.
        if (!onPingPong) return false;
        pongReceived = true;
        auto lag = static_cast<std::int32_t>(static_cast<std::int64_t>(GetCurrentMilli()) - requestTime);
        if (lag <= 0) lag = interval * 1000 - lag;
        queue.push_back(lag);
        // Keeps the newest queueSize samples. With a size of 3, the samples 40, 60, 80 and 100
        // lose the 40 and average 80. A size of zero or less empties the queue, and no lagValue is
        // added.
        while (queue.size() > static_cast<std::size_t>(std::max(queueSize, 0)))
            queue.pop_front();
        if (!queue.empty()) {
            const std::int64_t sum = std::accumulate(queue.begin(), queue.end(), std::int64_t{0});
            // This handle shares the event's node, so the lagValue put through it is visible to
            // the callback in e. The average is an integer division and drops the fraction.
            PvObject data = e.Data();
            data.PutDouble("lagValue", static_cast<double>(sum / static_cast<std::int64_t>(queue.size())));
        }
        invoke(onPingPong, e);
    } else {
        invoke(onResponse, e);
    }
    return true;
}

void PvServer::sendPing() {
    if (!pingEnable) {
        // Keeps the state at answered while pings are off, so turning them on begins with a fresh
        // ping and not with a loss.
        pongReceived = true;
        return;
    }
    // One step per timer tick. With an interval of 5, a ping goes out at 5 seconds; if its answer
    // is in by 10, the next one is sent. If only other frames came, the wait goes on to 15, and a
    // silent stretch before that tick ends the connection.
    if (pongReceived) {
        pongReceived = false;
        heardSincePing_ = false;
        requestTime = static_cast<std::int64_t>(GetCurrentMilli());
        sendRequest("_ping_pong", PvObject());
        return;
    }
    if (heardSincePing_) {
        // Unanswered, but frames keep coming: the answer is queued behind them. Keep waiting for it
        // (no second ping, so its lag stays measured from this one) and ask for news by the next tick.
        heardSincePing_ = false;
        return;
    }
    isLastConnected = false;
    disconnect();
    PvEvent e("_connection_lost", PvObject());
    invoke(onConnectionLost, e);
    // Without this, the first tick on a new connection would look for the answer to a ping sent on
    // the old one.
    pongReceived = true;
}

} // namespace ludo::net
