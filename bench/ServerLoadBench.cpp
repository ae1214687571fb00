// Load of the game server. Clients are plain sockets speaking the framing and payload transforms.
//
// BM_KeepAlive: many concurrent clients keeping their keep-alive pings (one every 7 s, as the client
// does) for a while, each ping answered before the next; reports lost answers and the server's
// resident memory.
// BM_PingWhilePasswordsAreTried: one player pings every 100 ms while many other connections try
// wrong passwords against real accounts as fast as the server answers them (each staying under the
// per-connection message rate); reports the player's answer latency (p50, p99, max, in ms) and how
// many password attempts were answered. /0: all from one address against ten accounts; /1: each
// guesser from an address and against an account of its own, so that the limits per address and
// account bite late and the hashing itself is the load.
//
//   bench_ServerLoadBench [--benchmark_filter=...]
//     (LUDO_LOAD_CONNECTIONS, LUDO_LOAD_SECONDS; LUDO_GUESS_CONNECTIONS, LUDO_GUESS_SECONDS)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>

#include "server/Database.hpp"
#include "server/GameServer.hpp"
#include "server/PasswordHasher.hpp"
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

// A connection that hands every decoded message's command to `onMessage`.
struct MessageClient : std::enable_shared_from_this<MessageClient> {
    MessageClient(asio::io_context& io, const ludo::server::WireCodec& codec) : socket(io), codec(codec) {}
    void start(std::uint16_t port, const std::string& from = {}) {
        if (!from.empty()) {
            socket.open(tcp::v4());
            socket.bind({asio::ip::make_address(from), 0});
        }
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
                if (const auto plain = self->codec.decode(self->body); plain && self->onMessage) {
                    const auto at = plain->find("\"_URI\":\"");
                    if (at != std::string::npos) {
                        const auto from = at + 8;
                        self->onMessage(plain->substr(from, plain->find('"', from) - from));
                    }
                }
                self->readHead();
            });
        });
    }
    void send(const std::string& frame) {
        auto buf = std::make_shared<std::string>(frame);
        asio::async_write(socket, asio::buffer(*buf), [buf](auto, std::size_t) {});
    }
    tcp::socket socket;
    const ludo::server::WireCodec& codec;
    unsigned char head[4]{};
    std::string body;
    std::function<void(const std::string&)> onMessage;
    bool closed = false;
};

