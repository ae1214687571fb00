// libFuzzer target over the operator's HTTP API: request bytes -> request line, headers, query,
// URL-encoded form or multipart body -> the API's routes, their request-hash and authorisation
// checks and their handlers. No TLS and no socket: the bytes are the stream a connection reads.
//
// The first byte picks how far in the input reaches:
//   bit 0: the harness signs the request as the client would (the request hash of its query or
//          form fields in Token-Hash and Authorization), so the hashed routes run their handlers;
//   bit 1: (without bit 0) the fixed authorisation token of the plain requests is added.
// The access token "fuzz-token" belongs to a player, so the token fields reach the account's data.
// The rest is the request. The database lives for a few hundred inputs, then starts over.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <httplib.h>
#include <spdlog/spdlog.h>

#include "server/ApiServer.hpp"
#include "server/Database.hpp"
#include "server/RequestHash.hpp"
#include "server/ServerConfig.hpp"
#include "server/TlsIdentity.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ludo::server;

// Reads the request from memory and drops the answer.
class MemoryStream : public httplib::Stream {
public:
    explicit MemoryStream(std::string_view in) : in_(in) {}
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const std::size_t n = std::min(size, in_.size());
        std::copy_n(in_.data(), n, ptr);
        in_.remove_prefix(n);
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char*, size_t size) override { return static_cast<ssize_t>(size); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 8443;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

private:
    std::string_view in_;
};

// A plain server whose one request comes from memory.
class FuzzServer : public httplib::Server {
public:
    void feed(std::string_view request) {
        MemoryStream stream(request);
        bool closed = false;
        process_request(stream, true, closed, nullptr);
    }
};

// Learns the fields of a request as the routes see them, to sign it.
class Probe : public FuzzServer {
public:
    Probe() {
        Get(".*", [this](const httplib::Request& r, httplib::Response&) { keep(r); });
        Post(".*", [this](const httplib::Request& r, httplib::Response&) { keep(r); });
    }
    std::optional<RequestHash::Fields> fields;

private:
    void keep(const httplib::Request& r) {
        if (r.method == "GET") {
            fields = RequestHash::queryFields(r.target);
            return;
        }
        fields.emplace();
        for (const auto& [k, v] : r.params)
            fields->emplace(k, v);
    }
};

fs::path folder;
ServerConfig config;
std::unique_ptr<TlsIdentity> tls;

struct Api {
    Database db;
    ApiServer api;
    FuzzServer server;
    int requests = 0;

    Api()
        : db((folder / "api.sqlite").string()),
          api(config, db, *tls, nullptr, [] { return std::uint16_t{7400}; }) {
        api.routes(server);
        Account a;
        a.userName = a.email = "fuzz@example.com";
        a.fullName = "Fuzz";
        a.totalAmount = 1000;
        const auto made = db.createAccount(a);
        sqlite3* raw = nullptr;
        if (!made || sqlite3_open((folder / "api.sqlite").c_str(), &raw) != SQLITE_OK) __builtin_trap();
        const std::string sql =
            "INSERT INTO tokens (token, userId) VALUES ('fuzz-token', " + std::to_string(made->id) + ")";
        if (sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) __builtin_trap();
        sqlite3_close(raw);
    }
};
std::unique_ptr<Api> current;

std::string withHeaders(std::string_view request, const std::string& headers) {
    const auto eol = request.find('\n');
    if (eol == std::string_view::npos) return std::string(request);
    return std::string(request.substr(0, eol + 1)) + headers + std::string(request.substr(eol + 1));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    folder = base / ("ludo-fuzz-api-" + std::to_string(::getpid()));
    fs::create_directories(folder / "uploads");
    std::atexit([] {
        current.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    });
    config.apiPort = 0;
    config.uploadDir = (folder / "uploads").string();
    config.databasePath = (folder / "api.sqlite").string();
    tls = std::make_unique<TlsIdentity>(TlsIdentity::loadOrCreate(folder / "tls"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view raw(reinterpret_cast<const char*>(data) + 1, size - 1);

    // The query hash's own reading of any target.
    (void)RequestHash::queryFields(raw.substr(0, raw.find('\n')));

    std::string request(raw);
    if (data[0] & 1) {
        static Probe probe;
        probe.fields.reset();
        probe.feed(raw);
        if (probe.fields) {
            const std::string hash = RequestHash::of(config.requestHashKey, *probe.fields);
            request = withHeaders(raw, "Token-Hash: " + hash + "\r\nAuthorization: " + hash + "\r\n");
        }
    } else if (data[0] & 2) {
        request = withHeaders(raw, "Authorization: " + config.authorizationToken + "\r\n");
    }

    if (!current || current->requests >= 300) {
        current.reset();
        std::error_code ec;
        fs::remove(folder / "api.sqlite", ec);
        current = std::make_unique<Api>();
    }
    ++current->requests;
    current->server.feed(request);

    // Accepted uploads are files; keep the folder from growing over a long run.
    std::error_code ec;
    if (!fs::is_empty(folder / "uploads", ec)) {
        fs::remove_all(folder / "uploads", ec);
        fs::create_directories(folder / "uploads", ec);
    }
    return 0;
}
