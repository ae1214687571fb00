// EditorWebSocket: the WebSocket transport (ws:// and wss://) of the game-server connection.
//
// The socket lives on its own thread (Boost.Beast); received texts reach the frame loop through a
// locked first-in first-out queue. Besides the texts from the wire the queue holds the wrapper's own
// notices, marked Local: the "_connection" text when the socket opens and one "_connection_lost" text
// (with "MESSAGE") when it fails or closes. Local notices are plain JSON and skip the incoming payload
// transforms, and they stay readable after the socket has closed, so that the loss is reported.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace ludo::net {

/// Settings of one WebSocket connection (outside the class so it can be a default argument).
struct WebSocketOptions {
    std::size_t maxMessageBytes = 16u * 1024u * 1024u; ///< larger frames fail the connection
    std::string caFile;         ///< extra trusted authority for wss (a development operator's certificate)
    double connectTimeout = 10; ///< seconds for resolve, connect and handshakes
};

class EditorWebSocket {
public:
    enum class Origin { Wire, Local };
    struct Received {
        std::string text;
        Origin origin = Origin::Wire;
    };
    enum class State { Idle, Connecting, Open, Closing, Closed };

    using Options = WebSocketOptions;

    explicit EditorWebSocket(std::string uri, Options options = {});
    ~EditorWebSocket();
    EditorWebSocket(const EditorWebSocket&) = delete;
    EditorWebSocket& operator=(const EditorWebSocket&) = delete;

    /// Starts the asynchronous connect (once); returns at once.
    void Connect();
    /// Connected, or failed: what the dispatcher's connect routine waits for.
    bool connectFinished() const { return m_IsConnected || hasError_; }

    /// Sends one text frame when connected; otherwise drops it.
    void Send(std::string data);
    /// The oldest queued text, removed; none when the queue is empty.
    std::optional<std::string> Recv();
    /// The oldest queued entry with its origin, removed.
    std::optional<Received> RecvMessage();
    /// Whether a Local notice is still queued.
    bool hasLocalPending() const;

    /// True while the WebSocket is Open or Closing.
    bool isConnected() const;
    State state() const { return state_; }
    /// The last error or close reason; none at start.
    std::optional<std::string> error() const;
    const std::string& mUrl() const { return mUrl_; }

    /// Starts a normal close; no loss notice follows a close asked for here.
    void Close();

    /// The local notice texts.
    static std::string connectionText();
    static std::string connectionLostText(const std::string& message);

    struct Impl;
    struct Io;

private:
    void push(Received r);
    void fail(const std::string& message);

    friend struct Impl;

    std::string mUrl_;
    Options options_;
    mutable std::mutex mutex_;
    std::deque<Received> m_Messages;
    std::size_t localPending_ = 0;
    std::optional<std::string> m_Error;
    std::atomic<bool> m_IsConnected{false};
    std::atomic<bool> hasError_{false};
    std::atomic<State> state_{State::Idle};
    std::atomic<bool> closeRequested_{false};
    std::unique_ptr<Io> io_; // the socket thread's context; outlives m_Socket's pending handlers
    std::shared_ptr<Impl> m_Socket;
    std::thread thread_;
};

} // namespace ludo::net
