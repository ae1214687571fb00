// HttpsServer: a real HTTPS server on 127.0.0.1 for tests of the HTTP client.
//
// Each instance makes its own RSA key and self-signed certificate (names 127.0.0.1 and localhost) with
// the openssl tool, serves on a background thread, answers through routes the test sets (at any time;
// unrouted paths get 404 "not found") and records every request it received. Two instances have two
// different keys, which is how a test proves that a wrong key is refused.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace ludo::testsupport {

/// A request as the server received it.
struct RecordedRequest {
    struct Part {
        std::string name, filename, contentType, content;
    };
    std::string method;
    std::string path;                                ///< without the query, decoded
    std::string target;                              ///< path and query exactly as sent
    std::string body;                                ///< raw body
    std::multimap<std::string, std::string> headers; ///< names in lower case
    std::multimap<std::string, std::string> params;  ///< decoded query fields and URL-encoded form fields
    std::vector<Part> parts;                         ///< multipart form parts

    /// The first value of a header (any letter case), or "" when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    /// The first value of a query or form field, or "" when absent.
    std::string param(const std::string& name) const;
    /// The multipart part named `name`, or nullptr.
    const Part* part(const std::string& name) const;
};

/// What a route answers.
struct Reply {
    Reply(int status = 200, std::string body = {}, std::string contentType = "application/json")
        : status(status), body(std::move(body)), contentType(std::move(contentType)) {}

    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
};

class HttpsServer {
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    /// The names the certificate is made for by default.
    static constexpr const char* kLoopbackNames = "IP:127.0.0.1,DNS:localhost";

    /// Generates the key and certificate (for `names`, in openssl's subjectAltName form) and starts
    /// serving; check ok() before use. A certificate for other names lets a test see the host check.
    explicit HttpsServer(const std::string& names = kLoopbackNames);
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    /// Whether the server is up; error() says why not.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    int port() const { return port_; }
    /// "https://127.0.0.1:PORT/"
    std::string baseUrl() const;
    /// The certificate (PEM), to trust it as an authority.
    const std::string& certificatePath() const { return certPath_; }
    /// The certificate in DER.
    const std::vector<std::uint8_t>& certificateDer() const { return certDer_; }
    /// The certificate's public key bits (for RSA, the RSAPublicKey DER) in lower-case hexadecimal,
    /// as the openssl tool writes them.
    const std::string& publicKeyHex() const { return publicKeyHex_; }

    /// Answers `method` ("GET", "POST", ...) on `path` (without query) with `handler`; replaces an earlier
    /// route. The handler runs on a server thread and may take its time.
    void route(const std::string& method, const std::string& path, Handler handler);
    /// Every request received so far, in arrival order.
    std::vector<RecordedRequest> requests() const;
    /// The last request received on `path`, or an empty one (method "") when none.
    RecordedRequest lastRequest(const std::string& path) const;

private:
    struct Impl;
    Reply dispatch(RecordedRequest request);

    std::unique_ptr<Impl> impl_;
    bool ok_ = false;
    std::string error_;
    int port_ = 0;
    std::string dir_, certPath_, keyPath_, publicKeyHex_;
    std::vector<std::uint8_t> certDer_;
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Handler> routes_;
    std::vector<RecordedRequest> requests_;
    std::thread thread_;
};

/// Runs a shell command and returns its standard output ("" when it could not run).
std::string runCommand(const std::string& command);
/// Quotes `text` for a POSIX shell.
std::string shellQuote(std::string_view text);

} // namespace ludo::testsupport
