/*
 * Runs a real HTTPS server on the loopback address for tests, with a key and self-signed
 * certificate made by the openssl tool at construction. Incoming requests are turned into
 * RecordedRequest values and passed to dispatch(), which stores them and answers from the routes
 * registered by method and path. The listener runs on its own thread, so routes and recorded
 * requests are guarded by one mutex. Construction does not throw for a failed step: it leaves a
 * text in error_ and returns early, and ok_ is set only once the server is running.
 */
#include "support/HttpsServer.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <httplib.h>

namespace ludo::testsupport {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ludo-https-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

} // namespace

std::string shellQuote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            // A single quote cannot be escaped inside single quotes, so the text is closed, an
            // escaped quote added and the text reopened: it's becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// The exit status is dropped and a failed popen gives an empty string, so callers must judge
// success by the output or by the files made.
std::string runCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

std::string RecordedRequest::header(std::string_view name) const {
    // Names are lowered here and when they are stored, which makes the lookup independent of
    // letter case. A missing header and an empty one both give an empty string; hasHeader() tells
    // them apart.
    auto it = headers.find(lower(name));
    return it == headers.end() ? std::string{} : it->second;
}

bool RecordedRequest::hasHeader(std::string_view name) const {
    return headers.count(lower(name)) > 0;
}

std::string RecordedRequest::param(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? std::string{} : it->second;
}

// The pointer refers into this record's parts and is valid only as long as they are unchanged.
const RecordedRequest::Part* RecordedRequest::part(const std::string& name) const {
    for (const Part& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

struct HttpsServer::Impl {
    // Stays null when the certificate could not be made, so the destructor checks it before
    // calling stop().
    std::unique_ptr<httplib::SSLServer> server;
};

HttpsServer::HttpsServer(const std::string& names) : impl_(std::make_unique<Impl>()) {
    dir_ = makeTempDir();
    if (dir_.empty()) {
        error_ = "no temporary folder";
        return;
    }
    certPath_ = dir_ + "/cert.pem";
    keyPath_ = dir_ + "/key.pem";
    const std::string derPath = dir_ + "/cert.der";
    const std::string cert = shellQuote(certPath_);
    // -nodes leaves the key without a passphrase, so neither openssl nor the server has to prompt
    // for one. The names argument uses openssl's own form, such as IP:127.0.0.1.
    runCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=ludo-test -addext " +
               shellQuote("subjectAltName=" + names) + " -keyout " + shellQuote(keyPath_) + " -out " + cert +
               " 2>/dev/null");
    runCommand("openssl x509 -in " + cert + " -outform DER -out " + shellQuote(derPath) + " 2>/dev/null");
    // The public key is written as a bare RSA structure in DER, and od and tr turn it into one
    // unbroken string of lower-case hex digits.
    publicKeyHex_ =
        runCommand("openssl x509 -in " + cert +
                   " -noout -pubkey | openssl rsa -pubin -RSAPublicKey_out -outform DER 2>/dev/null"
                   " | od -An -v -tx1 | tr -d ' \\n'");
    std::ifstream der(derPath, std::ios::binary);
    certDer_.assign(std::istreambuf_iterator<char>(der), std::istreambuf_iterator<char>());
    if (publicKeyHex_.empty() || certDer_.empty()) {
        error_ = "the openssl tool did not make a key and certificate";
        return;
    }

    impl_->server = std::make_unique<httplib::SSLServer>(certPath_.c_str(), keyPath_.c_str());
    auto& server = *impl_->server;
    if (!server.is_valid()) {
        error_ = "the TLS server could not load its key";
        return;
    }
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        r.body = req.body;
        for (const auto& [name, value] : req.headers)
            r.headers.emplace(lower(name), value);
        for (const auto& [name, value] : req.params)
            r.params.emplace(name, value);
        for (const auto& [name, file] : req.files)
            r.parts.push_back({name, file.filename, file.content_type, file.content});
        const Reply reply = dispatch(std::move(r));
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            res.set_header(name, value);
        res.set_content(reply.body, reply.contentType);
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    // Binding before the thread starts makes the port known at once and lets a failure be reported
    // here.
    port_ = server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        error_ = "no port on 127.0.0.1";
        return;
    }
    // The thread holds a reference to the server, so the destructor must stop it and join before
    // it resets the pointer.
    thread_ = std::thread([&server] { server.listen_after_bind(); });
    // stop() only ends a loop that has begun, so the destructor needs it running.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ok_ = server.is_running();
    if (!ok_) error_ = "the server did not start";
}

HttpsServer::~HttpsServer() {
    if (impl_->server) impl_->server->stop();
    if (thread_.joinable()) thread_.join();
    impl_->server.reset();
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

std::string HttpsServer::baseUrl() const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/";
}

void HttpsServer::route(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    // Registering the same method and path again replaces the earlier handler.
    routes_[{method, path}] = std::move(handler);
}

std::vector<RecordedRequest> HttpsServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

RecordedRequest HttpsServer::lastRequest(const std::string& path) const {
    std::lock_guard lock(mutex_);
    // The search runs from the newest request back. If none matches, an empty record is returned.
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
        if (it->path == path) return *it;
    return {};
}

Reply HttpsServer::dispatch(RecordedRequest request) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        auto it = routes_.find({request.method, request.path});
        // The handler is copied under the lock but called after its release, so it may itself call
        // route() or requests() without a deadlock. The request is stored first, so one without a
        // route is recorded too before it gets its 404.
        if (it != routes_.end()) handler = it->second;
        requests_.push_back(request);
    }
    if (!handler) return Reply{404, "not found", "text/plain"};
    return handler(request);
}

} // namespace ludo::testsupport
