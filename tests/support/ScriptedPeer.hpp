// ScriptedPeer: a game-server peer on loopback for tests, speaking the framing (4-byte big-endian
// length, then the payload) and the payload transforms.
//
// It listens on 127.0.0.1 or ::1 on a free port, accepts connections on its own thread and collects
// the requests it receives; the test sends messages, raw bytes (to split frames anywhere) or closes
// the connection, each call returning once the bytes are written. Waits are bounded, as a safety net
// only: tests assert on what happened, never on how fast.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

namespace ludo::testsupport {

class ScriptedPeer {
public:
    enum class Family { V4, V6 };

    struct Options {
        Family family = Family::V4;
        std::string key = "TestKey-0123456789abcdefXYZ"; // 27 characters, like the real setting
        bool isGZip = true;
        bool isEncrypt = true;
        bool greet = false;     ///< send "_connection" to every accepted client
        bool autoPong = false;  ///< answer every "_ping_pong" request with "_ping_pong"
        std::uint16_t port = 0; ///< 0: any free port; else this one (a peer coming back where it was)
    };

    /// One request received from the client (parameters under "PARAM").
    struct Request {
        std::string command;
        boost::json::object param;
        std::string plain; ///< the decoded text exactly as sent
        std::string wire;  ///< the frame's payload as it came off the socket
    };

    explicit ScriptedPeer(Options options);
    ScriptedPeer() : ScriptedPeer(Options{}) {}
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    /// "127.0.0.1" or "::1".
    std::string host() const;
    std::uint16_t port() const;
    const Options& options() const { return options_; }

    /// Waits until `count` connections have been accepted in all.
    bool waitForClient(int count = 1, std::chrono::milliseconds limit = std::chrono::seconds(5));
    int connectionsAccepted() const;

    // Wire data, for sending in pieces.
    std::string encode(std::string_view plain) const;
    std::optional<std::string> decode(std::string_view wire) const;
    static std::string messageText(std::string_view command, const boost::json::object& param);
    static std::string frame(std::string_view payload);
    /// The whole frame of {"_URI": command, "param": param} under the peer's transforms.
    std::string frameMessage(std::string_view command, const boost::json::object& param = {}) const;

    // Sending to the current client; each returns once the bytes are written (false: no client).
    bool sendRaw(std::string bytes);
    bool send(std::string_view command, const boost::json::object& param = {});
    /// Closes the current client connection.
    void closeClient();

    /// The next request received (in order), waiting for it up to `limit`.
    std::optional<Request> nextRequest(std::chrono::milliseconds limit = std::chrono::seconds(5));
    /// Requests received and not yet taken.
    std::size_t pendingRequests() const;
    /// Whether the client closed its end (end of stream seen).
    bool waitClientClosed(std::chrono::milliseconds limit = std::chrono::seconds(5));

    /// Calls `pump` (one frame of the client) until `done` holds, with a short real pause between
    /// frames so that loopback bytes can arrive; false when `limit` of real time ran out first.
    static bool pumpUntil(const std::function<void()>& pump, const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(5));
    /// Calls `pump` `frames` times with the same short pause.
    static void pumpFrames(const std::function<void()>& pump, int frames);

    struct State;
    struct Io;

private:
    Options options_;
    std::unique_ptr<Io> io_; // outlives the state that its pending handlers hold
    std::shared_ptr<State> state_;
};

} // namespace ludo::testsupport
