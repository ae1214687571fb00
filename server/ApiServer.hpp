// ApiServer: the operator's HTTP API over TLS (cpp-httplib with OpenSSL) on its own threads.
//
// Hashed requests must carry the request hash of their form or query fields in both "Token-Hash"
// and "Authorization"; plain requests the fixed authorisation token (and the settings endpoints the
// API key). Anything else is refused with 401 and a JSON reply. The routes match on the path's end,
// so both configured base addresses of the client can point here. One-time codes and password resets
// are written to the log: the development stand-in for sending them.
//
// Every open connection holds a worker, so idle and slow peers are cut short (the TLS handshake and
// each read wait at most the read timeout, an idle kept-alive connection the keep-alive timeout) and
// the workers grow on demand up to a cap. A handler that throws is logged and answered with a plain
// error; what went wrong never reaches the client.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "server/Database.hpp"
#include "server/ServerConfig.hpp"
#include "server/TlsIdentity.hpp"

namespace httplib {
class Server;
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

namespace ludo::server {

class HttpsServer;

class ApiServer {
public:
    /// `profileChanged` runs (on an API thread) after an upload changed a player's picture.
    ApiServer(const ServerConfig& config, Database& db, const TlsIdentity& tls,
              std::function<void(std::int64_t userId)> profileChanged,
              std::function<std::uint16_t()> gamePort);
    ~ApiServer();

    /// Binds and serves on a thread of its own; throws when the port cannot be bound.
    void start();
    void stop();
    std::uint16_t port() const { return port_; }

    /// Adds the API's routes to `s`: the constructor's TLS server, or a plain one that a fuzz
    /// target feeds requests without sockets.
    void routes(httplib::Server& s);

private:
    bool hashed(const httplib::Request& req, httplib::Response& res) const;
    bool plain(const httplib::Request& req, httplib::Response& res, bool withApiKey) const;
    /// The account whose access token is in the form field `name`; otherwise answers that the session
    /// has expired.
    std::optional<Account> tokenAccount(const httplib::Request& req, httplib::Response& res,
                                        const std::string& name = "token") const;

    const ServerConfig& config_;
    Database& db_;
    std::function<void(std::int64_t)> profileChanged_;
    std::function<std::uint16_t()> gamePort_;
    std::unique_ptr<HttpsServer> server_;
    std::thread thread_;
    std::uint16_t port_ = 0;
};

} // namespace ludo::server
