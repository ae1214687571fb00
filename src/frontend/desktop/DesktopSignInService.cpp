/*
 * Signs a player in through the system browser without blocking the game. signIn() opens a
 * loopback listener, stores a Flow and sends the browser to the provider; each poll() then moves
 * that Flow one step on, from the browser's answer through the token request to the profile
 * request. Every outcome goes through fail() into `deferred_`, and a later poll() runs the
 * callback. A Pump component on an engine object calls poll() each frame and is removed once no
 * Flow and no deferred outcome is left. The Flow owns its sockets and curl handles, so dropping it
 * releases them.
 */
#include "frontend/desktop/DesktopSignInService.hpp"

#include <algorithm>
#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/json.hpp>
#include <cctype>
#include <curl/curl.h>
#include <map>
#include <mutex>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <optional>

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/services/Services.hpp"

namespace ludo::frontend::desktop {

namespace asio = boost::asio;
using asio::ip::tcp;
using engine::Log;
using engine::SignInProvider;
using engine::SignInResult;
using Clock = std::chrono::steady_clock;

namespace {

// Limit for a request head that has not ended yet; poll() closes the connection beyond it.
constexpr std::size_t kMaxRequestBytes = 16 * 1024;
constexpr std::size_t kMaxBodyBytes = 256 * 1024;
// Upper limit for one request; startTransfer() shortens it when the sign-in's own deadline is
// nearer.
constexpr long kRequestTimeoutMs = 30'000;
// Used both to build the redirect address and to recognise the browser's request, so the two
// cannot drift apart.
constexpr const char* kCallbackPath = "/callback";
// Appended directly to the Facebook `profileUrl`, which therefore has to end with a slash.
constexpr const char* kGraphFields = "me?fields=id,first_name,last_name,email";
constexpr const char* kGraphPicture = "/picture?type=large&return_ssl_resources=1";

const char* providerLabel(SignInProvider p) {
    return p == SignInProvider::Google ? "Google" : "Facebook";
}

std::string base64url(const unsigned char* data, std::size_t size) {
    // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock also
    // writes a closing NUL, hence the extra one. For 32 bytes that is 4 * 11 + 1 = 45; the call
    // returns 44, and dropping the one padding sign leaves 43.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<std::size_t>(std::max(n, 0)));
    // The URL-safe alphabet without padding (RFC 7636, appendix A).
    std::replace(out.begin(), out.end(), '+', '-');
    std::replace(out.begin(), out.end(), '/', '_');
    while (!out.empty() && out.back() == '=')
        out.pop_back();
    return out;
}

std::string escape(std::string_view text) {
    char* e = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

std::string unescape(std::string_view text) {
    int len = 0;
    char* u = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &len);
    // The decoded length comes from curl, because an escaped %00 puts a NUL inside the text and
    // would cut it short if it were read as a C string.
    std::string out = u ? std::string(u, static_cast<std::size_t>(len)) : "";
    curl_free(u);
    return out;
}

// Splits at '&' and then at the first '=', and decodes only afterwards, so an escaped separator
// stays part of its value: `code=a%2Fb&state=xy` gives code `a/b` and state `xy`. A field without
// '=' gets an empty value.
std::map<std::string, std::string> parseQuery(std::string_view query) {
    std::map<std::string, std::string> out;
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        auto eq = pair.find('=');
        std::string key = unescape(pair.substr(0, eq));
        std::string value = eq == std::string_view::npos ? "" : unescape(pair.substr(eq + 1));
        out.emplace(std::move(key), std::move(value)); // the first of a repeated field counts
    }
    return out;
}

// A provider's error code is echoed into the message: keep it to the characters such codes use.
std::string safeCode(std::string_view code) {
    // The cut to 64 comes before the filter, so the result is never longer than that.
    // `access_denied` passes unchanged, which poll() relies on when it compares the code.
    std::string out;
    for (char c : code.substr(0, 64))
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.') out += c;
    return out.empty() ? "unknown" : out;
}

// Makes a complete HTTP response, with the length counted in bytes of the body. Title and text go
// into the HTML unescaped, so pass fixed wording only, as the callers here do. A status other than
// 200 and 404 gets the reason of a 400.
std::string page(int status, std::string_view title, std::string_view text) {
    std::string body = "<!doctype html><html><head><meta charset=\"utf-8\"><title>";
    body += title;
    body += "</title></head><body style=\"font-family:sans-serif;text-align:center;margin-top:4em\"><h1>";
    body += title;
    body += "</h1><p>";
    body += text;
    body += "</p></body></html>";
    std::string reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// libcurl calls this before the TLS handshake; the context is an SSL_CTX only when libcurl runs on
// OpenSSL. The file is added to the store already in place, so the usual authorities keep
// counting. A file that fails to load is only logged and the transfer goes on without it.
CURLcode addExtraAuthority(CURL*, void* sslCtx, void* userptr) {
    const char* path = static_cast<const char*>(userptr);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
    if (!store || X509_STORE_load_file(store, path) != 1) {
        // OpenSSL's error queue belongs to the thread; an entry left here could be taken for a
        // failure of a later TLS call.
        ERR_clear_error();
        Log::warn("Sign-in: the extra certificate authority could not be loaded");
    }
    return CURLE_OK;
}

// curl compares the returned count with what it offered: the full count means go on, a smaller one
// aborts with a write error. The limit is tested before appending, so `body` never grows past it.
size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    size_t n = size * count;
    if (body->size() + n > kMaxBodyBytes) return 0; // ends the transfer with an error
    body->append(data, n);
    return n;
}

// Reads a field leniently: a whole number becomes its decimal text, so an id sent as 1234 or as
// "1234" gives the same result. A missing field or another type gives an empty string, which the
// callers treat as absent.
std::string text(const boost::json::object& o, std::string_view key) {
    auto it = o.find(key);
    if (it == o.end()) return {};
    if (it->value().is_string()) return std::string(it->value().get_string());
    if (it->value().is_int64()) return std::to_string(it->value().get_int64());
    return {};
}

SignInResult failed(std::string error) {
    SignInResult r;
    r.error = std::move(error);
    return r;
}

SignInResult cancelled() {
    SignInResult r;
    r.cancelled = true;
    return r;
}

} // namespace

