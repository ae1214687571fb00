// Load of the game server: many concurrent clients keeping their keep-alive pings (one every 7 s,
// as the client does) for a while, each ping answered before the next; reports lost answers and the
// server's resident memory. Clients are plain sockets speaking the framing and payload transforms.
//
//   bench_ServerLoadBench [--benchmark_min_time=...]   (LUDO_LOAD_CONNECTIONS, LUDO_LOAD_SECONDS)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>

#include "server/Database.hpp"
#include "server/GameServer.hpp"
#include "server/ServerConfig.hpp"
#include "server/WireCodec.hpp"

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// One client: reads frames continuously and counts pongs.
struct PingClient : std::enable_shared_from_this<PingClient> {
    PingClient(asio::io_context& io, const ludo::server::WireCodec& codec) : socket(io), codec(codec) {}
    void start(std::uint16_t port) {
        socket.connect({asio::ip::make_address("127.0.0.1"), port});
        readHead();
    }
    void readHead() {
        asio::async_read(socket, asio::buffer(head), [self = shared_from_this()](auto ec, std::size_t) {
            if (ec) return void(self->closed = true);
            const std::uint32_t n = (std::uint32_t(self->head[0]) << 24) |
                                    (std::uint32_t(self->head[1]) << 16) |
                                    (std::uint32_t(self->head[2]) << 8) | self->head[3];
            self->body.resize(n);
            asio::async_read(self->socket, asio::buffer(self->body), [self](auto ec2, std::size_t) {
                if (ec2) return void(self->closed = true);
                const auto plain = self->codec.decode(self->body);
                if (plain && plain->find("\"_ping_pong\"") != std::string::npos) ++self->pongs;
                self->readHead();
            });
        });
    }
    void ping(const std::string& frame) {
        ++pings;
        auto buf = std::make_shared<std::string>(frame);
        asio::async_write(socket, asio::buffer(*buf), [buf](auto, std::size_t) {});
    }
    tcp::socket socket;
    const ludo::server::WireCodec& codec;
    unsigned char head[4]{};
    std::string body;
    int pings = 0, pongs = 0;
    bool closed = false;
};

void BM_KeepAlive(benchmark::State& state) {
    const int connections = envInt("LUDO_LOAD_CONNECTIONS", 200);
    const int seconds = envInt("LUDO_LOAD_SECONDS", 60);
    constexpr int kPingEverySeconds = 7;
    for (auto _ : state) {
        ludo::server::ServerConfig config;
        config.gamePort = 0;
        config.databasePath = ":memory:";
        ludo::server::Database db(config.databasePath);
        asio::io_context serverIo;
        ludo::server::GameServer server(serverIo, config, db);
        server.start();
        auto work = asio::make_work_guard(serverIo);
        std::thread serverThread([&] { serverIo.run(); });
        const long before = residentKiB();

        asio::io_context clientIo;
        auto clientWork = asio::make_work_guard(clientIo);
        std::thread clientThread([&] { clientIo.run(); });
        const ludo::server::WireCodec codec(config.gameKey);
        const std::string ping = [&] {
            const std::string payload = codec.encode(ludo::server::WireCodec::messageText("_ping_pong", {}));
            return ludo::server::WireCodec::lengthPrefix(static_cast<std::uint32_t>(payload.size())) +
                   payload;
        }();
        std::vector<std::shared_ptr<PingClient>> clients;
        for (int i = 0; i < connections; ++i) {
            clients.push_back(std::make_shared<PingClient>(clientIo, codec));
            clients.back()->start(server.port());
        }
        // Spread the clients over the ping period, as real clients are.
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        std::vector<std::chrono::steady_clock::time_point> next(clients.size());
        for (std::size_t i = 0; i < clients.size(); ++i)
            next[i] = start + std::chrono::milliseconds(kPingEverySeconds * 1000 * static_cast<long>(i) /
                                                        connections);
        while (std::chrono::steady_clock::now() < end) {
            const auto now = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < clients.size(); ++i)
                if (now >= next[i]) {
                    asio::post(clientIo, [c = clients[i], &ping] { c->ping(ping); });
                    next[i] += std::chrono::seconds(kPingEverySeconds);
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::seconds(1)); // the last answers
        const long during = residentKiB();
        long pings = 0, pongs = 0, closed = 0;
        asio::post(clientIo, [&] {
            for (auto& c : clients) {
                pings += c->pings;
                pongs += c->pongs;
                closed += c->closed ? 1 : 0;
                boost::system::error_code ec;
                c->socket.close(ec);
            }
        });
        clientWork.reset();
        clientThread.join();
        asio::post(serverIo, [&] {
            server.stop();
            work.reset();
        });
        serverThread.join();
        state.counters["connections"] = connections;
        state.counters["pings"] = static_cast<double>(pings);
        state.counters["lost"] = static_cast<double>(pings - pongs);
        state.counters["dropped_connections"] = static_cast<double>(closed);
        state.counters["rss_KiB"] = static_cast<double>(during);
        state.counters["rss_growth_KiB"] = static_cast<double>(during - before);
    }
}
BENCHMARK(BM_KeepAlive)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
