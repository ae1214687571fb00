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
// BM_ConnectionsInMatches: the server in a process of its own (forked, so that its descriptors and
// memory are its own) with 10,000 signed-in connections; half of them each play a four-player match
// against three bots (rolling and choosing their pieces when it is their turn), the other half stay in
// the lobby. Every connection pings every 7 s. Reports the ping latency (p50, p99, max, in ms) over
// the measured window, the matches being played, the server's resident memory per connection and
// the share of a core it used.
//
//   bench_ServerLoadBench [--benchmark_filter=...]
//     (LUDO_LOAD_CONNECTIONS, LUDO_LOAD_SECONDS; LUDO_GUESS_CONNECTIONS, LUDO_GUESS_SECONDS;
//      LUDO_MATCH_CONNECTIONS, LUDO_MATCH_PLAYERS, LUDO_MATCH_SECONDS)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/json.hpp>

#include <csignal>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include "net/Base64.hpp"
#include "net/CryptoUtils.hpp"
#include "net/GZipUtils.hpp"
#include "server/Database.hpp"
#include "server/GameServer.hpp"
#include "server/PasswordHasher.hpp"
#include "server/ServerConfig.hpp"
#include "server/WireCodec.hpp"

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Resident memory of the calling process, from the VmRSS line of /proc/self/status. The label is
// six characters long, so the number is parsed from there and stops at the unit: "VmRSS:   20480
// kB" gives 20480. A missing file or line gives 0.
long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// An unset or empty variable gives the fallback. Text that does not start with a number gives 0,
// which is what atoi returns, and not the fallback.
int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// A connection that hands every decoded message's command to `onMessage`.
struct MessageClient : std::enable_shared_from_this<MessageClient> {
    // The codec is kept by reference, so it has to outlive the client and the reads the client
    // still has pending.
    MessageClient(asio::io_context& io, const ludo::server::WireCodec& codec) : socket(io), codec(codec) {}
    // Connects and starts the read loop. With `from` set, the socket is first bound to that local
    // address with port 0, so the system picks the port and the server sees the connection come
    // from that address. The callbacks should be in place before this call, since messages may
    // arrive as soon as the loop runs.
    void start(std::uint16_t port, const std::string& from = {}) {
        if (!from.empty()) {
            socket.open(tcp::v4());
            socket.bind({asio::ip::make_address(from), 0});
        }
        // A blocking connect that throws on failure, so the read loop starts on an open
        // connection.
        socket.connect({asio::ip::make_address("127.0.0.1"), port});
        readHead();
    }
    // One turn of the read loop: the four-byte head, then the body, then itself again, so one read
    // is pending at a time and `head` and `body` can be reused. The handlers hold a shared_ptr to
    // the client, which keeps it alive until a read fails; closing the socket is what ends the
    // loop. The client must therefore be owned by a shared_ptr.
    void readHead() {
        asio::async_read(socket, asio::buffer(head), [self = shared_from_this()](auto ec, std::size_t) {
            if (ec) return void(self->closed = true);
            // The length is big-endian: the bytes 0, 0, 1, 44 give 1 * 256 + 44 = 300.
            const std::uint32_t n = (std::uint32_t(self->head[0]) << 24) |
                                    (std::uint32_t(self->head[1]) << 16) |
                                    (std::uint32_t(self->head[2]) << 8) | self->head[3];
            self->body.resize(n);
            asio::async_read(self->socket, asio::buffer(self->body), [self](auto ec2, std::size_t) {
                if (ec2) return void(self->closed = true);
                // A frame that does not decode is dropped and reading goes on. `onMessage` gates
                // both callbacks: a client that sets `onPlain` alone is told nothing.
                if (const auto plain = self->codec.decode(self->body); plain && self->onMessage) {
                    // A text search instead of a JSON parse. The pattern, quotes and colon
                    // included, is eight characters long, so the command starts at `at + 8` and
                    // runs to the next quote: {"_URI":"_login" gives _login. It relies on the
                    // serializer writing no space around the colon.
                    const auto at = plain->find("\"_URI\":\"");
                    if (at != std::string::npos) {
                        const auto from = at + 8;
                        const std::string command = plain->substr(from, plain->find('"', from) - from);
                        // The whole text goes out before the bare command, so what `onPlain`
                        // stores is already there when `onMessage` runs for the same message.
                        if (self->onPlain) self->onPlain(command, *plain);
                        self->onMessage(command);
                    }
                }
                self->readHead();
            });
        });
    }
    // The frame is copied into a shared buffer that the completion handler holds, because
    // async_write needs the bytes to stay in place until it is done. The write's result is
    // ignored; a broken connection shows up in the read loop, as `closed`.
    void send(const std::string& frame) {
        auto buf = std::make_shared<std::string>(frame);
        asio::async_write(socket, asio::buffer(*buf), [buf](auto, std::size_t) {});
    }
    tcp::socket socket;
    const ludo::server::WireCodec& codec;
    unsigned char head[4]{};
    std::string body;
    std::function<void(const std::string&)> onMessage;
    std::function<void(const std::string&, const std::string&)> onPlain; ///< command and whole text
    // Set when a read fails, which includes the failure caused by closing the socket on this side.
    // Totals of dropped connections must therefore be taken before the sockets are closed.
    bool closed = false;
};

