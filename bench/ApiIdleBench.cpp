// The HTTPS API under idle connections: how long one signed request (the hashed GET of the domain
// settings, on a fresh TLS connection as a client's first request is) takes while N TCP connections to
// the same port are open and never send a byte. Each iteration first times the same request with no
// idle connection, so `added_ms` is what the idle connections cost that request.
//
//   bench_ApiIdleBench [--benchmark_filter=...]   (LUDO_API_BENCH_ITERATIONS, default 20)
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <spdlog/spdlog.h>

#include "server/ApiServer.hpp"
#include "server/Database.hpp"
#include "server/RequestHash.hpp"
#include "server/ServerConfig.hpp"
#include "server/TlsIdentity.hpp"

namespace {

using Clock = std::chrono::steady_clock;

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

struct Api {
    Api() : db(":memory:"), tls(ludo::server::TlsIdentity::loadOrCreate(LUDO_SERVER_DEV_DIR)) {
        config.apiPort = 0;
        config.databasePath = ":memory:";
        server = std::make_unique<ludo::server::ApiServer>(config, db, tls, nullptr, nullptr);
        server->start();
    }
    ludo::server::ServerConfig config;
    ludo::server::Database db;
    ludo::server::TlsIdentity tls;
    std::unique_ptr<ludo::server::ApiServer> server;
};

Api& api() {
    static Api instance;
    return instance;
}

int idleConnection(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        throw std::runtime_error("idle connection refused");
    return fd;
}

// Seconds the signed request took; throws when it failed.
double signedRequest(Api& a) {
    const auto start = Clock::now();
    httplib::SSLClient client("127.0.0.1", a.server->port());
    client.enable_server_certificate_verification(false); // the development pair, on loopback
    client.set_connection_timeout(600);
    client.set_read_timeout(600);
    const std::string hash = ludo::server::RequestHash::of(a.config.requestHashKey, {});
    auto res = client.Get("/api/v1/appsetting", {{"Token-Hash", hash}, {"Authorization", hash}});
    if (!res || res->status != 200) throw std::runtime_error("signed request failed");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_SignedRequestWhileIdle(benchmark::State& state) {
    spdlog::set_level(spdlog::level::warn);
    Api& a = api();
    const int idle = static_cast<int>(state.range(0));
    double baseline = 0, loaded = 0;
    for (auto _ : state) {
        try {
            baseline += signedRequest(a);
            std::vector<int> fds;
            for (int i = 0; i < idle; ++i)
                fds.push_back(idleConnection(a.server->port()));
            // Let the server accept them all, so they are ahead of the request.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const double t = signedRequest(a);
            loaded += t;
            state.SetIterationTime(t);
            for (int fd : fds)
                ::close(fd);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        // Let the server see the closed connections before the next baseline.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        state.counters["idle"] = idle;
        state.counters["baseline_ms"] = baseline / n * 1000;
        state.counters["loaded_ms"] = loaded / n * 1000;
        state.counters["added_ms"] = (loaded - baseline) / n * 1000;
    }
}
BENCHMARK(BM_SignedRequestWhileIdle)
    ->Arg(14)
    ->Arg(200)
    ->Iterations(envInt("LUDO_API_BENCH_ITERATIONS", 20))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
