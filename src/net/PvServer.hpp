// PvServer: the client end of the persistent game-server connection.
//
// Owns one transport (TCP with 4-byte big-endian length-prefixed frames, or a WebSocket held by the
// dispatcher), sends request envelopes through the payload transforms, and pumps received messages
// once per frame: every message that has already arrived, in order, until the frame's time budget is
// spent (at least one per frame; the rest waits for the next frame), each handed to exactly one
// callback. Everything runs on the main thread; the TCP connect and writes are asynchronous and only
// polled.
//
// Keep-alive: a ping left unanswered at the next tick is a lost connection, unless some other frame
// arrived meanwhile: a peer that is busy sending has its answer queued behind its own messages.
//
// Bad input is dropped, never fatal: a length prefix above the frame limit is a lost connection, a
// message failing decipher, decompression or parsing is logged once and dropped (the frame has been
// consumed, so the stream stays aligned); decompressed size, JSON nesting and the number of values in
// one message are bounded, and decompression stops as soon as the size bound is passed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Tracked.hpp"
#include "net/CryptoUtils.hpp"
#include "net/GZipUtils.hpp"
#include "net/PvEvent.hpp"
#include "net/PvNode.hpp"
#include "net/PvObject.hpp"

namespace ludo::net {

class MainThreadDispatcher;
class EditorWebSocket;
class WireTrace;

class PvServer {
public:
    /// The transport.
    enum class PvWebType { WS = 0, WSS = 1, NONE = 2 };
    /// Room membership asked for in "_join_room"; travels as its name.
    enum class JoinType { PLAYER = 0, PLAYER_WATTING = 1, SPECTATOR = 2 };
    /// Who calls the pump: the "PAVO_SERVER" scene object's dispatcher, or the owner by hand
    /// (tools and tests without an engine; no WebSocket transport then).
    enum class Pump { SceneObject, Manual };

    using Action = std::function<void(const PvEvent&)>;

    struct Limits {
        std::size_t maxFrameBytes = 16u * 1024u * 1024u; ///< larger length prefix = lost connection
        /// Decompressed size cap; a bigger message is dropped. The operator's frames are at most
        /// 64 KiB, so a few MiB leaves room for any real message and none for a gzip bomb.
        std::size_t maxMessageBytes = GZipUtils::kDefaultMaxUnzipped;
        std::size_t maxElements = PvNode::kMaxElements; ///< JSON values in one message
        /// Time per frame for handling received messages; one message is handled in any case.
        std::chrono::microseconds frameBudget{4000};
    };

    PvServer(bool isGZip, bool isEncrypt, std::string key, Pump pump = Pump::SceneObject);
    PvServer(PvWebType pvWebType, bool isGZip, bool isEncrypt, std::string key,
             Pump pump = Pump::SceneObject);
    ~PvServer();
    PvServer(const PvServer&) = delete;
    PvServer& operator=(const PvServer&) = delete;

    /// Opens the transport; does nothing on a TCP connection that is already established.
    void Connect(const std::string& host, std::int32_t port);
    bool isConnected() const;

    /// Sends {"_URI": command, "PARAM": param}; dropped without notice when no transport is connected.
    void sendRequest(std::string_view command, const PvObject& param);
    void login(std::string_view lobbyName, std::string_view userName, std::string_view password);
    /// "_register"; named with an underscore because `register` is a C++ keyword.
    void register_(std::string_view lobbyName, std::string_view userName, std::string_view password,
                   PvObject param = PvObject());
    void joinRoom(std::string_view roomName, JoinType joinType, PvObject param = PvObject());
    void leaveRoom(std::string_view roomName, PvObject param = PvObject());
    void logout();

    /// Fills the callback slot named by `eventName` (a PvEvent constant); unknown names are ignored.
    void addEvent(std::string_view eventName, Action action);
    void enablePingPong(bool enable, std::int32_t interval, std::int32_t queueSize);
    const std::string& getSession() const { return session; }

    void disconnect();
    void Dispose();