// A keep-alive client: a message client that counts its pings and the pongs they bring back.
struct PingClient {
    // The callback holds a plain `this`, so the PingClient must stay at its address for as long as
    // its connection can receive messages. BM_KeepAlive keeps the clients in shared_ptrs until the
    // client thread has been joined.
    PingClient(asio::io_context& io, const ludo::server::WireCodec& codec)
        : connection(std::make_shared<MessageClient>(io, codec)) {
        connection->onMessage = [this](const std::string& command) {
            if (command == "_ping_pong") ++pongs;
        };
    }
    void start(std::uint16_t port) { connection->start(port); }
    // Must run on the thread of the client's io_context: `pings` and `pongs` are plain ints, and
    // the pongs are counted there.
    void ping(const std::string& frame) {
        ++pings;
        connection->send(frame);
    }
    std::shared_ptr<MessageClient> connection;
    int pings = 0, pongs = 0;
};

// The server has one thread, the clients share another, and the calling thread merely decides when
// each ping is due. Shutdown goes from the clients to the server, so that the server's own closing
// of connections is not counted as drops.
void BM_KeepAlive(benchmark::State& state) {
    const int connections = envInt("LUDO_LOAD_CONNECTIONS", 200);
    const int seconds = envInt("LUDO_LOAD_SECONDS", 60);
    constexpr int kPingEverySeconds = 7;
    for (auto _ : state) {
        ludo::server::ServerConfig config;
        // Port 0 leaves the choice of a free port to the system; the clients ask server.port() for
        // it after start().
        config.gamePort = 0;
        config.databasePath = ":memory:";
        ludo::server::Database db(config.databasePath);
        asio::io_context serverIo;
        ludo::server::GameServer server(serverIo, config, db);
        server.start();
        // The guard keeps run() from returning while the server has nothing pending. It is
        // released together with server.stop() at the end.
        auto work = asio::make_work_guard(serverIo);
        std::thread serverThread([&] { serverIo.run(); });
        // Taken with the server running and no client yet. Server and clients share this process,
        // so the growth reported later covers both ends of each connection.
        const long before = residentKiB();

        asio::io_context clientIo;
        auto clientWork = asio::make_work_guard(clientIo);
        std::thread clientThread([&] { clientIo.run(); });
        const ludo::server::WireCodec codec(config.gameKey);
        // The frame is encoded once and sent by all clients, so encoding pings costs the load
        // nothing. The prefix holds the size of the encoded payload, not of the plain text. The
        // posted pings refer to this string, so it has to live until the client thread is joined.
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
        // With 200 connections, client 1 is due 35 ms after the start and client 100 after 3.5 s,
        // so the pings arrive evenly and not in one burst every seven seconds. The cast to long
        // keeps the product out of int range.
        for (std::size_t i = 0; i < clients.size(); ++i)
            next[i] = start + std::chrono::milliseconds(kPingEverySeconds * 1000 * static_cast<long>(i) /
                                                        connections);
        while (std::chrono::steady_clock::now() < end) {
            const auto now = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < clients.size(); ++i)
                if (now >= next[i]) {
                    // The ping is posted because the socket and the counters belong to the client
                    // thread.
                    asio::post(clientIo, [c = clients[i], &ping] { c->ping(ping); });
                    // Counted from the time the ping was due and not from now, so that the
                    // lateness of one round, up to the 5 ms sleep and the loop itself, does not
                    // add up over the run.
                    next[i] += std::chrono::seconds(kPingEverySeconds);
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::seconds(1)); // the last answers
        const long during = residentKiB();
        long pings = 0, pongs = 0, closed = 0;
        // The counters are summed on the thread that changes them, and the join below makes the
        // sums visible here. Each client's `closed` is read before its socket is closed, so this
        // shutdown does not count as a drop.
        asio::post(clientIo, [&] {
            for (auto& c : clients) {
                pings += c->pings;
                pongs += c->pongs;
                closed += c->connection->closed ? 1 : 0;
                boost::system::error_code ec;
                c->connection->socket.close(ec);
            }
        });
        // Without the guard, run() returns once the posted totals and the reads cancelled by the
        // closing have been handled. Until the join returns, the sums may not be read.
        clientWork.reset();
        clientThread.join();
        // The server is stopped on its own thread, so stop() does not run alongside the server's
        // handlers.
        asio::post(serverIo, [&] {
            server.stop();
            work.reset();
        });
        serverThread.join();
        state.counters["connections"] = connections;
        state.counters["pings"] = static_cast<double>(pings);
        // Pings that had no answer after the extra second. Those sent on a connection that was
        // then dropped count here too.
        state.counters["lost"] = static_cast<double>(pings - pongs);
        state.counters["dropped_connections"] = static_cast<double>(closed);
        state.counters["rss_KiB"] = static_cast<double>(during);
        state.counters["rss_growth_KiB"] = static_cast<double>(during - before);
    }
}
// One iteration is the whole timed run, so the count is fixed at 1; otherwise the library would
// choose it. Real time is reported because the calling thread spends nearly the whole run asleep
// and its CPU time would say nothing.
BENCHMARK(BM_KeepAlive)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Takes the values by copy, so sorting leaves the caller's order alone. The index is p times the
// count, rounded down: 200 values at 0.99 give index 198 of the sorted values. The min keeps p = 1
// on the last value, and no values give 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Each guesser stays under the per-connection rate (20 a second by default).
constexpr auto kGuessGap = std::chrono::milliseconds(100);
// How often the player tries to ping. A ping goes out when the last one has been answered, so
// there are at most ten latency samples a second, and fewer when the server is slow.
constexpr auto kPingGap = std::chrono::milliseconds(100);