// All state of one sign-in. It exists exactly as long as the sign-in is under way, which is why
// busy() only tests the pointer.
struct DesktopSignInService::Flow {
    // Runs forward only. Token and Profile share one branch in poll(), since both wait for a curl
    // transfer that answers with a JSON object.
    enum class Phase { Browser, Token, Profile };

    struct Connection {
        tcp::socket socket;
        std::string in;
        // The part of the page not yet sent; flush() shortens it and closes the socket when it
        // becomes empty.
        std::string out;
        // Set once a whole request head has been read, so the connection is not read again while
        // its page is still going out.
        bool answered = false;
        explicit Connection(asio::io_context& io) : socket(io) {}
    };

    SignInProvider provider;
    SignInProviderSettings endpoints;
    Callback done;
    // Covers the whole sign-in, the two requests included, not each phase on its own.
    Clock::time_point deadline;
    // `state` travels through the browser and has to come back unchanged. `verifier` stays here
    // until the token request; the browser only sees its hash.
    std::string state, verifier, redirectUri;
    Phase phase = Phase::Browser;

    // Declared before the acceptor and the connections, so it is destroyed after them; their
    // sockets need it until they are closed.
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::vector<std::unique_ptr<Connection>> connections;

    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    // Empty during the token request and set before the profile request; startTransfer() adds the
    // Authorization header only when it is set.
    std::string accessToken;

    ~Flow() { endTransfer(); }

