/*
 * Runs the WebSocket client against a real server on the loopback interface and checks what it
 * queues. A peer thread plays a script for one accepted client, while the test thread polls the
 * client until a condition holds or a bounded wait gives up. Most cases read the queue directly
 * and look at the order, origin and text of its entries; the last puts the same transport under a
 * PvServer driven by engine frames, so that replies pass the transforms before they reach the
 * callbacks. Scripts end in a read, which lets the close handshake finish before the socket goes
 * away.
 */
#include "net/EditorWebSocket.hpp"

#include <functional>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "net/MainThreadDispatcher.hpp"
#include "net/PvServer.hpp"
#include "support/ScriptedPeer.hpp"

namespace ludo::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace json = boost::json;
using tcp = asio::ip::tcp;
using testsupport::ScriptedPeer;

// A WebSocket server on 127.0.0.1 that accepts one client and runs a script against it on its
// own thread (one thread, so reads and writes never overlap).
class WsPeer {
public:
    using Script = std::function<void(websocket::stream<tcp::socket>&)>;

    // Port 0 makes the system pick a free port. The acceptor already listens when the constructor
    // returns, so port() and url() can be used at once, and a client that connects before the
    // thread reaches accept() waits in the backlog.
    explicit WsPeer(Script script) : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        thread_ = std::thread([this, script = std::move(script)] {
            // An exception that left the thread function would end the whole test program, so its
            // text is kept for the test to show.
            try {
                tcp::socket s(io_);
                acceptor_.accept(s);
                websocket::stream<tcp::socket> ws(std::move(s));
                ws.accept();
                script(ws);
            } catch (const std::exception& e) {
                failure_ = e.what();
            }
        });
    }
    ~WsPeer() {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        // A script may hold references to the test's locals. Joining here means that whatever is
        // declared before the peer outlives the script.
        thread_.join();
    }
    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(port()) + "/game"; }
    const std::string& failure() const { return failure_; }

private:
    // The acceptor is built on io_, so io_ has to be declared first and destroyed last.
    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::thread thread_;
    std::string failure_;
};

// Reads one whole message. A failed read throws, which ends the script and lands in failure_.
std::string readText(websocket::stream<tcp::socket>& ws) {
    beast::flat_buffer b;
    ws.read(b);
    return beast::buffers_to_string(b.data());
}

// Waits (bounded) for the next queued entry.
std::optional<EditorWebSocket::Received> next(EditorWebSocket& ws) {
    std::optional<EditorWebSocket::Received> r;
    // The predicate itself takes the entry out of the queue, so a successful wait removes exactly
    // one. If the wait runs out, r is still empty and the caller sees that.
    ScriptedPeer::pumpUntil([] {}, [&] { return (r = ws.RecvMessage()).has_value(); });
    return r;
}

TEST(EditorWebSocketTest, QueuesTextsAndItsOwnNoticesInOrder) {
    WsPeer peer([](websocket::stream<tcp::socket>& ws) {
        ws.text(true);
        ws.write(asio::buffer(std::string("hello-wire")));
        ws.binary(true);
        ws.write(asio::buffer(std::string("bin\xff")));
        // The script stops here until the test calls Send, so the echo and the close cannot
        // overtake the checks on the first three entries.
        const std::string got = readText(ws);
        ws.text(true);
        ws.write(asio::buffer("echo:" + got));
        ws.close(websocket::close_reason(websocket::close_code::going_away, "server going down"));
        beast::flat_buffer b;
        boost::system::error_code ec;
        ws.read(b, ec); // until the close handshake ends
    });
    EditorWebSocket ws(peer.url());
    EXPECT_FALSE(ws.isConnected());
    EXPECT_FALSE(ws.error().has_value());
    ws.Connect();
    ASSERT_TRUE(ScriptedPeer::pumpUntil([] {}, [&] { return ws.connectFinished(); }));
    EXPECT_TRUE(ws.isConnected());

    // The peer writes as soon as the handshake is done, yet the client's own notice has to come
    // ahead of the first wire text.
    auto first = next(ws);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->origin, EditorWebSocket::Origin::Local);
    EXPECT_EQ(first->text, R"({"_URI":"_connection","param":{}})");
    auto second = next(ws);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->origin, EditorWebSocket::Origin::Wire);
    EXPECT_EQ(second->text, "hello-wire");
    auto third = next(ws);
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(third->text, "bin?"); // binary frames are read as ASCII

    ws.Send("from-client");
    auto echo = next(ws);
    ASSERT_TRUE(echo.has_value());
    EXPECT_EQ(echo->text, "echo:from-client");

    auto lost = next(ws);
    ASSERT_TRUE(lost.has_value());
    EXPECT_EQ(lost->origin, EditorWebSocket::Origin::Local);
    const json::value v = json::parse(lost->text);
    EXPECT_EQ(v.at("_URI").as_string(), "_connection_lost");
    EXPECT_EQ(v.at("param").at("MESSAGE").as_string(), "server going down");
    EXPECT_EQ(ws.error(), std::optional<std::string>("server going down"));
    EXPECT_FALSE(ws.isConnected());
    // The close gave one notice and no second entry behind it.
    EXPECT_FALSE(ws.RecvMessage().has_value());
    EXPECT_TRUE(peer.failure().empty()) << peer.failure();
}