// The guessers and the player share one client thread, and the server has another. Each guesser is
// a loop driven by the server's answers, the player a loop driven by a timer. Connections and
// first steps are set up before the client thread starts, so the counters and the latencies need
// no lock.
void BM_PingWhilePasswordsAreTried(benchmark::State& state) {
    const int guessers = envInt("LUDO_GUESS_CONNECTIONS", 100);
    const int seconds = envInt("LUDO_GUESS_SECONDS", 10);
    using Clock = std::chrono::steady_clock;
    const bool spread = state.range(0) == 1;
    // With 100 guessers, /0 puts ten of them on each of the ten accounts, while /1 creates 100
    // accounts, one for each.
    const int accounts = spread ? guessers : 10;
    for (auto _ : state) {
        ludo::server::ServerConfig config;
        config.gamePort = 0;
        config.databasePath = ":memory:";
        ludo::server::Database db(config.databasePath);
        // The accounts are written before the server starts and before `end` is set, so hashing
        // their passwords takes nothing from the measured window, though it does count in the
        // iteration's real time.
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
        // Changed by handlers on the client thread and read after its join, so plain longs are
        // enough.
        long attempts = 0, answered = 0;
        std::vector<std::shared_ptr<MessageClient>> attackers;
        std::vector<std::shared_ptr<asio::steady_timer>> gaps;
        for (int i = 0; i < guessers; ++i) {
            auto c = std::make_shared<MessageClient>(clientIo, codec);
            auto gap = std::make_shared<asio::steady_timer>(clientIo);
            // Encoded once per guesser and sent again unchanged each time. Guesser 23 tries
            // victim3 when there are ten accounts, and victim23 when each has its own.
            const std::string guess =
                frameOf("_login", {{"LOBBY_NAME", "LUDO_LOBBY"},
                                   {"USERNAME", "victim" + std::to_string(i % accounts) + "@example.com"},
                                   {"PASSWORD", "guess-" + std::to_string(i)}});
            // Arms the timer for one guess. The gap starts at the server's answer, so a guesser
            // sends at most ten a second and fewer when answers are slow. A cancelled timer or a
            // closed connection ends the chain, since nothing else arms it again.
            auto next = [c, gap, guess, &attempts] {
                gap->expires_after(kGuessGap);
                gap->async_wait([c, guess, &attempts](auto ec) {
                    if (ec || c->closed) return;
                    ++attempts;
                    c->send(guess);
                });
            };
            // The server's greeting starts the first guess and each login answer the next, so a
            // guesser has at most one guess out. One that never gets its answer stops guessing.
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
        // When the ping now out was sent; the zero time point means that none is out. The answer
        // handler and `tick` both rely on this.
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
        // A std::function, because the timer's handler has to call it again. It and the handler
        // refer to local variables, which must stay alive until the client thread is joined. Once
        // `end` has passed it returns without arming the timer, and the chain stops.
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
        // The first ping is sent from this thread, which is allowed because the client thread does
        // not run yet.
        tick();
        std::thread clientThread([&] { clientIo.run(); });
        // Two more seconds let slow answers in. The player sends no new pings in that time, but
        // the guessers go on until their timers are cancelled, so their totals cover these seconds
        // as well.
        std::this_thread::sleep_until(end + std::chrono::seconds(2));
        // Cancelled timers complete with an error and the closed sockets fail their reads, so each
        // chain ends; with the guard gone as well, run() can return. Leaving out one of these
        // could keep the join below waiting.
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
        // Counts ticks and not pings: an answer that takes 350 ms is found missing at 100, 200 and
        // 300 ms and adds three.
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

// ---- one message's transforms ----

// A pin-turn message as the server sends it many times a second: /0 compressed with the client's
// settings (zlib's defaults, the server's before), /1 by the server's codec. Bytes per message too.
void BM_EncodeTurnMessage(benchmark::State& state) {
    // Both encoders are built before the loop, so their set-up is not part of the time per
    // message.
    const ludo::server::WireCodec codec(ludo::server::ServerConfig{}.gameKey);
    const ludo::net::CryptoUtils crypto(ludo::server::ServerConfig{}.gameKey);
    boost::json::object player{{"userName", "player-123"},
                               {"name", "Load 12"},
                               {"chips", 0},
                               {"image", "3"},
                               {"level", 1},
                               {"noOfSkipTurn", 0},
                               {"pos", 0},
                               {"winPos", 0},
                               {"winAmount", 0},
                               {"status", 1},
                               {"bot", false}};
    boost::json::array pins;
    // Gives the positions -1, 10, 21 and 32 for the ids 1 to 4, with the first and third piece
    // movable.
    for (int k = 0; k < 4; ++k)
        pins.push_back(
            boost::json::object{{"id", k + 1}, {"currentPosition", k * 11 - 1}, {"moveble", k % 2 == 0}});
    player["pins"] = std::move(pins);
    const std::string plain =
        ludo::server::WireCodec::messageText("PIN_TURN_EVENT", {{"status", true},
                                                                {"PLAYER", player},
                                                                {"MAX_TIME", 15},
                                                                {"CURRENT_TIME", 0},
                                                                {"message", ""},
                                                                {"DICE", "4"},
                                                                {"ROOM_NAME", "ludo-123-ab12cd34"}});
    std::size_t bytes = 0;
    for (auto _ : state) {
        // /0 spells out the steps, which are compression, then Base64, then encryption; /1 leaves
        // the whole transform to the codec. Both start from the same text, built once outside the
        // loop.
        const std::string wire =
            state.range(0) == 0
                ? crypto.Encrypt(ludo::net::Base64::encode(ludo::net::GZipUtils::zipBytes(plain)))
                : codec.encode(plain);
        bytes = wire.size();
        benchmark::DoNotOptimize(wire.data());
    }
    state.counters["wire_bytes"] = static_cast<double>(bytes);
    state.counters["plain_bytes"] = static_cast<double>(plain.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeTurnMessage)->Arg(0)->Arg(1);

// ---- connections in matches ----

long residentKiBOf(pid_t pid) {
    // The same reading as residentKiB, for another process: with the server in a child, the
    // clients' memory stays out of the figure. It gives 0 when the process is gone.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// User and system CPU time of a process, in seconds.
double cpuSecondsOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The second field is the program's name in parentheses, which may itself contain spaces or a
    // closing parenthesis. Counting from the last one is reliable; two characters further on the
    // third field begins.
    const auto close = all.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    double ticks = 0;
    // `i` is the field number in the proc format, which starts at 1. Fields 14 and 15 are the user
    // and system time in clock ticks: with 100 ticks a second, 200 and 50 ticks make 2.5 seconds.
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15) ticks += std::atof(field.c_str());
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The three tables for four: consecutive players sit down at different ones, so that two joins that
// reach the server in one turn of its loop still open two matches.
constexpr int kFourPlayerTables[] = {4, 5, 6};

// One signed-in client: logs in by token, optionally sits down at a table for four and plays its
// turns, and pings every 7 s, timing each answer.
struct LoadClient : std::enable_shared_from_this<LoadClient> {
    using Clock = std::chrono::steady_clock;
    // `joinAt` and `firstPing` are offsets from the origin that start() receives, not points in
    // time. The codec is kept by reference and must outlive the client.
    LoadClient(asio::io_context& io, const ludo::server::WireCodec& codec, std::string token,
               std::string user, bool player, Clock::duration joinAt, Clock::duration firstPing)
        : connection(std::make_shared<MessageClient>(io, codec)), timer(io), pinger(io), codec(codec),
          token(std::move(token)), user(std::move(user)), player(player), joinAt(joinAt),
          firstPing(firstPing) {}

    // Both callbacks are set before connecting, as the connection starts reading at once. They
    // hold the client, which holds the connection, which holds them; this ring has to be broken by
    // clearing the callbacks, or the client is never freed.
    void start(std::uint16_t port, Clock::time_point t0) {
        origin = t0;
        connection->onMessage = [self = shared_from_this()](const std::string& command) {
            self->onCommand(command);
        };
        connection->onPlain = [self = shared_from_this()](const std::string& command,
                                                          const std::string& plain) {
            self->onPlain(command, plain);
        };
        connection->start(port);
    }
    void send(std::string_view command, const boost::json::object& param) {
        const std::string payload = codec.encode(ludo::server::WireCodec::messageText(command, param));
        connection->send(ludo::server::WireCodec::lengthPrefix(static_cast<std::uint32_t>(payload.size())) +
                         payload);
    }
    // Drives the client from one message to the next: the greeting brings the login, and the login
    // brings the ping schedule and, for a player, the first join. A client whose login is refused
    // does nothing more and is missing from `signed_in`.
    void onCommand(const std::string& command) {
        if (command == "_connection") {
            send("_login", {{"LOBBY_NAME", "LUDO_LOBBY"}, {"USERNAME", token}, {"PASSWORD", ""}});
        } else if (command == "_login") {
            signedIn = true;
            schedulePing(origin + firstPing);
            if (player) join(origin + joinAt);
        } else if (command == "_ping_pong" && sent != Clock::time_point{}) {
            // The arrival time is stored with the latency, so that answers from before the
            // measured window can be left out later.
            const auto at = Clock::now();
            latencies.emplace_back(std::chrono::duration<double, std::milli>(at - sent).count(), at);
            sent = {};
        } else if (command == "INIT_GAME_STATE") {
            playing = true;
        }
    }
    // The part of the client that plays. It keeps the room's name, answers its own turns and sits
    // down again after a match.
    void onPlain(const std::string& command, const std::string& plain) {
        // The commands that matter here are picked out before parsing, so the many other messages
        // cost the load's threads no JSON parse.
        if (command != "DICE_TURN_EVENT" && command != "PIN_TURN_EVENT" && command != "JoinRoomRequest" &&
            command != "GAME_EXIT")
            return;
        boost::system::error_code ec;
        const boost::json::value v = boost::json::parse(plain, ec);
        if (ec || !v.is_object()) return;
        const boost::json::value* param = v.get_object().if_contains("param");
        if (!param || !param->is_object()) return;
        const boost::json::object& p = param->get_object();
        if (command == "JoinRoomRequest") {
            // The dice and piece requests below must name the room, and this answer to the join is
            // where the client learns it.
            if (const auto* name = p.if_contains("ROOM_NAME"); name && name->is_string())
                room = std::string(name->get_string());
            return;
        }
        // The client joins the same table again a second later, so the number of matches stays up
        // during a long run.
        if (command == "GAME_EXIT") {
            playing = false;
            ++matchesEnded;
            return join(Clock::now() + std::chrono::seconds(1));
        }
        // A turn event names the player whose turn it is. One that names someone else, such as a
        // bot at the same table, is left unanswered.
        const auto* who = p.if_contains("PLAYER");
        if (!who || !who->is_object()) return;
        const auto* name = who->get_object().if_contains("userName");
        if (!name || !name->is_string() || name->get_string() != user) return;
        if (command == "DICE_TURN_EVENT") {
            ++turns;
            return send("DiceClickRequest", {{"ROOM_NAME", room}});
        }
        // Several movable pieces: the player picks the first; with one the server moves it.
        std::vector<std::int64_t> movable;
        if (const auto* pins = who->get_object().if_contains("pins"); pins && pins->is_array())
            for (const auto& pin : pins->get_array())
                if (pin.is_object() && pin.get_object().if_contains("moveble") &&
                    pin.get_object().at("moveble").is_bool() && pin.get_object().at("moveble").get_bool())
                    movable.push_back(pin.get_object().at("id").to_number<std::int64_t>());
        if (movable.size() > 1) send("PinClickRequest", {{"ROOM_NAME", room}, {"PIN_ID", movable.front()}});
    }
    // Setting the expiry cancels a wait still pending on this timer, so a client has at most one
    // join waiting. A time already past fires at once.
    void join(Clock::time_point at) {
        timer.expires_at(at);
        timer.async_wait([self = shared_from_this()](auto ec) {
            if (!ec && !self->connection->closed) self->send("JoinRoomRequest", {{"GAME_ID", self->table}});
        });
    }
    // The next ping is set seven seconds after the time this one was due, not after the moment it
    // ran, so the clients keep the spacing they were given even when their thread runs late.
    void schedulePing(Clock::time_point at) {
        pinger.expires_at(at);
        pinger.async_wait([self = shared_from_this(), at](auto ec) {
            if (ec || self->connection->closed) return;
            if (self->sent != Clock::time_point{}) {
                ++self->unanswered; // the last one is still out: count it, do not stack pings
            } else {
                self->sent = Clock::now();
                self->send("_ping_pong", {});
            }
            self->schedulePing(at + std::chrono::seconds(7));
        });
    }

    // Once start() has been posted, the state below is changed by handlers of the client's
    // io_context, which one thread runs. Other threads reach it by posting there.
    std::shared_ptr<MessageClient> connection;
    asio::steady_timer timer, pinger;
    const ludo::server::WireCodec& codec;
    std::string token, user, room;
    bool player;
    int table = kFourPlayerTables[0];
    Clock::duration joinAt, firstPing;
    Clock::time_point origin{}, sent{};
    bool signedIn = false, playing = false;
    long unanswered = 0, turns = 0, matchesEnded = 0;
    std::vector<std::pair<double, Clock::time_point>> latencies;
};

// The parent fills the database, forks the server, drives the clients on four threads and measures
// the child from outside through /proc. The order matters: accounts before the fork, the fork
// before the threads, the totals before the sockets close, and the client threads joined before
// the server is told to stop.
void BM_ConnectionsInMatches(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int connections = envInt("LUDO_MATCH_CONNECTIONS", 10000);
    const int players = std::min(connections, envInt("LUDO_MATCH_PLAYERS", connections / 2));
    const int seconds = envInt("LUDO_MATCH_SECONDS", 60);
    constexpr int kClientThreads = 4;
    for (auto _ : state) {
        ludo::server::ServerConfig config;
        config.gamePort = 0;
        config.databasePath = ":memory:";
        config.maxConnections = connections + 64;
        // A table is filled with bots as soon as its first player sits down (joins come 1 ms apart,
        // so each match has one of the load's players and three bots).
        config.botWaitSeconds = 0;
        config.bots = true;
        // Filled before the fork, because an in-memory database cannot be shared afterwards: the
        // child gets a copy with the accounts and tokens already in it.
        ludo::server::Database db(config.databasePath);
        std::vector<std::string> tokens, users;
        for (int i = 0; i < connections; ++i) {
            ludo::server::Account a;
            a.userName = a.email = "load" + std::to_string(i) + "@example.com";
            a.fullName = "Load " + std::to_string(i);
            a.totalAmount = 100000; // the entry fees of many matches
            const auto made = db.createAccount(a);
            users.push_back(a.userName);
            // A failed account still adds an empty token, so that tokens[i] and users[i] keep
            // belonging to the same client.
            tokens.push_back(made ? db.issueToken(made->id) : std::string());
        }
        int portPipe[2];
        if (pipe(portPipe) != 0) return state.SkipWithError("no pipe");
        // fork() copies the calling thread alone, so this benchmark starts its client threads and
        // contexts after it.
        const pid_t child = fork();
        if (child < 0) return state.SkipWithError("no fork");
        if (child == 0) {
            // The server's process: nothing of the benchmark runs here.
            close(portPipe[0]);
            spdlog::set_level(spdlog::level::warn);
            ludo::server::GameServer::raiseDescriptorLimit();
            asio::io_context io;
            ludo::server::GameServer server(io, config, db);
            server.start();
            const std::uint16_t port = server.port();
            // Written after start(), so the parent learns the port once the server is up. If the
            // child ends before this, its end of the pipe closes and the parent's read comes back
            // short.
            if (write(portPipe[1], &port, sizeof port) != sizeof port) _exit(1);
            close(portPipe[1]);
            // The signal is handled as an ordinary event of the loop, so stop() runs on the
            // server's thread. io.stop() then makes run() return even with work pending.
            asio::signal_set stop(io, SIGTERM);
            stop.async_wait([&](auto, int) {
                server.stop();
                io.stop();
            });
            io.run();
            // Ends the child without static destructors, exit handlers or flushing output buffers
            // copied from the parent, and keeps it from going on into the rest of the benchmark.
            _exit(0);
        }
        // The parent has to close its own writing end first; otherwise the read below would wait
        // forever if the child died without writing.
        close(portPipe[1]);
        std::uint16_t port = 0;
        const bool gotPort = read(portPipe[0], &port, sizeof port) == sizeof port;
        close(portPipe[0]);
        if (!gotPort) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return state.SkipWithError("the server did not start");
        }
        ludo::server::GameServer::raiseDescriptorLimit(); // this side holds as many sockets
        // The server's memory while it listens with no connection, the base for the figure per
        // connection.
        const long before = residentKiBOf(child);

        // Each client thread has a context and a codec of its own, so a client's state needs no
        // lock. They are declared before the clients, so the sockets and timers are destroyed
        // before the contexts they belong to.
        std::vector<std::unique_ptr<asio::io_context>> ios;
        std::vector<std::unique_ptr<ludo::server::WireCodec>> codecs;
        for (int t = 0; t < kClientThreads; ++t) {
            ios.push_back(std::make_unique<asio::io_context>());
            codecs.push_back(std::make_unique<ludo::server::WireCodec>(config.gameKey));
        }
        const auto t0 = Clock::now();
        // Connections open over the first seconds; players sit down 1 ms apart once all are in.
        const auto connectSpread = std::chrono::milliseconds(connections / 2);
        // For 10,000 connections the spread is 5 s, matching the 20 connections per 10 ms opened
        // below, so the first player sits down 7 s after t0.
        const auto joinsFrom = connectSpread + std::chrono::seconds(2);
        std::vector<std::shared_ptr<LoadClient>> clients;
        int playerIndex = 0;
        for (int i = 0; i < connections; ++i) {
            // Players are taken from the even indices, so at most half of the connections, rounded
            // up, can play, whatever number is asked for.
            const bool player = i % 2 == 0 && playerIndex < players;
            const auto joinAt = joinsFrom + std::chrono::milliseconds(player ? playerIndex++ : 0);
            // Spreads the first pings over one period: of 10,000 clients, number 5,000 starts 3.5
            // s after `joinsFrom`. The long constant keeps the product out of int range.
            const auto firstPing = joinsFrom + std::chrono::milliseconds(7000L * i / connections);
            // The same rule places the client's start below and the loops that total and close the
            // clients. They must agree, or a client would be touched from a thread that is not its
            // own.
            const int t = i % kClientThreads;
            clients.push_back(std::make_shared<LoadClient>(*ios[t], *codecs[t], tokens[i], users[i], player,
                                                           joinAt, firstPing));
            // Players have even indices, so 0, 2, 4 and 6 get the tables 4, 5, 6 and 4. This is
            // set before the client's start is posted.
            clients.back()->table = kFourPlayerTables[i / 2 % 3];
        }
        std::vector<std::thread> threads;
        std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
        // The guards come before the threads, as run() would otherwise return at once for lack of
        // work.
        for (auto& io : ios)
            work.push_back(asio::make_work_guard(*io));
        for (int t = 0; t < kClientThreads; ++t)
            threads.emplace_back([&, t] { ios[t]->run(); });
        for (int i = 0; i < connections; ++i) {
            asio::post(*ios[i % kClientThreads], [c = clients[i], port, t0] { c->start(port, t0); });
            if (i % 20 == 19) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Measured: from when every player should be seated (and its table's countdown over) on.
        const auto measureFrom =
            t0 + joinsFrom + std::chrono::milliseconds(players) + std::chrono::seconds(10);
        // With 10,000 connections and 5,000 players the window opens 5 + 2 + 5 + 10 = 22 s after
        // t0.
        std::this_thread::sleep_until(measureFrom);
        const double cpuFrom = cpuSecondsOf(child);
        std::this_thread::sleep_until(measureFrom + std::chrono::seconds(seconds));
        const double cpuTo = cpuSecondsOf(child);
        const long during = residentKiBOf(child);

        std::vector<double> latencies;
        long signedIn = 0, playing = 0, closed = 0, unanswered = 0, turns = 0, ended = 0;
        std::set<std::string> rooms;
        for (int t = 0; t < kClientThreads; ++t) {
            // Each thread's clients are totalled on that thread, and the wait lets one thread
            // finish before the next begins, so the shared sums and the set need no lock.
            std::promise<void> done;
            asio::post(*ios[t], [&, t] {
                for (int i = t; i < connections; i += kClientThreads) {
                    const LoadClient& c = *clients[static_cast<std::size_t>(i)];
                    signedIn += c.signedIn ? 1 : 0;
                    closed += c.connection->closed ? 1 : 0;
                    unanswered += c.unanswered;
                    turns += c.turns;
                    ended += c.matchesEnded;
                    if (c.playing) {
                        ++playing;
                        // A set, so that two of the load's players in one room count as one match.
                        rooms.insert(c.room);
                    }
                    // Only answers that arrived inside the window count towards the latencies. The
                    // turns, ended matches and unanswered pings are totals since the start.
                    for (const auto& [ms, at] : c.latencies)
                        if (at >= measureFrom) latencies.push_back(ms);
                }
                done.set_value();
            });
            done.get_future().wait();
        }
        // Timers and sockets are closed on their own threads. This ends the ping and read chains,
        // so that run() can return once the guards are cleared.
        for (int t = 0; t < kClientThreads; ++t)
            asio::post(*ios[t], [&, t] {
                boost::system::error_code ec;
                for (int i = t; i < connections; i += kClientThreads) {
                    clients[static_cast<std::size_t>(i)]->timer.cancel();
                    clients[static_cast<std::size_t>(i)]->pinger.cancel();
                    clients[static_cast<std::size_t>(i)]->connection->socket.close(ec);
                }
            });
        work.clear();
        for (auto& th : threads)
            th.join();
        // Done after the joins, when no handler can be using the callbacks. Clearing them breaks
        // the ring and lets the clients be freed.
        for (auto& c : clients) { // the callbacks hold their client
            c->connection->onMessage = nullptr;
            c->connection->onPlain = nullptr;
        }
        // The wait lets the server stop in its own way and collects the child, so the next run
        // does not start beside it.
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);

        state.counters["connections"] = connections;
        state.counters["signed_in"] = static_cast<double>(signedIn);
        state.counters["dropped_connections"] = static_cast<double>(closed);
        state.counters["players_in_matches"] = static_cast<double>(playing);
        state.counters["matches"] = static_cast<double>(rooms.size());
        state.counters["matches_ended"] = static_cast<double>(ended);
        state.counters["player_turns"] = static_cast<double>(turns);
        state.counters["pings_answered"] = static_cast<double>(latencies.size());
        state.counters["pings_still_out_at_next"] = static_cast<double>(unanswered);
        state.counters["ping_p50_ms"] = percentile(latencies, 0.50);
        state.counters["ping_p99_ms"] = percentile(latencies, 0.99);
        state.counters["ping_max_ms"] =
            latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
        state.counters["server_rss_MiB"] = static_cast<double>(during) / 1024.0;
        // The growth since the server was idle, shared out: 400,000 KiB more for 10,000
        // connections are 40 KiB each. Memory used by the matches is included.
        state.counters["server_KiB_per_connection"] =
            static_cast<double>(during - before) / static_cast<double>(connections);
        // CPU seconds per second of the window: 30 s of CPU time in 60 s give 0.5, half a core.
        state.counters["server_core_share"] = (cpuTo - cpuFrom) / seconds;
    }
}
BENCHMARK(BM_ConnectionsInMatches)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