    // Keeps the order curl asks for: the easy handle leaves the multi handle before either is
    // cleaned up, and the header list, which curl does not copy, is freed after the handle using
    // it. Clearing `body` keeps the token answer out of the profile answer. It may be called
    // repeatedly or with nothing started.
    void endTransfer() {
        if (easy) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        if (multi) {
            curl_multi_cleanup(multi);
            multi = nullptr;
        }
        curl_slist_free_all(headers);
        headers = nullptr;
        body.clear();
    }

    // Sets up a POST when `form` is given and a GET otherwise; nothing is sent until
    // transferDone() drives it. On false the caller ends the sign-in, and the Flow's destructor
    // cleans up whatever was created.
    bool startTransfer(const std::string& url, const std::string* form, const std::string& caFile) {
        endTransfer();
        multi = curl_multi_init();
        easy = curl_easy_init();
        if (!multi || !easy) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // With 12 s left before the deadline the limit is 12000 ms, with 4 minutes left it is
        // 30000. The lower bound of 1 matters because curl takes 0 as no limit at all.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                         std::clamp<long>(static_cast<long>(left), 1, kRequestTimeoutMs));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        headers = curl_slist_append(headers, "Accept: application/json");
        if (!accessToken.empty())
            headers = curl_slist_append(headers, ("Authorization: Bearer " + accessToken).c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        // The copying option is needed because `form` is a local of poll() and is gone before the
        // transfer runs.
        if (form) curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, form->c_str());
        if (!caFile.empty()) {
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &addExtraAuthority);
            // curl keeps this pointer without copying the text. It points into the service's
            // settings, which outlive the Flow.
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, static_cast<const void*>(caFile.c_str()));
        }
        return curl_multi_add_handle(multi, easy) == CURLM_OK;
    }

    /// True once the transfer has ended; `status` is 0 when it did not get an answer.
    bool transferDone(long& status, CURLcode& code) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &queued)) {
            if (m->msg != CURLMSG_DONE) continue;
            code = m->data.result;
            status = 0;
            if (code == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            return true;
        }
        return false;
    }

    // Sends as much of each page as the socket takes now and leaves the rest for the next call. A
    // connection with nothing to send is kept, since its request may still be arriving. Closed
    // connections are erased at the end, so never call this while looping over `connections`.
    void flush() {
        for (auto& c : connections) {
            if (c->out.empty()) continue;
            boost::system::error_code ec;
            std::size_t n = c->socket.write_some(asio::buffer(c->out), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) continue;
            if (ec) {
                c->out.clear();
                c->socket.close(ec);
                continue;
            }
            c->out.erase(0, n);
            if (c->out.empty()) {
                c->socket.shutdown(tcp::socket::shutdown_send, ec);
                c->socket.close(ec);
            }
        }
        std::erase_if(connections, [](const auto& c) { return !c->socket.is_open(); });
    }
};

class DesktopSignInService::Pump final : public engine::Component {
public:
    // Null once the service has let go of the pump; update() then does nothing.
    DesktopSignInService* service = nullptr;

protected:
    void update() override {
        if (service) service->poll();
    }
};

// Weak handles: the engine holds the object and its component, and the service checks the handles
// before using them.
struct DesktopSignInService::PumpHandle {
    engine::Weak<engine::GameObject> object;
    engine::Weak<Pump> pump;
};

DesktopSignInService::DesktopSignInService(DesktopSignInSettings settings, engine::UrlOpener* opener)
    : settings_(std::move(settings)), opener_(opener), pump_(std::make_unique<PumpHandle>()) {
    // curl's global setup belongs to the process, so it runs once however many services are
    // created.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

DesktopSignInService::~DesktopSignInService() {
    stopPump();
}

// The digest has 32 bytes, so the challenge is 43 characters long. Empty when hashing fails.
std::string DesktopSignInService::codeChallenge(std::string_view verifier) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int len = 0;
    if (EVP_Digest(verifier.data(), verifier.size(), digest.data(), &len, EVP_sha256(), nullptr) != 1)
        return {};
    return base64url(digest.data(), len);
}