TEST(EditorWebSocketTest, FailuresToConnectQueueOneLossNotice) {
    std::uint16_t closedPort = 0;
    {
        asio::io_context io;
        tcp::acceptor a(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        // The acceptor closes at the end of this block, which leaves a port number that was valid
        // a moment ago and has no listener now.
        closedPort = a.local_endpoint().port();
    }
    // In order: a scheme that is not WebSocket, an empty host, a port above 65535, an IPv6 bracket
    // left open, and a well-formed URL that nobody answers.
    const std::string urls[] = {"http://127.0.0.1:1/", "ws://:80/", "ws://127.0.0.1:99999/", "ws://[::1/",
                                "ws://127.0.0.1:" + std::to_string(closedPort) + "/"};
    for (const auto& url : urls) {
        EditorWebSocket ws(url);
        ws.Connect();
        // connectFinished() means only that the attempt has ended; isConnected() tells how.
        ASSERT_TRUE(ScriptedPeer::pumpUntil([] {}, [&] { return ws.connectFinished(); })) << url;
        EXPECT_FALSE(ws.isConnected());
        EXPECT_TRUE(ws.error().has_value());
        // Has to be asked before RecvMessage, which takes the only notice out of the queue.
        EXPECT_TRUE(ws.hasLocalPending());
        const auto r = ws.RecvMessage();
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(json::parse(r->text).at("_URI").as_string(), "_connection_lost");
        EXPECT_FALSE(ws.RecvMessage().has_value());
        ws.Send("dropped while not connected");
    }
}

TEST(EditorWebSocketTest, CloseAskedForHereQueuesNoLoss) {
    WsPeer peer([](websocket::stream<tcp::socket>& ws) {
        beast::flat_buffer b;
        boost::system::error_code ec;
        // The error code overload keeps the expected close from throwing. Reading is also what
        // answers the client's close frame.
        ws.read(b, ec); // the client's close
    });
    EditorWebSocket ws(peer.url());
    ws.Connect();
    ASSERT_TRUE(ScriptedPeer::pumpUntil([] {}, [&] { return ws.connectFinished(); }));
    // The connection notice is taken out first, so the empty queue further down proves that Close
    // added nothing.
    ASSERT_TRUE(next(ws).has_value()); // "_connection"
    ws.Close();
    ASSERT_TRUE(ScriptedPeer::pumpUntil([] {}, [&] { return ws.state() == EditorWebSocket::State::Closed; }));
    EXPECT_FALSE(ws.RecvMessage().has_value());
    EXPECT_FALSE(ws.error().has_value());
}

// The connection over the WebSocket transport, pumped by the dispatcher of a running engine.
TEST(EditorWebSocketTest, ConnectionOverWebSocketWithTransformsOn) {
    const std::string key = ScriptedPeer::Options{}.key;
    // Declared before the peer, whose thread uses it by reference: locals are destroyed in reverse
    // order, so the peer joins its thread first.
    ScriptedPeer codec; // only for its transforms
    WsPeer peer([&codec](websocket::stream<tcp::socket>& ws) {
        const std::string request = readText(ws);
        ws.text(true);
        // Answer with what was asked, under the transforms.
        const auto plain = codec.decode(request);
        // The verdict travels back as data: "asked" is true only if the request could be decoded,
        // so a failure shows up in the recorded events and not on the peer's thread.
        ws.write(asio::buffer(codec.encode(R"({"_URI":"ECHO","param":{"asked":)" +
                                           std::string(plain ? "true" : "false") + "}}")));
        ws.write(asio::buffer(std::string("   "))); // blank texts are skipped
        ws.write(asio::buffer(codec.encode(R"({"_URI":"_login","param":{"SESSION_ID":"w1"}})")));
        ws.close(websocket::close_reason(websocket::close_code::normal, "done"));
        beast::flat_buffer b;
        boost::system::error_code ec;
        ws.read(b, ec);
    });

    engine::Engine eng;
    PvServer pvs(PvServer::PvWebType::WS, true, true, key);
    std::vector<std::string> seen;
    for (auto name : {PvEvent::CONNECTION, PvEvent::CONNECTION_LOST, PvEvent::LOGIN, PvEvent::RESPONSE}) {
        pvs.addEvent(name, [&seen, n = std::string(name)](const PvEvent& e) {
            seen.push_back(n + " " + e.Data().ToString());
        });
    }
    ASSERT_NE(pvs.dispatcher(), nullptr);
    EXPECT_NE(eng.find("PAVO_SERVER"), nullptr);
    pvs.Connect("127.0.0.1", peer.port());
    const auto frame = [&] { eng.frame(1.0 / 60); };
    ASSERT_TRUE(ScriptedPeer::pumpUntil(frame, [&] { return !seen.empty(); }));
    EXPECT_EQ(seen[0], "CONNECTION {}");
    EXPECT_TRUE(pvs.isConnected());
    pvs.sendRequest("Hello", PvObject());
    ASSERT_TRUE(ScriptedPeer::pumpUntil(frame, [&] { return seen.size() >= 4; }));
    // Two spare frames give an unexpected fifth event the chance to show before the lists are
    // compared.
    frame();
    frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"CONNECTION {}", R"(RESPONSE {"asked":true})",
                                              R"(LOGIN {"SESSION_ID":"w1"})",
                                              R"(CONNECTION_LOST {"MESSAGE":"done"})"}));
    EXPECT_EQ(pvs.getSession(), "w1");
    EXPECT_FALSE(pvs.isConnected());
}

} // namespace
} // namespace ludo::net
