// What the game server puts on the wire: each message one gzip member that the gzip tool itself
// inflates (the server compresses with its own settings, not the client's), and messages queued behind
// a write in flight joined into one write, in order.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio.hpp>
#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "net/Base64.hpp"
#include "net/CryptoUtils.hpp"
#include "net/ShellRun.hpp"
#include "server/GameConnection.hpp"
#include "server/ServerConfig.hpp"
#include "server/WireCodec.hpp"

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using ludo::server::GameConnection;
using ludo::server::WireCodec;

const std::string kKey = ludo::server::ServerConfig{}.gameKey;

// The gzip member inside a wire payload: deciphered and Base64-decoded by the client's own transforms.
std::string gzipMemberOf(std::string_view wire) {
    const ludo::net::CryptoUtils crypto(kKey);
    const std::optional<std::string> zipped64 = crypto.Decrypt(wire);
    EXPECT_TRUE(zipped64.has_value());
    const std::optional<std::string> zipped = ludo::net::Base64::decode(zipped64.value_or(""));
    EXPECT_TRUE(zipped.has_value());
    return zipped.value_or("");
}

TEST(GameConnectionWritesTest, EveryMessageIsAGzipMemberTheGzipToolInflates) {
    std::string large;
    for (int i = 0; large.size() < 200000; ++i)
        large +=
            "{\"id\":" + std::to_string(i * 7919 % 100003) + ",\"name\":\"seat-" + std::to_string(i) + "\"},";
    const std::vector<std::string> plains{"", "{}", R"({"_URI":"_ping_pong","param":{}})",
                                          R"({"_URI":"ChatRequest","param":{"message":"नमस्ते ☺"}})", large};
    const WireCodec codec(kKey);
    for (const std::string& plain : plains) {
        const std::string member = gzipMemberOf(codec.encode(plain));
        ASSERT_GE(member.size(), 18u);
        EXPECT_EQ(static_cast<unsigned char>(member[0]), 0x1f); // gzip magic
        EXPECT_EQ(static_cast<unsigned char>(member[1]), 0x8b);
        EXPECT_EQ(ludo::net::test::runTool("gzip -dc", member), plain) << plain.substr(0, 40);
        EXPECT_EQ(codec.decode(codec.encode(plain)), plain);
    }
}

class Quiet final : public GameConnection::Listener {
public:
    void onRequest(const std::shared_ptr<GameConnection>&, const std::string&,
                   const boost::json::object&) override {}
    void onClosed(const std::shared_ptr<GameConnection>&) override {}
};

// Reads whole frames from a blocking socket until `count` have come; their commands in order.
std::vector<std::string> readCommands(tcp::socket& peer, const WireCodec& codec, std::size_t count) {
    std::vector<std::string> commands;
    while (commands.size() < count) {
        unsigned char head[4];
        boost::system::error_code ec;
        asio::read(peer, asio::buffer(head), ec);
        if (ec) break;
        std::string body((std::size_t{head[0]} << 24) | (std::size_t{head[1]} << 16) |
                             (std::size_t{head[2]} << 8) | head[3],
                         '\0');
        asio::read(peer, asio::buffer(body), ec);
        if (ec) break;
        const std::optional<std::string> plain = codec.decode(body);
        if (!plain) break;
        commands.emplace_back(boost::json::parse(*plain).at("_URI").as_string());
    }
    return commands;
}

TEST(GameConnectionWritesTest, MessagesQueuedBehindAWriteGoOutInOneWriteInOrder) {
    asio::io_context io;
    tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    tcp::socket peer(io);
    peer.connect(acceptor.local_endpoint());
    const WireCodec codec(kKey);
    const ludo::server::ServerConfig config;
    Quiet listener;
    auto connection = std::make_shared<GameConnection>(acceptor.accept(), codec, config, listener, 1);

    connection->start(); // the greeting, sent by itself
    io.run_for(std::chrono::milliseconds(50));
    EXPECT_EQ(connection->writesStarted(), 1u);

    // Seats, a countdown and a chat line in one handler: the first goes out at once, the two queued
    // behind it together in one more write (not one write each).
    asio::post(io, [&] {
        connection->send("UPDATE_PLAYER_EVENT", {{"ROOM_NAME", "r"}});
        connection->send("GAME_WAITING_STATE", {{"MAX_TIME", 5}});
        connection->send("ChatRequest", {{"message", "hello"}});
    });
    io.run_for(std::chrono::milliseconds(50));
    EXPECT_EQ(connection->writesStarted(), 3u);

    EXPECT_EQ(readCommands(peer, codec, 4), (std::vector<std::string>{"_connection", "UPDATE_PLAYER_EVENT",
                                                                      "GAME_WAITING_STATE", "ChatRequest"}));
    connection->close("test over");
    io.run_for(std::chrono::milliseconds(10));
}

} // namespace