// 16 bytes give 22 characters, 32 give 43. An empty result means the random source failed, and
// signIn() then refuses to start.
std::string DesktopSignInService::randomToken(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) return {};
    return base64url(raw.data(), raw.size());
}

bool DesktopSignInService::busy() const {
    return flow_ != nullptr;
}

int DesktopSignInService::redirectPort() const {
    if (!flow_ || flow_->phase != Flow::Phase::Browser || !flow_->acceptor.is_open()) return 0;
    boost::system::error_code ec;
    auto ep = flow_->acceptor.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

// Queues an outcome and makes sure a poll() will come to deliver it. It does not touch `flow_`, so
// refusing a second sign-in leaves the first one running.
void DesktopSignInService::fail(Callback done, SignInResult result) {
    deferred_.emplace_back(std::move(done), std::move(result));
    startPump();
}

void DesktopSignInService::signIn(SignInProvider provider, Callback done) {
    const char* label = providerLabel(provider);
    if (flow_) {
        Log::warn("{} sign-in refused: another sign-in is under way", label);
        return fail(std::move(done), failed("Another sign-in is under way"));
    }
    const auto& endpoints = provider == SignInProvider::Google ? settings_.google : settings_.facebook;
    if (!endpoints.complete()) {
        Log::warn("{} sign-in is not available: its client id or endpoints are not in the settings", label);
        return fail(std::move(done),
                    failed(std::string(label) + " sign-in is not available in this version"));
    }

    // Stays a local until the listener is up, so an early return below leaves the service idle.
    // From here on `done` lives in the flow, and those returns have to take it back from there.
    auto flow = std::make_unique<Flow>();
    flow->provider = provider;
    flow->endpoints = endpoints;
    flow->done = std::move(done);
    flow->deadline = Clock::now() + settings_.timeout;
    flow->state = randomToken(16);
    flow->verifier = randomToken(32); // 43 characters, within RFC 7636's 43 to 128
    if (flow->state.empty() || flow->verifier.empty()) {
        Log::error("{} sign-in: no random bytes for the request", label);
        return fail(std::move(flow->done), failed(std::string(label) + " sign-in failed"));
    }

    boost::system::error_code ec;
    // Port 0 lets the system choose a free port; the real number can be read only after bind().
    // Binding to the loopback address keeps other machines from connecting.
    tcp::endpoint loopback(asio::ip::address_v4::loopback(), 0);
    flow->acceptor.open(loopback.protocol(), ec);
    if (!ec) flow->acceptor.bind(loopback, ec);
    if (!ec) flow->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (!ec) flow->acceptor.non_blocking(true, ec);
    if (ec) {
        Log::error("{} sign-in: cannot listen on the loopback address ({})", label, ec.message());
        return fail(std::move(flow->done), failed(std::string(label) + " sign-in failed"));
    }
    flow->redirectUri =
        "http://127.0.0.1:" + std::to_string(flow->acceptor.local_endpoint().port()) + kCallbackPath;

    std::string scope = provider == SignInProvider::Google ? "openid email profile" : "public_profile,email";
    std::string url = endpoints.authorizeUrl;
    // An authorize address that already carries a query is continued with '&' instead of a second
    // '?'.
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += "response_type=code&client_id=" + escape(endpoints.clientId) +
           "&redirect_uri=" + escape(flow->redirectUri) + "&scope=" + escape(scope) +
           "&state=" + escape(flow->state) + "&code_challenge=" + escape(codeChallenge(flow->verifier)) +
           "&code_challenge_method=S256";

    engine::UrlOpener* opener = opener_ ? opener_ : engine::Services::instance().urlOpener.get();
    // Stored before the browser opens: redirectPort() reads it for the log line, and finish()
    // needs a flow to end if opening fails.
    flow_ = std::move(flow);
    startPump();
    Log::info("{} sign-in: opening the browser; the answer comes to the loopback port {}", label,
              redirectPort());
    if (!opener || !opener->openUrl(url)) {
        Log::warn("{} sign-in: the browser could not be opened", label);
        finish(failed("The browser could not be opened"));
    }
}

void DesktopSignInService::signOut(SignInProvider provider) {
    // Sessions live in the browser and with the provider; this program keeps none.
    if (flow_ && flow_->provider == provider) {
        Log::info("{} sign-in ended by a sign-out", providerLabel(provider));
        finish(cancelled());
    }
}

// One step of the service: deliver earlier outcomes, move the current flow on, and drop the pump
// when nothing is left. An outcome reached in this call waits in `deferred_` for the next one.
void DesktopSignInService::poll() {
    // Taken out first because a callback may call signIn() or signOut(), which can append to
    // `deferred_` while this loop runs.
    auto deferred = std::move(deferred_);
    deferred_.clear();
    for (auto& [done, result] : deferred)
        if (done) done(result);

    if (flow_) {
        // finish() destroys the flow, so `f` must not be used after it; each call below is the
        // last use in its branch. `label` is a literal and stays valid.
        Flow& f = *flow_;
        const char* label = providerLabel(f.provider);
        if (Clock::now() >= f.deadline) {
            Log::warn("{} sign-in timed out", label);
            finish(failed(std::string(label) + " sign-in timed out"));
        } else if (f.phase == Flow::Phase::Browser) {
            // Take every waiting connection and read what each has sent, without waiting for more.
            for (;;) {
                // The listener does not block, so accept() reports an error as soon as nobody is
                // waiting, and that ends the loop.
                auto c = std::make_unique<Flow::Connection>(f.io);
                boost::system::error_code ec;
                f.acceptor.accept(c->socket, ec);
                if (ec) break;
                c->socket.non_blocking(true, ec);
                f.connections.push_back(std::move(c));
            }
            // The result is only noted inside the loop and acted on after it, because finish()
            // would destroy the connections being looped over.
            std::optional<SignInResult> outcome;
            bool exchange = false;
            std::string code;
            for (auto& c : f.connections) {
                // The first decisive answer wins: once there is an outcome or a code, the
                // remaining connections are not read.
                if (c->answered || outcome || exchange) continue;
                std::array<char, 4096> buf{};
                boost::system::error_code ec;
                // At most 4096 bytes per connection and poll(); a longer request collects in `in`
                // over several calls.
                std::size_t n = c->socket.read_some(asio::buffer(buf), ec);
                if (ec == asio::error::would_block || ec == asio::error::try_again) continue;
                if (ec) {
                    c->socket.close(ec);
                    continue;
                }
                c->in.append(buf.data(), n);
                auto end = c->in.find("\r\n\r\n");
                if (end == std::string::npos) {
                    if (c->in.size() > kMaxRequestBytes) c->socket.close(ec);
                    continue;
                }
                c->answered = true;
                // "GET /callback?query HTTP/1.1"
                std::string_view line(c->in.data(), c->in.find("\r\n"));
                // The target lies between the first and the last space. In "GET
                // /callback?code=x&state=y HTTP/1.1" these are at 3 and 28, giving the 24
                // characters from 4 on. A line with fewer than two spaces gives an empty target
                // and so the 404 below.
                auto sp1 = line.find(' ');
                auto sp2 = line.rfind(' ');
                std::string_view target =
                    sp1 == std::string_view::npos || sp2 <= sp1 ? "" : line.substr(sp1 + 1, sp2 - sp1 - 1);
                auto q = target.find('?');
                std::string_view path = target.substr(0, q);
                // Browsers also ask for other things, such as an icon. Those get a 404 and leave
                // the sign-in waiting.
                if (line.substr(0, sp1) != "GET" || path != kCallbackPath) {
                    c->out = page(404, "Not found", "This address belongs to the game's sign-in.");
                    continue;
                }
                auto fields = parseQuery(q == std::string_view::npos ? "" : target.substr(q + 1));
                // Checked before any other field, so neither an error nor a code counts unless the
                // answer belongs to this request. A missing `state` reads as empty and cannot
                // match, since signIn() never starts with an empty one.
                if (fields["state"] != f.state) {
                    Log::warn("{} sign-in: the browser's answer does not belong to this sign-in; refused",
                              label);
                    c->out =
                        page(400, "Sign-in refused",
                             "This answer does not belong to the game's sign-in. Please return to the game "
                             "and try again.");
                    outcome = failed(std::string(label) + " sign-in was refused: the answer did not match");
                } else if (auto e = fields.find("error"); e != fields.end()) {
                    std::string why = safeCode(e->second);
                    c->out =
                        page(200, "Sign-in cancelled", "You may close this page and return to the game.");
                    // The standard OAuth code for a player who declined; it is reported as a
                    // cancellation, while other codes are failures.
                    if (why == "access_denied") {
                        Log::info("{} sign-in cancelled in the browser", label);
                        outcome = cancelled();
                    } else {
                        Log::warn("{} sign-in refused by the provider ({})", label, why);
                        outcome = failed(std::string(label) + " sign-in failed (" + why + ")");
                    }
                } else if (fields["code"].empty()) {
                    c->out = page(400, "Sign-in failed", "Please return to the game and try again.");
                    outcome = failed(std::string(label) + " sign-in failed");
                } else {
                    c->out = page(200, "Signed in", "You may close this page and return to the game.");
                    code = fields["code"];
                    exchange = true;
                }
            }
            f.flush();
            if (outcome) {
                finish(std::move(*outcome));
            } else if (exchange) {
                boost::system::error_code ec;
                // The listener has done its job; later connections are refused, and the page just
                // queued still goes out on its own socket.
                f.acceptor.close(ec);
                // The redirect address repeats the one from the authorize request, and the
                // verifier lets the provider check it against the challenge sent there.
                std::string form = "grant_type=authorization_code&code=" + escape(code) +
                                   "&redirect_uri=" + escape(f.redirectUri) +
                                   "&client_id=" + escape(f.endpoints.clientId) +
                                   "&code_verifier=" + escape(f.verifier);
                f.phase = Flow::Phase::Token;
                if (!f.startTransfer(f.endpoints.tokenUrl, &form, settings_.caFile))
                    finish(failed(std::string(label) + " sign-in failed"));
            }
        } else {
            f.flush(); // the page may still be on its way
            long status = 0;
            CURLcode rc = CURLE_OK;
            if (f.transferDone(status, rc)) {
                boost::system::error_code jec;
                auto doc = boost::json::parse(f.body, jec);
                // `doc` owns its values, so `o` stays valid when startTransfer() clears `f.body`
                // further down. An empty or malformed body leaves it null.
                const boost::json::object* o = !jec && doc.is_object() ? &doc.as_object() : nullptr;
                std::string step = f.phase == Flow::Phase::Token ? "token" : "profile";
                // A transfer without an answer has status 0 and lands here too; `rc` only decides
                // which text is logged. A 200 whose body is not a JSON object also counts as
                // failed.
                if (status != 200 || !o) {
                    if (rc != CURLE_OK)
                        Log::warn("{} sign-in: the {} request failed ({})", label, step,
                                  curl_easy_strerror(rc));
                    else
                        Log::warn("{} sign-in: the {} request was answered with status {}", label, step,
                                  status);
                    finish(failed(f.provider == SignInProvider::Facebook ? "Facebook login failed"
                                                                         : "Google sign-in failed"));
                } else if (f.phase == Flow::Phase::Token) {
                    f.accessToken = text(*o, "access_token");
                    if (f.accessToken.empty()) {
                        Log::warn("{} sign-in: the token answer has no access token", label);
                        finish(failed(std::string(label) + " sign-in failed"));
                    } else {
                        f.phase = Flow::Phase::Profile;
                        std::string url = f.provider == SignInProvider::Google
                                              ? f.endpoints.profileUrl
                                              : f.endpoints.profileUrl + kGraphFields;
                        if (!f.startTransfer(url, nullptr, settings_.caFile))
                            finish(failed(std::string(label) + " sign-in failed"));
                    }
                } else {
                    SignInResult r;
                    r.accessToken = f.accessToken;
                    if (f.provider == SignInProvider::Google) {
                        r.id = text(*o, "sub");
                        // Falls back to `id` for a profile answer that does not carry `sub`.
                        if (r.id.empty()) r.id = text(*o, "id");
                        r.displayName = text(*o, "name");
                        r.email = text(*o, "email");
                        r.photoUrl = text(*o, "picture");
                        // The Google result also carries the profile as one JSON text in `raw`;
                        // the Facebook branch leaves that field alone.
                        boost::json::object user{{"id", r.id},
                                                 {"status", !r.id.empty()},
                                                 {"event_name", "login"},
                                                 {"accessToken", r.accessToken},
                                                 {"error", ""},
                                                 {"email", r.email},
                                                 {"displayName", r.displayName},
                                                 {"givenName", text(*o, "given_name")},
                                                 {"familyName", text(*o, "family_name")},
                                                 {"photoUrl", r.photoUrl}};
                        r.raw = boost::json::serialize(user);
                    } else {
                        r.id = text(*o, "id");
                        r.displayName = text(*o, "first_name") + " " + text(*o, "last_name");
                        r.email = text(*o, "email");
                        // Only an address is built here, nothing is fetched: id 123 gives the
                        // Graph address followed by
                        // `123/picture?type=large&return_ssl_resources=1`.
                        r.photoUrl = r.id.empty() ? "" : f.endpoints.profileUrl + r.id + kGraphPicture;
                    }
                    // The id alone decides success; name, e-mail and picture may be empty.
                    r.ok = !r.id.empty();
                    if (!r.ok) {
                        Log::warn("{} sign-in: the profile has no id", label);
                        finish(failed(f.provider == SignInProvider::Facebook ? "Facebook login failed"
                                                                             : "Google sign-in failed"));
                    } else {
                        Log::info("{} sign-in succeeded", label);
                        finish(std::move(r));
                    }
                }
            }
        }
    }
    // finish() leaves its outcome in `deferred_`, so the pump lasts until the poll() that delivers
    // it. A callback that started a new sign-in keeps it as well.
    if (!flow_ && deferred_.empty()) stopPump();
}

// The callback runs in the next poll, never inside signIn() or signOut() themselves.
void DesktopSignInService::finish(SignInResult result) {
    if (!flow_) return;
    // Emptying `flow_` first makes busy() false at once. The local flow is destroyed on return,
    // which ends a running transfer and closes the sockets, so the flush below is the last chance
    // for a queued page.
    auto flow = std::move(flow_);
    flow->flush();
    fail(std::move(flow->done), std::move(result));
}

void DesktopSignInService::startPump() {
    // Keeps to one pump. Without an engine none is made, and whoever owns the service has to call
    // poll().
    if (pump_->pump || !engine::Engine::exists()) return;
    auto& engine = engine::Engine::instance();
    auto& object = engine.createObject("DesktopSignIn");
    engine.dontDestroyOnLoad(object);
    auto& pump = object.addComponent<Pump>();
    pump.service = this;
    pump_->object = &object;
    pump_->pump = &pump;
}

void DesktopSignInService::stopPump() {
    // Cleared before the object is destroyed, so an update() that still comes cannot reach a
    // service that is gone. With no pump running the whole method does nothing.
    if (auto* pump = pump_->pump.get()) pump->service = nullptr;
    if (auto* object = pump_->object.get()) object->destroy();
    pump_->pump.reset();
    pump_->object.reset();
}

} // namespace ludo::frontend::desktop