    /// The per-frame pump; `deltaSeconds` is the frame's duration (real time).
    void ParseStream(double deltaSeconds);

    // Helpers of the framing and the keep-alive.
    static std::string IntToBytes(std::uint32_t num);
    static std::uint32_t BytesToInt(std::string_view data, std::size_t offset);
    double GetCurrentMilli() const;

    // Configuration beyond the protocol (tests, tools, the automation driver).
    void setLimits(Limits limits);
    const Limits& limits() const { return limits_; }
    /// Milliseconds since 1970-01-01 00:00 UTC; replaceable so that lag can be tested exactly.
    void setClock(std::function<double()> nowMilliseconds);
    /// Where sent and received commands are recorded (default: the process-wide record).
    void setWireTrace(WireTrace* trace) { trace_ = trace; }
    MainThreadDispatcher* dispatcher() const;
    /// The lag samples kept, oldest first.
    const std::deque<std::int32_t>& lagSamples() const { return queue; }

    /// Gives up to `want` bytes that have already arrived (0 when none); never waits.
    using ByteSource = std::function<std::size_t(char* into, std::size_t want)>;
    /// The TCP read step of the pump over another byte source: reads toward the current frame and
    /// handles at most one complete message (fuzzing and tools; the pump uses the socket and calls it
    /// until nothing more has arrived or the frame's budget is spent). False when it read nothing.
    bool readStep(const ByteSource& source);

    /// The wire text of a plain text under this connection's switches (what SendMsg frames).
    std::string encodeOutgoing(std::string_view plain) const;
    /// The plain text of a received wire text; no value (after one log line) when it fails.
    std::optional<std::string> decodeIncoming(std::string_view wire) const;

    // Opaque parts of the implementation (named here so that its helpers can reach them).
    struct Io;
    struct TcpClient;
    struct ConnectTask;

private:
    void SendMsg(const std::string& msg);
    void sendWebMessage(const std::string& msg);
    // Each returns false for a message that does not show the peer alive (a pong nobody listens to).
    bool bindReceivedMessage(std::string_view message);
    bool bindPlainMessage(std::string_view plain);
    bool dispatch(PvEvent& e);
    void sendPing();
    void connectionLost();
    void reportLost(std::string_view message);
    void readTcp(std::chrono::steady_clock::time_point deadline);
    void pumpWebSocket(std::chrono::steady_clock::time_point deadline);
    void resetReader();
    void invoke(const Action& slot, const PvEvent& e);
    Action* slotFor(std::string_view eventName);
    void startTcpConnect(const std::string& host, std::int32_t port);

    std::unique_ptr<Io> io_;
    std::shared_ptr<TcpClient> client;
    bool isHead = true;
    std::int32_t len = 0;
    std::string head_; // length prefix bytes read so far
    std::string body_; // body bytes read so far
    // Bytes taken off the socket and not yet consumed: one read serves many small frames.
    std::string rx_;
    std::size_t rxBegin_ = 0;
    std::size_t rxEnd_ = 0;
    PvWebType pvWebType;

    Action onRegister, onRegisterError, onLogin, onLoginError, onLogout, onConnection, onConnectionLost,
        onConnectionRetry, onConnectionResume, onPingPong, onRoomJoin, onRoomLeave, onResponse;

    bool pingEnable = false;
    bool pongReceived = true;
    bool heardSincePing_ = false; // a frame arrived after the last ping went out
    std::int32_t interval = 0;
    std::int32_t queueSize = 0;
    std::int64_t requestTime = 0;
    std::deque<std::int32_t> queue;
    double intervalCount = 0;
    std::string mUrl;
    engine::Weak<MainThreadDispatcher> umDispatcher;
    std::string session;
    std::shared_ptr<ConnectTask> task;
    bool isLastConnected = false;
    bool isGZip;
    bool isEncrypt;
    std::string key;
    CryptoUtils cryptoUtils;

    Limits limits_;
    std::function<double()> clock_;
    WireTrace* trace_;
};

} // namespace ludo::net