// A keep-alive client: a message client that counts its pings and the pongs they bring back.
struct PingClient {
    PingClient(asio::io_context& io, const ludo::server::WireCodec& codec)
        : connection(std::make_shared<MessageClient>(io, codec)) {
        connection->onMessage = [this](const std::string& command) {
            if (command == "_ping_pong") ++pongs;
        };
    }
    void start(std::uint16_t port) { connection->start(port); }
    void ping(const std::string& frame) {
        ++pings;
        connection->send(frame);
    }
    std::shared_ptr<MessageClient> connection;
    int pings = 0, pongs = 0;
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
                closed += c->connection->closed ? 1 : 0;
                boost::system::error_code ec;
                c->connection->socket.close(ec);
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

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Each guesser stays under the per-connection rate (20 a second by default).
constexpr auto kGuessGap = std::chrono::milliseconds(100);
constexpr auto kPingGap = std::chrono::milliseconds(100);

void BM_PingWhilePasswordsAreTried(benchmark::State& state) {
    const int guessers = envInt("LUDO_GUESS_CONNECTIONS", 100);
    const int seconds = envInt("LUDO_GUESS_SECONDS", 10);
    using Clock = std::chrono::steady_clock;
    const bool spread = state.range(0) == 1;
    const int accounts = spread ? guessers : 10;
    for (auto _ : state) {
        ludo::server::ServerConfig config;
        config.gamePort = 0;
        config.databasePath = ":memory:";
        ludo::server::Database db(config.databasePath);
        for (int i = 0; i < accounts; ++i) {
            ludo::server::Account a;
            a.userName = a.email = "victim" + std::to_string(i) + "@example.com";
            a.fullName = "Victim";
            a.passwordHash = ludo::server::PasswordHasher::hash("the-right-one"); // the server's cost
            db.createAccount(a);
        }
        asio::io_context serverIo;
        ludo::server::GameServer server(serverIo, config, db);
        server.start();
        auto work = asio::make_work_guard(serverIo);
        std::thread serverThread([&] { serverIo.run(); });

        asio::io_context clientIo;
        auto clientWork = asio::make_work_guard(clientIo);
        const ludo::server::WireCodec codec(config.gameKey);
        auto frameOf = [&](std::string_view command, const boost::json::object& param) {
            const std::string payload = codec.encode(ludo::server::WireCodec::messageText(command, param));
            return ludo::server::WireCodec::lengthPrefix(static_cast<std::uint32_t>(payload.size())) +
                   payload;
        };
        const std::string ping = frameOf("_ping_pong", {});
        long attempts = 0, answered = 0;
        std::vector<std::shared_ptr<MessageClient>> attackers;
        std::vector<std::shared_ptr<asio::steady_timer>> gaps;
        for (int i = 0; i < guessers; ++i) {
            auto c = std::make_shared<MessageClient>(clientIo, codec);
            auto gap = std::make_shared<asio::steady_timer>(clientIo);
            const std::string guess =
                frameOf("_login", {{"LOBBY_NAME", "LUDO_LOBBY"},
                                   {"USERNAME", "victim" + std::to_string(i % accounts) + "@example.com"},
                                   {"PASSWORD", "guess-" + std::to_string(i)}});
            auto next = [c, gap, guess, &attempts] {
                gap->expires_after(kGuessGap);
                gap->async_wait([c, guess, &attempts](auto ec) {
                    if (ec || c->closed) return;
                    ++attempts;
                    c->send(guess);
                });
            };
            c->onMessage = [next, &answered](const std::string& command) {
                if (command == "_connection") return next();
                if (command == "_login_error" || command == "_login") {
                    ++answered;
                    next();
                }
            };
            c->start(server.port(), spread ? "127.0.1." + std::to_string(1 + i % 250) : std::string());
            attackers.push_back(c);
            gaps.push_back(gap);
        }
        auto player = std::make_shared<MessageClient>(clientIo, codec);
        std::vector<double> latencies;
        Clock::time_point sent{};
        player->onMessage = [&](const std::string& command) {
            if (command != "_ping_pong" || sent == Clock::time_point{}) return;
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            sent = {};
        };
        player->start(server.port());
        asio::steady_timer pinger(clientIo);
        long unanswered = 0;
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        std::function<void()> tick = [&] {
            if (Clock::now() >= end) return;
            if (sent != Clock::time_point{})
                ++unanswered; // still waiting: count it, do not stack pings
            else {
                sent = Clock::now();
                player->send(ping);
            }
            pinger.expires_after(kPingGap);
            pinger.async_wait([&](auto ec) {
                if (!ec) tick();
            });
        };
        tick();
        std::thread clientThread([&] { clientIo.run(); });
        std::this_thread::sleep_until(end + std::chrono::seconds(2));
        asio::post(clientIo, [&] {
            for (auto& g : gaps)
                g->cancel();
            pinger.cancel();
            boost::system::error_code ec;
            for (auto& c : attackers)
                c->socket.close(ec);
            player->socket.close(ec);
            clientWork.reset();
        });
        clientThread.join();
        asio::post(serverIo, [&] {
            server.stop();
            work.reset();
        });
        serverThread.join();
        state.counters["guessers"] = guessers;
        state.counters["guesses_sent"] = static_cast<double>(attempts);
        state.counters["guesses_answered"] = static_cast<double>(answered);
        state.counters["pings_answered"] = static_cast<double>(latencies.size());
        state.counters["pings_still_waiting_at_next_tick"] = static_cast<double>(unanswered);
        state.counters["ping_p50_ms"] = percentile(latencies, 0.50);
        state.counters["ping_p99_ms"] = percentile(latencies, 0.99);
        state.counters["ping_max_ms"] =
            latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    }
}
BENCHMARK(BM_PingWhilePasswordsAreTried)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
