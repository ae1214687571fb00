// libFuzzer target over the game server's request path: bytes on a player's connection -> frames
// -> payload transforms -> JSON request -> the command handlers, matchmaking and the match itself.
// The connection is one end of a socket pair; the harness writes the input on the other end,
// reads whatever the server answers and ends the stream, as a player who hangs up would.
//
// The first byte picks how far in the input reaches:
//   bit 0 clear: the rest is the raw stream (framing, then mostly the decipher step);
//   bit 0 set: the rest is cut at 0xff bytes into JSON texts that are enciphered, compressed and
//              framed here, so the handlers see the fuzzer's requests;
//   bit 1 set (with bit 0): a social sign-up comes first, so the commands of signed-in players
//              are reached without the fuzzer having to find one.
// Every input starts from an empty database and server. The match's waits are zero and the
// turn time is long, so tables fill with bots at once and wait for the player's own moves.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <spdlog/spdlog.h>

#include "server/Database.hpp"
#include "server/GameConnection.hpp"
#include "server/GameServer.hpp"
#include "server/ServerConfig.hpp"
#include "server/WireCodec.hpp"

namespace {

namespace asio = boost::asio;
using namespace ludo::server;

ServerConfig makeConfig() {
    ServerConfig c;
    c.bindAddress = "127.0.0.1";
    c.gamePort = 0;
    c.apiEnabled = false;
    c.databasePath = ":memory:";
    c.messageBurst = 1e9; // the rate limit would drop all but the first requests of a burst
    c.botWaitSeconds = 0;
    c.gameWaitSeconds = 0;
    c.initSeconds = 0;
    c.botThinkSeconds = 0;
    c.moveSecondsPerSquare = 0;
    c.captureSecondsPerSquare = 0;
    c.captureDropSeconds = 0;
    c.settleSeconds = 0;
    c.rollShownSeconds = 0;
    c.exitDelaySeconds = 0;
    c.turnSeconds = 600;
    c.diceSeed = 7;
    return c;
}

const ServerConfig config = makeConfig();

std::string streamOf(const std::uint8_t* data, std::size_t size, const WireCodec& codec) {
    const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!(data[0] & 1)) return std::string(in);
    std::string stream;
    auto add = [&](std::string_view plain) {
        const std::string wire = codec.encode(plain);
        stream += WireCodec::lengthPrefix(static_cast<std::uint32_t>(wire.size())) + wire;
    };
    if (data[0] & 2) add(R"({"_URI":"_register","param":{"socialType":"GOOGLE","socialId":"fuzz"}})");
    std::size_t start = 0;
    while (start <= in.size()) {
        std::size_t end = in.find('\xff', start);
        if (end == std::string_view::npos) end = in.size();
        add(in.substr(start, end - start));
        start = end + 1;
    }
    return stream;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const WireCodec codec(config.gameKey);
    const std::string stream = streamOf(data, size, codec);

    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) __builtin_trap();
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    {
        asio::io_context io;
        Database db(config.databasePath);
        GameServer server(io, config, db);
        // The server's socket type is TCP; the stream calls it makes work on any stream socket.
        asio::ip::tcp::socket socket(io);
        socket.assign(asio::ip::tcp::v4(), fds[0]);
        auto connection = std::make_shared<GameConnection>(std::move(socket), codec, config, server, 1);
        connection->start();

        std::size_t written = 0;
        bool ended = false;
        char sink[16384];
        for (int round = 0; round < 20000; ++round) {
            if (written < stream.size()) {
                const auto n = ::write(fds[1], stream.data() + written, stream.size() - written);
                if (n > 0) written += static_cast<std::size_t>(n);
            } else if (!ended) {
                ::shutdown(fds[1], SHUT_WR);
                ended = true;
            }
            while (::read(fds[1], sink, sizeof sink) > 0) {
            }
            io.poll();
            io.restart();
            if (ended && !connection->isOpen()) break;
        }
        connection->close("end of input");
        server.stop();
        io.poll();
    }
    ::close(fds[1]);
    return 0;
}
