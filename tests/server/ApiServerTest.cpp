// The HTTP API against the client's own HTTP client, over TLS on loopback.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <regex>
#include <thread>

#include <boost/json.hpp>
#include <httplib.h>
#include <openssl/ssl.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "app/TempDir.hpp"
#include "server/DevIdentityProvider.hpp"
#include "server/RequestHash.hpp"
#include "session/ApiClient.hpp"
#include "support/ServerLogCapture.hpp"
#include "support/ShellOutput.hpp"
#include "tests/server/ServerHarness.hpp"

namespace {

using ludo::server::testing::ServerHarness;
using ludo::session::ApiClient;
using ludo::session::ApiSettings;
namespace json = boost::json;

// A TCP connection to the API that never sends a byte.
class SilentPeer {
public:
    // Connecting is part of construction. A failure is not thrown but left in connected_, so a
    // test must assert connected() before it relies on the peer. The initializer list opens the
    // socket, and a result of -1 skips the connect.
    explicit SilentPeer(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    // The descriptor is -1 when socket() failed, and then there is nothing to close.
    ~SilentPeer() {
        if (fd_ >= 0) ::close(fd_);
    }
    // The object owns its descriptor. A copy would close the same number twice, perhaps after the
    // process had reused it for another socket.
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;
    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    /// True when the server closed the connection within `limit`.
    bool closedWithin(std::chrono::milliseconds limit) const {
        // poll() reports a closed connection as readable too, so one wait covers both data and end
        // of stream. A timeout (0) or an error (-1) is answered as "not closed".
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) != 1) return false;
        char byte;
        // recv() gives 0 for an orderly close and -1 for a reset, and both count as closed. If a
        // byte arrives instead, the server is still talking and the answer is false.
        return ::recv(fd_, &byte, 1, 0) <= 0;
    }

private:
    // Stays -1 when no socket could be opened.
    int fd_;
    bool connected_ = false;
};

// A TLS connection to the API that sends what it is told (OpenSSL directly, so the test sees when the
// server closes the connection).
class TlsPeer {
public:
    // Members are initialised in declaration order, so the TCP connection is tried before any TLS
    // object exists. The context keeps OpenSSL's client default of not verifying the peer, so the
    // server's test certificate needs no trust setup here.
    explicit TlsPeer(std::uint16_t port) : tcp_(port), ctx_(SSL_CTX_new(TLS_client_method())) {
        ssl_ = ctx_ ? SSL_new(ctx_) : nullptr;
        // The chain stops at the first step that fails, so no OpenSSL call gets a null session or
        // an unconnected socket. The blocking handshake comes last, and ok_ is true only when it
        // completed; the other methods test ok_ before touching the session.
        ok_ = tcp_.connected() && ssl_ && SSL_set_fd(ssl_, tcp_.fd()) == 1 && SSL_connect(ssl_) == 1;
    }
    ~TlsPeer() {
        // SSL_set_fd does not hand over the descriptor: freeing the session leaves it open, and
        // tcp_ closes it when the members are destroyed after this body.
        if (ssl_) SSL_free(ssl_);
        if (ctx_) SSL_CTX_free(ctx_);
    }
    TlsPeer(const TlsPeer&) = delete;
    TlsPeer& operator=(const TlsPeer&) = delete;
    bool send(const std::string& text) {
        // On a blocking socket with OpenSSL's default mode a write either takes the whole text or
        // fails, so comparing with the full size is enough and no loop is needed.
        return ok_ &&
               SSL_write(ssl_, text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
    }
    std::string receiveSome() {
        char buf[16384];
        // One SSL_read returns data from at most one TLS record, and 16384 bytes is the largest
        // plaintext a record can hold. The caller may therefore get only the start of an answer. A
        // failed handshake, a close and an error all give an empty string.
        const int n = ok_ ? SSL_read(ssl_, buf, sizeof buf) : 0;
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    }
    /// True when the server closed the connection within `limit` (anything it sends first is skipped).
    bool closedWithin(std::chrono::milliseconds limit) {
        // The deadline is fixed once, so data that keeps arriving cannot stretch the wait beyond
        // `limit`. Each pass below waits only for what is left of it.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (ok_) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{tcp_.fd(), POLLIN, 0};
            // Bytes that OpenSSL has already decrypted no longer make the socket readable, so
            // polling while some are pending could wait in vain. The poll is skipped until that
            // buffer is empty.
            if (SSL_pending(ssl_) == 0 && ::poll(&p, 1, static_cast<int>(left.count())) != 1) return false;
            char buf[4096];
            // Zero or less means the stream has ended. Anything else is thrown away and the loop
            // goes round again.
            if (SSL_read(ssl_, buf, sizeof buf) <= 0) return true;
        }
        // Reached only when the handshake never succeeded. Answering false keeps a failed
        // connection from passing as one the server closed.
        return false;
    }

private:
    // Declared first so that it is connected before the session needs its descriptor and destroyed
    // after the session has been freed.
    SilentPeer tcp_;
    SSL_CTX* ctx_;
    SSL* ssl_ = nullptr;
    bool ok_ = false;
};

// What one request left behind. With `done` false the request timed out. With `done` true and no
// error, an empty body still means failure for the calls that report through a single optional
// callback.
struct Outcome {
    std::optional<std::string> body;
    std::optional<std::string> error;
    // run() watches this flag alone, so a callback fills in the result before setting it.
    bool done = false;
};

// googletest builds a new fixture for each test, so each one starts with its own server and no
// leftover accounts. The helpers turn the callback-based client into blocking calls: they start a
// request whose callbacks write to an Outcome, pump the client in run(), and return the Outcome by
// value.
class ApiServerTest : public ::testing::Test {
protected:
    ApiServerTest() : server(ludo::server::testing::fastConfig(), true) {}

    // The settings are read from the running server, so port, keys and pin match it, and tests
    // spoil one field at a time. Both base addresses end in a slash and paths are appended without
    // one: apiBaseUrl plus "api/v1/appsetting" gives "/api/api/v1/appsetting", while the raw
    // client asks for "/api/v1/appsetting".
    ApiSettings settings() const {
        const std::string base = "https://127.0.0.1:" + std::to_string(server.apiPort()) + "/";
        return ApiSettings{base + "api/",
                           base + "quill/",
                           server.config().authorizationToken,
                           server.config().requestHashKey,
                           server.tls().pin(),
                           server.tls().certFile().string()};
    }
    // Callbacks are waited for by calling pump() about once a millisecond. After 20 seconds it
    // gives up without a word, leaving body and error empty, which is why the tests assert on one
    // of them before reading it. The steady clock keeps changes of the system time out of the
    // limit.
    static void run(ApiClient& client, const Outcome& o) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!o.done && std::chrono::steady_clock::now() < end) {
            client.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Takes a path relative to apiBaseUrl, unlike get() and quill(), which take the full address.
    // Success fills `body` and failure fills `error`.
    Outcome post(ApiClient& client, const std::string& path, const ApiClient::FormFields& fields) {
        Outcome o;
        client.wsPost(
            settings().apiBaseUrl + path, fields,
            [&](const std::string& b) {
                o.body = b;
                o.done = true;
            },
            [&](const std::string& e) {
                o.error = e;
                o.done = true;
            });
        run(client, o);
        return o;
    }
    // The caller passes the full address, query included, so a test can add query fields or point
    // at another base.
    Outcome get(ApiClient& client, const std::string& url) {
        Outcome o;
        client.wsGet(
            url,
            [&](const std::string& b) {
                o.body = b;
                o.done = true;
            },
            [&](const std::string& e) {
                o.error = e;
                o.done = true;
            });
        run(client, o);
        return o;
    }
    // The client reports these requests through one callback, so `error` is never set here. A
    // failed request shows as an Outcome that is done but has no body.
    Outcome quill(ApiClient& client, const std::string& url) {
        Outcome o;
        client.wsGetQuill(url, [&](std::optional<std::string> b) {
            o.body = std::move(b);
            o.done = true;
        });
        run(client, o);
        return o;
    }

    // A raw HTTPS client, for what the client's own does not show (status codes, headers).
    static std::unique_ptr<httplib::SSLClient> raw(const ServerHarness& on) {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", on.apiPort());
        c->enable_server_certificate_verification(false); // the pin is checked by the tests above
        // The same 20 seconds that run() allows the client's own requests.
        c->set_read_timeout(20);
        return c;
    }
    // Computes the hash with the server's own key and sends the same value in both headers. `f`
    // must hold the very fields the request carries: an empty set for a plain GET, and the form's
    // fields for a POST.
    static httplib::Headers signedHeaders(const ServerHarness& on,
                                          const ludo::server::RequestHash::Fields& f) {
        const std::string hash = ludo::server::RequestHash::of(on.config().requestHashKey, f);
        return {{"Token-Hash", hash}, {"Authorization", hash}};
    }
    // No body also counts as false, so a bare EXPECT_FALSE(status(o)) does not prove that an
    // answer came. Where that matters the body is asserted first, as in the push token test. A
    // body that is not JSON, or has no boolean "status", throws and fails the test.
    static bool status(const Outcome& o) { return o.body && json::parse(*o.body).at("status").as_bool(); }

    // Lives exactly as long as one test. Tests that need another configuration start a second
    // harness beside it.
    ServerHarness server;
};

TEST_F(ApiServerTest, DomainSettingsNameTheGameServerWhenTheHashAndPinAreRight) {
    ApiClient client(settings());
    const Outcome o = get(client, settings().apiBaseUrl + "api/v1/appsetting");
    // An ASSERT, because the next line dereferences the body. The client's error text is printed
    // when there is none.
    ASSERT_TRUE(o.body) << o.error.value_or("");
    const json::value v = json::parse(*o.body);
    const auto& servers = v.at("data").at("servers").as_array();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].at("name").as_string(), "Ludo");
    EXPECT_EQ(servers[0].at("host").as_string(), "127.0.0.1");
    // This is the game server's port, not the API port the request went to.
    EXPECT_EQ(servers[0].at("tcp").as_int64(), server.port());
}

// The refusals surface in two ways: a wrong hash or pin reaches the client's error callback, while
// a wrong token or key comes back as a normal JSON answer whose "status" is false.
TEST_F(ApiServerTest, AWrongHashAWrongTokenAndAWrongPinAreRefused) {
    ApiSettings wrongHash = settings();
    // Only the key changes; the address, the token and the pin stay right, so the hash alone can
    // cause the refusal.
    wrongHash.requestHashKey = "not-the-key";
    ApiClient hashClient(wrongHash);
    const Outcome badHash = get(hashClient, settings().apiBaseUrl + "api/v1/appsetting");
    ASSERT_TRUE(badHash.error);
    // rfind with position 0 is a starts-with test. "HTTP Error: " marks an answer with a refusing
    // status, whereas the pin failure below has the prefix "Error: ".
    EXPECT_EQ(badHash.error->rfind("HTTP Error: ", 0), 0u) << *badHash.error;
    const Outcome badPost = post(hashClient, "api/v1/leaderboard", {{"userId", "1"}});
    ASSERT_TRUE(badPost.error);

    // Query fields take part in the hash.
    ApiClient client(settings());
    const Outcome ok = get(client, settings().apiBaseUrl + "api/v1/appsetting?a=1");
    EXPECT_TRUE(ok.body);

    ApiSettings wrongPin = settings();
    // A pin that cannot match, with everything else right, so the request fails on the pin
    // although its hash would have been accepted.
    wrongPin.pinnedPublicKey = std::string(130, 'a');
    ApiClient pinClient(wrongPin);
    const Outcome badPin = get(pinClient, settings().apiBaseUrl + "api/v1/appsetting");
    ASSERT_TRUE(badPin.error);
    EXPECT_EQ(badPin.error->rfind("Error: ", 0), 0u) << *badPin.error;

    ApiSettings wrongToken = settings();
    wrongToken.authorizationToken = "nope";
    ApiClient tokenClient(wrongToken);
    // The address carries the right key, so the token is the only thing wrong. The check with
    // "key=x" is the reverse: right token, wrong key.
    const Outcome refused =
        quill(tokenClient,
              settings().apiBaseUrlForLudoQuill + "api/v1/ludoquillappsetting?key=" + server.config().apiKey);
    ASSERT_TRUE(refused.body);
    EXPECT_FALSE(json::parse(*refused.body).at("status").as_bool());
    const Outcome wrongKey =
        quill(client, settings().apiBaseUrlForLudoQuill + "api/v1/ludoquillappsetting?key=x");
    ASSERT_TRUE(wrongKey.body);
    EXPECT_FALSE(json::parse(*wrongKey.body).at("status").as_bool());
}

TEST_F(ApiServerTest, GameAndAdvertSettingsAnswerThePlainRequests) {
    ApiClient client(settings());
    // These two settings requests carry the key in the query string. The install report further
    // down goes through the ordinary POST instead.
    const std::string key = "?key=" + server.config().apiKey;
    const Outcome game =
        quill(client, settings().apiBaseUrlForLudoQuill + "api/v1/ludoquillappsetting" + key);
    ASSERT_TRUE(game.body);
    const json::value g = json::parse(*game.body);
    EXPECT_TRUE(g.at("status").as_bool());
    EXPECT_FALSE(g.at("data").at("maintenance").as_bool());
    const Outcome ads = quill(client, settings().apiBaseUrlForLudoQuill + "api/v1/ludoquilladmanage" + key);
    ASSERT_TRUE(ads.body);
    EXPECT_TRUE(json::parse(*ads.body).at("data").is_object());
    const Outcome install = post(client, "api/v1/installreferrer",
                                 {{"appName", "ludo"}, {"versionCode", "100"}, {"deviceId", "d-1"}});
    ASSERT_TRUE(install.body);
    EXPECT_TRUE(json::parse(*install.body).at("status").as_bool());
}

// Verification needs two values that travel separately: "data" in the answer to the send request
// gives the code naming the attempt, and the one-time code itself is read from the server's log.
// The handler is then tried with a wrong, a right and a used code, in that order.
TEST_F(ApiServerTest, OneTimeCodesGoToTheLogAndVerifyTheAddress) {
    const std::string token = server.seed("otp@example.com", "secret-1", "Otp");
    // Capturing starts before the send request, since the line with the one-time code is written
    // while that request is handled.
    ludo::testsupport::ServerLogCapture capture(64);
    const auto& ring = capture.ring();
    ApiClient client(settings());
    const Outcome sent = post(client, "api/v1/verification-email-otp-send",
                              {{"token", token}, {"emailid", "otp@example.com"}});
    ASSERT_TRUE(sent.body);
    const json::value s = json::parse(*sent.body);
    ASSERT_TRUE(s.at("status").as_bool());
    const std::string code(s.at("data").as_string());
    std::string otp;
    // Six characters are taken after the line's last space, which leaves out the line ending. If
    // several lines match, the latest wins; if none does, `otp` stays empty and the size check
    // fails.
    for (const std::string& line : ring->last_formatted())
        if (const auto at = line.find("one-time code for user"); at != std::string::npos)
            otp = line.substr(line.find_last_of(' ') + 1, 6);
    ASSERT_EQ(otp.size(), 6u);

    // The wrong guess must differ from the real code, so "111111" stands in when the real one
    // happens to be "000000".
    const Outcome wrong =
        post(client, "api/v1/verification-email-otp/handler",
             {{"token", token}, {"code", code}, {"otp", otp == "000000" ? "111111" : "000000"}});
    ASSERT_TRUE(wrong.body);
    EXPECT_FALSE(json::parse(*wrong.body).at("status").as_bool());
    // This also shows two more things: the wrong guess just before did not use the code up, and
    // spaces around the digits are tolerated.
    const Outcome right = post(client, "api/v1/verification-email-otp/handler",
                               {{"token", token}, {"code", code}, {"otp", " " + otp + " "}});
    ASSERT_TRUE(right.body);
    EXPECT_TRUE(json::parse(*right.body).at("status").as_bool());
    // Read from the database, so the answer's "status" is not the only evidence.
    EXPECT_TRUE(server.db().accountByUserName("otp@example.com")->emailVerify);
    // A code works once.
    const Outcome again = post(client, "api/v1/verification-email-otp/handler",
                               {{"token", token}, {"code", code}, {"otp", otp}});
    EXPECT_FALSE(json::parse(*again.body).at("status").as_bool());
}

TEST_F(ApiServerTest, WithdrawalsTakeTheBalanceAndACancelGivesItBack) {
    const std::string token = server.seed("cash@example.com", "secret-1", "Cash");
    // A seeded account starts with 100, so the balance is now 1000, the figure the later sums
    // start from.
    ASSERT_TRUE(server.db().addBalance(server.db().accountByUserName("cash@example.com")->id, 900));
    ApiClient client(settings());
    // 5000 is more than the 1000 available. The 700 checked after the next request shows that this
    // refusal took nothing.
    const Outcome tooMuch = post(client, "api/v1/make-withdraw-req", {{"token", token}, {"amount", "5000"}});
    EXPECT_FALSE(json::parse(*tooMuch.body).at("status").as_bool());
    const Outcome made = post(client, "api/v1/make-withdraw-req", {{"token", token}, {"amount", "300"}});
    ASSERT_TRUE(made.body);
    ASSERT_TRUE(json::parse(*made.body).at("status").as_bool());
    // The amount is taken when the request is made, not when it is settled: 1000 - 300 = 700.
    EXPECT_DOUBLE_EQ(server.db().accountByUserName("cash@example.com")->totalAmount, 700);
    const Outcome list =
        post(client, "api/v1/withdraw-req-list", {{"token", token}, {"p", "0"}, {"n", "20"}});
    const json::value l = json::parse(*list.body);
    // One row only, so the refused 5000 left no request behind.
    ASSERT_EQ(l.at("data").as_array().size(), 1u);
    EXPECT_EQ(l.at("data").as_array()[0].at("status").as_string(), "Pending");
    const std::string id = std::to_string(l.at("data").as_array()[0].at("id").as_int64());
    // The first cancel succeeds and the same call again is refused. The balance must end at 1000;
    // a second refund would make it 1300.
    EXPECT_TRUE(json::parse(*post(client, "api/v1/cancel-withdraw-req", {{"token", token}, {"id", id}}).body)
                    .at("status")
                    .as_bool());
    EXPECT_FALSE(json::parse(*post(client, "api/v1/cancel-withdraw-req", {{"token", token}, {"id", id}}).body)
                     .at("status")
                     .as_bool());
    EXPECT_DOUBLE_EQ(server.db().accountByUserName("cash@example.com")->totalAmount, 1000);
    // The request hash is right here and only the player's token is unknown, so the refusal
    // arrives as a JSON body and not as an HTTP error.
    const Outcome noToken = post(client, "api/v1/withdraw-req-list", {{"token", "bogus"}});
    EXPECT_FALSE(json::parse(*noToken.body).at("status").as_bool());
}

TEST_F(ApiServerTest, KycSubmissionsAreListedAndAPictureUploadChangesTheProfile) {
    const std::string token = server.seed("kyc@example.com", "secret-1", "Kyc");
    ApiClient client(settings());
    Outcome submitted;
    // This overload of wsPost reports through one optional body, so the post() helper does not fit
    // and the Outcome is filled and waited for by hand.
    client.wsPost(settings().apiBaseUrl + "api/v1/kycbank/handler",
                  {{"token", token},
                   {"bank.id", "2"},
                   {"acHolderName", "Kyc"},
                   {"accountNumber", "123"},
                   {"ifsc", "X1"}},
                  std::nullopt, [&](std::optional<std::string> b) {
                      submitted.body = std::move(b);
                      submitted.done = true;
                  });
    run(client, submitted);
    ASSERT_TRUE(submitted.body);
    EXPECT_TRUE(json::parse(*submitted.body).at("status").as_bool());
    const Outcome listed = post(client, "api/v1/getkycbank", {{"token", token}});
    const json::value l = json::parse(*listed.body);
    ASSERT_EQ(l.at("data").as_array().size(), 1u);
    EXPECT_EQ(l.at("data").as_array()[0].at("accountNumber").as_string(), "123");
    // The flat field "bank.id" sent as the text "2" comes back as a nested object with a number.
    EXPECT_EQ(l.at("data").as_array()[0].at("bank").at("id").as_int64(), 2);

    Outcome uploaded;
    // The upload call takes no token and no callback: the client gets the token from this source
    // and hands the answer to the function set next. Both must be in place before UploadFileByte
    // is called.
    client.setAccessTokenSource([&] { return token; });
    client.setUploadImageDone([&](const std::string& b) {
        uploaded.body = b;
        uploaded.done = true;
    });
    std::vector<std::uint8_t> jpeg{0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 'J',  'F',
                                   'I',  'F',  0,    1,    1, 0,    0xff, 0xd9};
    client.UploadFileByte(settings().apiBaseUrl + "api/v1/profileimageupdate", jpeg);
    run(client, uploaded);
    ASSERT_TRUE(uploaded.body);
    const json::value u = json::parse(*uploaded.body);
    ASSERT_TRUE(u.at("status").as_bool());
    const std::string url(u.at("data").as_string());
    EXPECT_EQ(url.rfind("https://", 0), 0u);
    // The account must hold exactly the address the client was told, so later profile reads agree
    // with this answer.
    EXPECT_EQ(server.db().accountByUserName("kyc@example.com")->image, url);
}

} // namespace

namespace {

TEST_F(ApiServerTest, ARequestIsAnsweredPromptlyWhileManyConnectionsStaySilent) {
    // More silent peers than the library's fixed pool ever had workers, each holding one in its TLS
    // handshake; the request must not queue behind them.
    std::vector<std::unique_ptr<SilentPeer>> silent;
    // The vector keeps all 200 sockets open until the test ends; a peer dropped earlier would
    // release whatever it occupies. The peers sit behind unique_ptr because they can be neither
    // copied nor moved.
    for (int i = 0; i < 200; ++i) {
        silent.push_back(std::make_unique<SilentPeer>(server.apiPort()));
        ASSERT_TRUE(silent.back()->connected());
    }
    ApiClient client(settings());
    // The clock starts after the last peer has connected, so only the request itself is measured.
    const auto start = std::chrono::steady_clock::now();
    const Outcome o = get(client, settings().apiBaseUrl + "api/v1/appsetting");
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(o.body) << o.error.value_or("no answer");
    // A loose bound: stalled, the request waits for the silent peers' timeouts (many seconds).
    EXPECT_LT(took, std::chrono::seconds(2));
}

TEST_F(ApiServerTest, SilentAndIdleConnectionsAreClosedSoon) {
    // The server's own read timeout plus two seconds of slack, so the check follows the
    // configuration instead of a fixed time.
    const auto limit = std::chrono::seconds(server.config().apiReadTimeoutSeconds) + std::chrono::seconds(2);
    // Connected and silent: the TLS handshake waits for the read timeout only.
    SilentPeer silent(server.apiPort());
    ASSERT_TRUE(silent.connected());
    EXPECT_TRUE(silent.closedWithin(std::chrono::duration_cast<std::chrono::milliseconds>(limit)));
    // After an answer, a kept-alive connection with nothing more to ask is closed after the keep-alive
    // time.
    const std::string hash = ludo::server::RequestHash::of(server.config().requestHashKey, {});
    TlsPeer kept(server.apiPort());
    // The hash covers no fields because the address has no query. HTTP/1.1 keeps a connection open
    // unless a header says otherwise, and none does here.
    ASSERT_TRUE(kept.send("GET /api/v1/appsetting HTTP/1.1\r\nHost: 127.0.0.1\r\nToken-Hash: " + hash +
                          "\r\nAuthorization: " + hash + "\r\n\r\n"));
    // The answer has to be a 200 before the close is timed; otherwise a refused request could
    // account for the closed connection.
    EXPECT_EQ(kept.receiveSome().rfind("HTTP/1.1 200", 0), 0u);
    // What remains of the answer is skipped by closedWithin(), so only the end of the stream
    // counts.
    EXPECT_TRUE(kept.closedWithin(std::chrono::seconds(server.config().apiKeepAliveSeconds) +
                                  std::chrono::seconds(2)));
    // The client's own transfers notice such a close and connect again.
    ApiClient client(settings());
    ASSERT_TRUE(get(client, settings().apiBaseUrl + "api/v1/appsetting").body);
    // Half a second beyond the keep-alive time, so the server has given up the connection the
    // first request used. The same client object must then succeed again.
    std::this_thread::sleep_for(std::chrono::seconds(server.config().apiKeepAliveSeconds) +
                                std::chrono::milliseconds(500));
    const Outcome again = get(client, settings().apiBaseUrl + "api/v1/appsetting");
    EXPECT_TRUE(again.body) << again.error.value_or("");
}

TEST_F(ApiServerTest, EveryAnswerForbidsContentSniffing) {
    auto c = raw(server);
    // One row for each kind of answer, so the header cannot depend on which handler ran or on
    // whether one ran at all.
    const std::vector<std::pair<std::string, httplib::Headers>> requests{
        {"/api/v1/appsetting", signedHeaders(server, {})}, // a JSON answer
        {"/api/v1/appsetting", {}},                        // refused, 401
        {"/privacy-policy.php", {}},                       // a page
        {"/no/such/path", {}},                             // 404
    };
    for (const auto& [path, headers] : requests) {
        auto res = c->Get(path, headers);
        // An httplib result is true whenever an answer came, whatever its status. It is false only
        // when the exchange itself failed, so the 401 and 404 rows pass this line.
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff") << path << " " << res->status;
    }
}

TEST_F(ApiServerTest, ADatabaseFailureIsLoggedAndTheClientGetsAPlainError) {
    // Declared before the server that uses it, so the directory is removed only after that server
    // has been destroyed.
    ludo::app::test::TempDir dir("ludo-api");
    ludo::server::ServerConfig config = ludo::server::testing::fastConfig();
    // The database must be a real file here, because a second SQLite connection opens it by path
    // below.
    config.databasePath = (dir.path() / "broken.sqlite").string();
    // A server of its own, so the fixture's database is left alone.
    ServerHarness broken(config, true);
    // Another connection takes a table away under the server's feet.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(config.databasePath.c_str(), &other), SQLITE_OK);
    // The table goes after the server has started and before the first install report, so the
    // failure happens while a request is being handled.
    ASSERT_EQ(sqlite3_exec(other, "DROP TABLE installs", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    ludo::testsupport::ServerLogCapture capture(64);
    const auto& ring = capture.ring();
    auto c = raw(broken);
    const httplib::Params form{{"deviceId", "d-1"}};
    // The field is given twice, once for the hash and once as the form. If the two differed, the
    // request would be refused for its hash and never reach the database.
    auto res = c->Post("/api/v1/installreferrer", signedHeaders(broken, {{"deviceId", "d-1"}}), form);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    // The SQLite message is "no such table: installs". Neither the table's name nor the word SQL
    // may show up in a header value, and the body is checked for the name below.
    for (const auto& [name, value] : res->headers) {
        EXPECT_EQ(value.find("installs"), std::string::npos) << name << ": " << value;
        EXPECT_EQ(value.find("SQL"), std::string::npos) << name << ": " << value;
    }
    // cpp-httplib can put the text of an uncaught exception in a header of this name, so its
    // absence shows that the failure was answered by the server's own handling.
    EXPECT_FALSE(res->has_header("EXCEPTION_WHAT"));
    EXPECT_EQ(res->body.find("installs"), std::string::npos) << res->body;
    const json::value body = json::parse(res->body);
    EXPECT_FALSE(body.at("status").as_bool());
    // Both texts must stand in the same log line: the request's name, so the failure can be
    // traced, and the database's own message.
    bool logged = false;
    for (const std::string& line : ring->last_formatted())
        logged = logged || (line.find("installreferrer") != std::string::npos &&
                            line.find("no such table: installs") != std::string::npos);
    EXPECT_TRUE(logged);
}

// Two tokens are in play: on this endpoint "token" is the push token to be stored, and the
// player's access token travels as "user.token". Other endpoints use "token" for the access token.
TEST_F(ApiServerTest, APushTokenIsStoredOnlyWithThatPlayersAccessToken) {
    const std::string ann = server.seed("ann@example.com", "secret-1", "Ann");
    const std::string bob = server.seed("bob@example.com", "secret-2", "Bob");
    ApiClient client(settings());
    struct Case {
        const char* what;
        ApiClient::FormFields fields;
    };
    // The rows name the same player and differ only in the access token: absent, unknown, or valid
    // but belonging to Bob. The last one matters most, because a check that the token merely
    // exists would let it through.
    const std::vector<Case> refused{
        {"no access token", {{"user.userName", "ann@example.com"}, {"token", "push-x"}}},
        {"a wrong access token",
         {{"user.userName", "ann@example.com"}, {"user.token", "f00d"}, {"token", "push-x"}}},
        {"another player's access token",
         {{"user.userName", "ann@example.com"}, {"user.token", bob}, {"token", "push-x"}}},
    };
    for (const Case& c : refused) {
        const Outcome o = post(client, "api/v1/fcm", c.fields);
        ASSERT_TRUE(o.body) << c.what;
        EXPECT_FALSE(status(o)) << c.what;
        // Checked after each row, so a token stored by mistake is blamed on the case that caused
        // it.
        EXPECT_FALSE(server.db().pushToken("ann@example.com")) << c.what;
    }
    // Bob's valid access token must not have stored the value under his own name either.
    EXPECT_FALSE(server.db().pushToken("bob@example.com"));

    const Outcome ok = post(client, "api/v1/fcm",
                            {{"user.userName", "ann@example.com"}, {"user.token", ann}, {"token", "push-a"}});
    EXPECT_TRUE(status(ok));
    EXPECT_EQ(server.db().pushToken("ann@example.com").value_or(""), "push-a");
}

TEST_F(ApiServerTest, NumberFieldsMustBeWholeDecimalTextsInRange) {
    const std::string token = server.seed("num@example.com", "secret-1", "Num");
    ASSERT_TRUE(server.db().addBalance(server.db().accountByUserName("num@example.com")->id, 900));
    ApiClient client(settings());
    // Reads the account again at each call, so it shows the stored balance and not an earlier
    // copy.
    auto balance = [&] { return server.db().accountByUserName("num@example.com")->totalAmount; };
    // The texts mix other notations, stray signs, spaces and tails with plain numbers outside the
    // limits. "200abc" shows why the whole text must count: a parser that stops at the first
    // letter would read 200, which meets the minimum and is covered by the balance. "199.99" is
    // just under the minimum and "200.125" has three decimals.
    for (const char* amount :
         {"0x10", "2abc", "1e1", "16 ",      " 16", "+16",  "16.", ".5",     "inf",     "nan",
          "-16",  "0",    "0.5", "10000001", "1,5", "１６", "",    "199.99", "200.125", "200abc"}) {
        const Outcome o = post(client, "api/v1/make-withdraw-req", {{"token", token}, {"amount", amount}});
        EXPECT_FALSE(status(o)) << "amount \"" << amount << "\"";
    }
    // None of the texts above took anything: 100 seeded + 900 added.
    EXPECT_DOUBLE_EQ(balance(), 1000);
    // A fraction is fine when it is well formed and in range: 1000 - 212.5 = 787.5.
    const Outcome made = post(client, "api/v1/make-withdraw-req", {{"token", token}, {"amount", "212.5"}});
    ASSERT_TRUE(status(made));
    EXPECT_DOUBLE_EQ(balance(), 787.5);

    const std::string id = std::to_string(json::parse(*made.body).at("data").at("id").as_int64());
    // The wrong texts, except the last, are built around the real id, so a lenient parser would
    // find and cancel this very request. With id 1 they are "1abc", " 1", "+1", "1.0" and "0x1".
    // The last one is too large for a 64-bit integer.
    for (const std::string& wrong : std::vector<std::string>{id + "abc", " " + id, "+" + id, id + ".0",
                                                             "0x" + id, "99999999999999999999"}) {
        const Outcome o = post(client, "api/v1/cancel-withdraw-req", {{"token", token}, {"id", wrong}});
        EXPECT_FALSE(status(o)) << "id \"" << wrong << "\"";
    }
    EXPECT_DOUBLE_EQ(balance(), 787.5);
    // The untouched id still works, which shows that the refused attempts did not settle the
    // request.
    EXPECT_TRUE(status(post(client, "api/v1/cancel-withdraw-req", {{"token", token}, {"id", id}})));
    EXPECT_DOUBLE_EQ(balance(), 1000);

    // The bank's position in the drop-down.
    for (const char* bankId : {"2abc", "0x2", "", "-1"}) {
        // A new Outcome for each pass; one left over with `done` set would end run() before this
        // answer came.
        Outcome o;
        client.wsPost(settings().apiBaseUrl + "api/v1/kycbank/handler",
                      {{"token", token},
                       {"bank.id", bankId},
                       {"acHolderName", "Num"},
                       {"accountNumber", "1"},
                       {"ifsc", "X1"}},
                      std::nullopt, [&](std::optional<std::string> b) {
                          o.body = std::move(b);
                          o.done = true;
                      });
        run(client, o);
        EXPECT_FALSE(status(o)) << "bank.id \"" << bankId << "\"";
    }
    // An empty list shows that the refused submissions were not stored in some other form.
    const Outcome listed = post(client, "api/v1/getkycbank", {{"token", token}});
    EXPECT_TRUE(json::parse(*listed.body).at("data").as_array().empty());
}

// ---- the development identity provider, followed as a browser and a desktop client would ----

// What a shell command prints (the real openssl computes what the provider must agree with).
std::string shell(const std::string& command) {
    // The commands run on the test machine, which must have the openssl program as well as tr and
    // printf.
    return ludo::testsupport::shellOutput(command);
}

// A PKCE verifier and its S256 challenge, both made by openssl.
struct Pkce {
    std::string verifier, challenge;
    // Each object is a new random pair, so two of them in one test serve as a right and a wrong
    // verifier.
    Pkce() {
        // 48 random bytes give 64 base64 characters, within the 43 to 128 that PKCE allows. The
        // first tr turns them into the URL alphabet and the second removes padding and line
        // breaks, so the text can also stand between single quotes in the next command.
        verifier = shell("openssl rand -base64 48 | tr '+/' '-_' | tr -d '=\\n'");
        // printf '%s' adds no newline, which would change the digest. The 32 bytes of SHA-256
        // become 44 base64 characters, of which the last is padding, so the challenge has 43.
        challenge = shell("printf '%s' '" + verifier +
                          "' | openssl dgst -sha256 -binary | openssl base64 -A | tr '+/' '-_' | tr -d '='");
    }
};

// "&amp;" has to be replaced last. Done first, it would turn "&amp;lt;" into "&lt;" and then into
// "<", although the page meant the text "&lt;".
std::string unescapeHtml(std::string s) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"&quot;", "\""},
                                   {"&#39;", "'"},
                                   {"&lt;", "<"},
                                   {"&gt;", ">"},
                                   {"&amp;", "&"}}) {
        // The search goes on behind the replacement, so text just produced is not matched again by
        // the same rule.
        for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    }
    return s;
}

// The forms of a page: their action and hidden fields, in order.
struct Form {
    // Kept as it stands in the page: unlike the hidden values, it is not unescaped.
    std::string action;
    httplib::Params fields;
    // The markup between the form's tags, kept so that approve() can find the button in it.
    std::string text;
};
// Matches the exact markup the provider writes, attribute order included, so changing that page
// means changing these patterns. Visible inputs are not collected; callers supply those as extra
// fields.
std::vector<Form> formsOf(const std::string& page) {
    std::vector<Form> forms;
    // The lazy group ends at the first closing tag, so neighbouring forms do not merge. In this
    // regex grammar a dot does not match a line break, so a form has to stand on one line to be
    // found.
    static const std::regex form(R"re(<form method="post" action="([^"]+)">(.*?)</form>)re");
    static const std::regex hidden(R"re(<input type="hidden" name="([^"]+)" value="([^"]*)">)re");
    for (std::sregex_iterator f(page.begin(), page.end(), form), end; f != end; ++f) {
        Form out{(*f)[1], {}, (*f)[2]};
        // The matches point into out.text, so this loop has to finish before `out` is moved into
        // the list. The default-constructed `end` serves as the end mark for both loops.
        for (std::sregex_iterator h(out.text.begin(), out.text.end(), hidden); h != end; ++h)
            out.fields.emplace((*h)[1], unescapeHtml((*h)[2]));
        forms.push_back(std::move(out));
    }
    return forms;
}

// An address without a "?" gives no parameters, and so does the empty string approve() returns on
// failure. The parser undoes percent-encoding; it belongs to httplib's internal namespace, so a
// library upgrade may change it.
httplib::Params queryOf(const std::string& location) {
    httplib::Params q;
    const auto at = location.find('?');
    if (at != std::string::npos) httplib::detail::parse_query_text(location.substr(at + 1), q);
    return q;
}

// The helpers follow the order of a sign-in: approve() opens the page and submits a form,
// exchange() trades the resulting code for tokens, signIn() joins the two with a new PKCE pair,
// and registerSocial() presents the access token to the game server.
class DevIdentityProviderTest : public ApiServerTest {
protected:
    // Nothing has to listen on this port, because the tests read the address from the Location
    // header and do not follow it.
    static constexpr const char* kRedirect = "http://127.0.0.1:53682/callback";

    // The state is made from the verifier's first eight characters, so a test holding the pair can
    // work out which state must come back. Redirect and method can be replaced to build requests
    // the provider must refuse.
    httplib::Params authorizeQuery(const Pkce& pkce, const std::string& redirect = kRedirect,
                                   const std::string& method = "S256") const {
        return {{"client_id", "ludo-desktop-dev"},
                {"redirect_uri", redirect},
                {"state", "st-" + pkce.verifier.substr(0, 8)},
                {"code_challenge", pkce.challenge},
                {"code_challenge_method", method},
                {"response_type", "code"}};
    }

    /// Opens the authorize page, submits the form picked by `pick` with `extra` fields, and returns the
    /// redirect's address; empty when there was none.
    std::string approve(const std::string& provider, const Pkce& pkce, std::size_t pick,
                        const httplib::Params& extra = {}) {
        auto http = raw(server);
        const auto page = http->Get(
            httplib::append_query_params("/dev-idp/" + provider + "/authorize", authorizeQuery(pkce)));
        if (!page || page->status != 200) return {};
        auto forms = formsOf(page->body);
        // An index beyond the page's forms gives the empty string, as does a page that was
        // refused.
        if (pick >= forms.size()) return {};
        httplib::Params fields = forms[pick].fields;
        // Params is a multimap, so these fields are added beside the hidden ones and do not
        // replace a field of the same name.
        for (const auto& kv : extra)
            fields.insert(kv);
        // A browser also sends the name and value of the button that was pressed. The hidden-field
        // pattern does not pick that up, so it is read from the form's markup and added here.
        static const std::regex button(R"re(name="action" value="([a-z]+)")re");
        std::smatch m;
        if (std::regex_search(forms[pick].text, m, button)) fields.emplace("action", m[1]);
        const auto back = http->Post(forms[pick].action, fields);
        // Only a 302 counts as the redirect; any other answer gives the empty string.
        if (!back || back->status != 302) return {};
        return back->get_header_value("Location");
    }

    // Uses a new connection for each exchange and returns the raw result, so callers can check
    // refusals as well as successes. The redirect is sent again because the provider compares it
    // with the one the code was issued for.
    httplib::Result exchange(const std::string& provider, const std::string& code,
                             const std::string& verifier, const std::string& redirect = kRedirect) {
        return raw(server)->Post("/dev-idp/" + provider + "/token",
                                 httplib::Params{{"grant_type", "authorization_code"},
                                                 {"code", code},
                                                 {"redirect_uri", redirect},
                                                 {"client_id", "ludo-desktop-dev"},
                                                 {"code_verifier", verifier}});
    }

    /// The whole flow for the person of form `pick`: the access token and what the token endpoint said.
    json::object signIn(const std::string& provider, std::size_t pick, const httplib::Params& extra = {}) {
        const Pkce pkce;
        const std::string location = approve(provider, pkce, pick, extra);
        EXPECT_EQ(location.rfind(std::string(kRedirect) + "?", 0), 0u) << location;
        const auto q = queryOf(location);
        EXPECT_EQ(q.find("state")->second, "st-" + pkce.verifier.substr(0, 8));
        // A missing code is sent as an empty one, so the token endpoint's refusal becomes the
        // reported failure.
        const auto res = exchange(provider, q.count("code") ? q.find("code")->second : "", pkce.verifier);
        if (!res || res->status != 200) {
            // ASSERT macros need a function returning void, so the failure is recorded and an
            // empty object returned. Callers assert that "access_token" is present before using
            // it.
            ADD_FAILURE() << (res ? res->body : "no answer");
            return {};
        }
        return json::parse(res->body).as_object();
    }

    /// "_register" on the game server as the client sends it after a social sign-in.
    std::pair<std::string, int> registerSocial(const std::string& type, const std::string& id,
                                               const std::string& accessToken) {
        // Returns the refusal's message with id 0, or an empty message with the account's id. A
        // timeout gives an empty message and id 0, so only an id above zero proves success.
        ludo::server::testing::Client c(server);
        if (!c.waitFor("_connection")) return {};
        ludo::net::PvObject p;
        p.PutUtfString("email", "");
        // Deliberately not the name the provider knows, so a test can tell which of the two ended
        // up in the account.
        p.PutUtfString("fullName", "Claimed Name");
        p.PutUtfString("socialId", id);
        p.PutUtfString("socialType", type);
        p.PutUtfString("accessToken", accessToken);
        c.pvs.register_("LUDO_LOBBY", id, "dev-social-password", p);
        // Waits for either outcome; waiting for the profile alone would run into the timeout on
        // each refusal.
        if (!c.until([&] { return c.last("_register_error") || c.last("PROFILE_EVENT"); })) return {};
        if (const auto* e = c.last("_register_error")) return {e->Data().GetUtfString("message"), 0};
        return {"", c.last("PROFILE_EVENT")->Data().GetInt("id")};
    }
};

TEST_F(DevIdentityProviderTest, GoogleSignInWithPkceEndsInTheSameGameAccountEachTime) {
    int account = 0;
    std::string subject;
    // The first round records the provider's id and the game account, and the second must arrive
    // at the same ones. In round 0 those two comparisons hold trivially.
    for (int round = 0; round < 2; ++round) {
        const json::object t = signIn("google", 0); // the first one-click person
        ASSERT_TRUE(t.contains("access_token"));
        EXPECT_EQ(t.at("token_type").as_string(), "Bearer");
        EXPECT_GT(t.at("expires_in").as_int64(), 0);
        const std::string token(t.at("access_token").as_string());

        auto http = raw(server);
        const auto info = http->Get("/dev-idp/google/userinfo", {{"Authorization", "Bearer " + token}});
        ASSERT_TRUE(info);
        ASSERT_EQ(info->status, 200);
        const json::value who = json::parse(info->body);
        EXPECT_EQ(who.at("email").as_string(), "asha@dev.ludo.test");
        EXPECT_EQ(who.at("name").as_string(), "Asha Developer");
        EXPECT_TRUE(who.as_object().contains("picture"));
        const std::string sub(who.at("sub").as_string());
        if (round == 0) subject = sub;
        EXPECT_EQ(sub, subject); // the same person is the same id at the provider

        // The ID token's claims, decoded by openssl.
        const std::string idToken(t.at("id_token").as_string());
        // A JWT is three parts joined by dots: header, claims and signature. The text after the
        // first dot is kept, then cut at the next one.
        std::string claims = idToken.substr(idToken.find('.') + 1);
        claims = claims.substr(0, claims.find('.'));
        // JWT parts drop the base64 padding, which openssl wants back. A part of 42 characters,
        // for instance, gets two "=" to reach 44.
        while (claims.size() % 4)
            claims += '=';
        const json::value c =
            json::parse(shell("printf '%s' '" + claims + "' | tr '_-' '/+' | openssl base64 -d -A"));
        EXPECT_EQ(c.at("sub").as_string(), sub);
        EXPECT_EQ(c.at("aud").as_string(), "ludo-desktop-dev");
        EXPECT_EQ(c.at("email").as_string(), "asha@dev.ludo.test");

        const auto [refusal, id] = registerSocial("GOOGLE", sub, token);
        ASSERT_EQ(refusal, "");
        if (round == 0) account = id;
        EXPECT_EQ(id, account);
        // The token vouches for its own person only.
        EXPECT_NE(registerSocial("GOOGLE", sub + "0", token).first, "");
        EXPECT_NE(registerSocial("FACEBOOK", sub, token).first, "");
    }
    // The name came from the provider, not from the "Claimed Name" the client sent with the
    // registration.
    EXPECT_EQ(server.db().accountById(account)->fullName, "Asha Developer");
}

TEST_F(DevIdentityProviderTest, FacebookSignInAsAFreeFormPersonAndItsGraphRequest) {
    // Form 3 is the one for a person typed in by hand, after the one-click people. Its name and
    // email are visible inputs, so they are passed as extra fields.
    const json::object t = signIn("facebook", 3, {{"name", "Dana Tester"}, {"email", "dana@example.com"}});
    ASSERT_TRUE(t.contains("access_token"));
    const std::string token(t.at("access_token").as_string());
    auto http = raw(server);
    const auto me =
        http->Get("/dev-idp/graph/me?fields=id,first_name,last_name,email,picture&access_token=" + token);
    ASSERT_TRUE(me);
    ASSERT_EQ(me->status, 200) << me->body;
    const json::value v = json::parse(me->body);
    // The single name typed in the form is split for this request: "Dana Tester" becomes "Dana"
    // and "Tester".
    EXPECT_EQ(v.at("first_name").as_string(), "Dana");
    EXPECT_EQ(v.at("last_name").as_string(), "Tester");
    EXPECT_EQ(v.at("email").as_string(), "dana@example.com");
    EXPECT_TRUE(v.at("picture").at("data").as_object().contains("url"));
    const std::string id(v.at("id").as_string());
    // The "fields" parameter selects what is returned, so the undivided name has to be asked for
    // by its own field.
    const auto named = http->Get("/dev-idp/graph/me?fields=name&access_token=" + token);
    EXPECT_EQ(json::parse(named->body).at("name").as_string(), "Dana Tester");

    const auto [refusal, account] = registerSocial("FACEBOOK", id, token);
    EXPECT_EQ(refusal, "");
    // An empty refusal could also mean a timeout; an id above zero rules that out.
    EXPECT_GT(account, 0);
    // Tokens of one provider say nothing at the other's endpoints.
    const auto google = http->Get("/dev-idp/google/userinfo", {{"Authorization", "Bearer " + token}});
    // The two providers refuse in different ways: a bad token gives 401 at this endpoint and 400
    // at the graph endpoint below.
    EXPECT_EQ(google->status, 401);
    const auto none = http->Get("/dev-idp/graph/me?fields=id&access_token=made-up");
    EXPECT_EQ(none->status, 400);
    EXPECT_FALSE(json::parse(none->body).as_object().contains("id"));
}

TEST_F(DevIdentityProviderTest, ACodeNeedsItsVerifierWorksOnceAndNotLate) {
    // Each row gets one thing wrong and leaves the rest right, so the refusal can only come from
    // that one.
    struct Case {
        const char* what;
        bool rightVerifier;
        const char* provider;
        std::string redirect;
    } cases[] = {{"wrong verifier", false, "google", kRedirect},
                 {"other provider", true, "facebook", kRedirect},
                 {"other redirect", true, "google", "http://127.0.0.1:53683/callback"}};
    for (const Case& k : cases) {
        // `other` supplies a well-formed verifier that does not belong to the challenge the code
        // was issued with.
        const Pkce pkce, other;
        const auto q = queryOf(approve("google", pkce, 1));
        ASSERT_TRUE(q.count("code")) << k.what;
        const std::string code = q.find("code")->second;
        const auto bad =
            exchange(k.provider, code, k.rightVerifier ? pkce.verifier : other.verifier, k.redirect);
        ASSERT_TRUE(bad);
        EXPECT_EQ(bad->status, 400) << k.what;
        EXPECT_EQ(json::parse(bad->body).at("error").as_string(), "invalid_grant") << k.what;
        // A refused exchange used the code up: the right one with it fails too.
        const auto after = exchange("google", code, pkce.verifier);
        EXPECT_EQ(after->status, 400) << k.what;
    }
    // A good exchange works once.
    const Pkce pkce;
    const std::string code = queryOf(approve("google", pkce, 2)).find("code")->second;
    EXPECT_EQ(exchange("google", code, pkce.verifier)->status, 200);
    EXPECT_EQ(exchange("google", code, pkce.verifier)->status, 400);
    // A code past its short life is refused.
    ludo::server::ProviderCode late;
    late.identity = {"google", "1", "Late", "late@example.com", ""};
    late.clientId = "ludo-desktop-dev";
    late.redirectUri = kRedirect;
    late.codeChallenge = pkce.challenge;
    // The code is put straight into the database with client, redirect and challenge all matching
    // the exchange below. It expired one second ago, which leaves its age as the only reason to
    // refuse it.
    late.expiresAt = static_cast<std::int64_t>(std::time(nullptr)) - 1;
    server.db().storeProviderCode("late-code", late);
    EXPECT_EQ(exchange("google", "late-code", pkce.verifier)->status, 400);
}

TEST_F(DevIdentityProviderTest, TheAuthorizePageRedirectsOnlyToLoopbackAndCancelIsAccessDenied) {
    const Pkce pkce;
    // The provider's own computation must agree with the one openssl made from the same verifier.
    EXPECT_EQ(ludo::server::DevIdentityProvider::challengeOf(pkce.verifier), pkce.challenge);
    auto http = raw(server);
    struct Case {
        std::string redirect, method;
    } refused[] = {{"https://evil.example/callback", "S256"},     {"http://localhost:53682/callback", "S256"},
                   {"http://127.0.0.1/callback", "S256"},         {"http://127.0.0.1:99999/callback", "S256"},
                   {"http://127.0.0.1:80@evil.example/", "S256"}, {kRedirect, "plain"}};
    for (const Case& k : refused) {
        const auto page = http->Get(httplib::append_query_params("/dev-idp/google/authorize",
                                                                 authorizeQuery(pkce, k.redirect, k.method)));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 400) << k.redirect << " " << k.method;
        // A refused redirect must not be used even to report the error, so the answer has to be a
        // plain 400 with no address to go to.
        EXPECT_FALSE(page->has_header("Location"));
        // Nor can the approve step be reached around the page.
        httplib::Params fields = authorizeQuery(pkce, k.redirect, k.method);
        // These are the fields a submitted form adds to the query, so the direct POST fails for
        // its redirect or method and not for being incomplete.
        fields.emplace("identity", "asha");
        fields.emplace("action", "approve");
        const auto back = http->Post("/dev-idp/google/approve", fields);
        EXPECT_EQ(back->status, 400) << k.redirect;
    }
    const std::string cancelled = approve("google", pkce, 4); // the last form: Cancel
    const auto q = queryOf(cancelled);
    EXPECT_EQ(cancelled.rfind(std::string(kRedirect) + "?", 0), 0u) << cancelled;
    EXPECT_EQ(q.find("error")->second, "access_denied");
    // The state comes back with a cancellation too, so the client can match it to the sign-in it
    // started.
    EXPECT_EQ(q.find("state")->second, "st-" + pkce.verifier.substr(0, 8));
    EXPECT_FALSE(q.count("code"));
}

TEST_F(ApiServerTest, AForgottenPasswordIsNotReplacedAndTheAnswerIsTheSameForAnyAddress) {
    server.seed("fp@example.com", "old-pass-1", "Fp");
    const std::string hashBefore = server.db().accountByUserName("fp@example.com")->passwordHash;
    ludo::testsupport::ServerLogCapture capture(64);
    const auto& ring = capture.ring();
    ApiClient client(settings());
    const Outcome known = post(client, "api/v1/forgotpassword", {{"email", "fp@example.com"}});
    const Outcome unknown = post(client, "api/v1/forgotpassword", {{"email", "nobody@example.com"}});
    ASSERT_TRUE(known.body && unknown.body);
    // Comparing the whole bodies shows that the answer does not reveal whether an address has an
    // account.
    EXPECT_EQ(*known.body, *unknown.body);
    EXPECT_TRUE(status(known));
    // The request alone must leave the stored password as it was; otherwise anyone who knows an
    // address could lock its owner out.
    EXPECT_EQ(server.db().accountByUserName("fp@example.com")->passwordHash, hashBefore);
    std::string code;
    for (const std::string& line : ring->last_formatted()) {
        // The unknown address must not appear in any captured line, while the known one is
        // expected together with its code.
        EXPECT_EQ(line.find("nobody@example.com"), std::string::npos);
        // The ten characters after the last space are the code, without the line ending. If no
        // line matches, the size check below fails.
        if (const auto at = line.find("password reset for fp@example.com: reset code ");
            at != std::string::npos)
            code = line.substr(line.find_last_of(' ') + 1, 10);
    }
    ASSERT_EQ(code.size(), 10u);
    // The code from the log signs in; the old password still does too.
    for (const std::string& password : {code, std::string("old-pass-1")}) {
        // Each password is tried on a new connection. The code goes first, so the second pass also
        // shows that signing in with it leaves the old password working.
        ludo::server::testing::Client c(server);
        ASSERT_TRUE(c.waitFor("_connection"));
        c.pvs.login("LUDO_LOBBY", "fp@example.com", password);
        ASSERT_TRUE(c.until([&] { return c.last("_login") || c.last("_login_error"); }));
        EXPECT_NE(c.last("_login"), nullptr) << password;
    }
}

TEST_F(ApiServerTest, ThePaymentPageKnowsThePlayerByTheCookieAndPayCreditsTheDeposit) {
    const std::string token = server.seed("pay@example.com", "secret-1", "Pay");
    const auto id = server.db().accountByUserName("pay@example.com")->id;
    auto c = raw(server);
    // Another cookie stands before the one that matters, so the server has to pick "ua" out of the
    // list and not take the header as a whole.
    const httplib::Headers cookie{{"Cookie", "theme=dark; ua=" + token}};
    struct Case {
        std::string path;
        httplib::Headers headers;
        int status;
    };
    // A good cookie with a good amount gives 200, a missing or unknown token 401, and an unusable
    // amount 404. The "xua" row catches a search that would find "ua=" inside another cookie's
    // name, and the last row puts the token in the address, where it must not help.
    const std::vector<Case> cases{
        {"/api/payment/cashfree/250", cookie, 200},
        {"/api/payment/cashfree/99.5", cookie, 200},
        {"/api/payment/cashfree/100", cookie, 200},
        {"/api/payment/cashfree/250", {}, 401},
        {"/api/payment/cashfree/250", {{"Cookie", "ua="}}, 401},
        {"/api/payment/cashfree/250", {{"Cookie", "ua=not-a-token"}}, 401},
        {"/api/payment/cashfree/250", {{"Cookie", "xua=" + token}}, 401},
        {"/api/payment/cashfree/abc", cookie, 404},
        {"/api/payment/cashfree/0", cookie, 404},
        {"/api/payment/cashfree/-5", cookie, 404},
        {"/api/payment/cashfree/1e3", cookie, 404},
        {"/api/payment/cashfree/?ua=" + token, {}, 404},
    };
    for (const Case& k : cases) {
        auto r = c->Get(k.path, k.headers);
        ASSERT_TRUE(r) << k.path;
        EXPECT_EQ(r->status, k.status) << k.path;
        if (k.status == 200) {
            EXPECT_NE(r->body.find("id=\"pay\""), std::string::npos) << k.path;
            EXPECT_EQ(r->body.find(token), std::string::npos) << "the page never shows the token";
        }
    }
    // The seeded 100 is unchanged by the three pages that were shown.
    EXPECT_DOUBLE_EQ(server.db().accountById(id)->totalAmount, 100) << "looking pays nothing";

    // Pay: without the cookie nothing moves; with it the deposit and the total rise and the page
    // goes on to the success address the client catches.
    auto refused =
        c->Post("/api/payment/cashfree/250/pay", httplib::Headers{}, "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    auto paid = c->Post("/api/payment/cashfree/250/pay", cookie, "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->status, 200);
    EXPECT_NE(paid->body.find("add-cash-success://paid?amount=250"), std::string::npos);
    auto after = server.db().accountById(id);
    // 100 + 250 = 350 in total, with only the paid 250 counted as deposit; the seeded 100 is not
    // part of that.
    EXPECT_DOUBLE_EQ(after->totalAmount, 350);
    EXPECT_DOUBLE_EQ(after->depositeAmount, 250);
    auto half = c->Post("/api/payment/cashfree/99.5/pay", cookie, "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(half);
    // The half is credited exactly: 350 + 99.5 = 449.5.
    EXPECT_DOUBLE_EQ(server.db().accountById(id)->totalAmount, 449.5);
}

TEST_F(ApiServerTest, TheOperatorMovesAWithdrawalOnAndARejectionRefunds) {
    const std::string token = server.seed("flow@example.com", "secret-1", "Flow");
    const auto id = server.db().accountByUserName("flow@example.com")->id;
    ASSERT_TRUE(server.db().addBalance(id, 900));
    ApiClient client(settings());
    // Returns the parsed answer whether the request was accepted or refused, so the caller can
    // check the message as well as the new id.
    auto make = [&](const char* amount) {
        const Outcome o = post(client, "api/v1/make-withdraw-req", {{"token", token}, {"amount", amount}});
        return json::parse(*o.body);
    };
    const json::value low = make("199.99");
    EXPECT_FALSE(low.at("status").as_bool());
    EXPECT_EQ(low.at("message").as_string(), "Please enter minimum \u20b9200!");
    // Exactly 200 is accepted where 199.99 was not, so the minimum itself is allowed.
    const json::value a = make("200");
    const json::value b = make("300");
    ASSERT_TRUE(a.at("status").as_bool());
    ASSERT_TRUE(b.at("status").as_bool());
    const auto aId = a.at("data").at("id").as_int64(), bId = b.at("data").at("id").as_int64();
    // Both amounts are already taken: 1000 - 200 - 300 = 500.
    EXPECT_DOUBLE_EQ(server.db().accountById(id)->totalAmount, 500);

    // The first request goes through the intermediate state to Approved, which is final, so
    // rejecting it afterwards fails. The second is rejected straight from Pending, and a repeat
    // must fail or the 300 would be paid back twice. An unknown id and a return to Pending are
    // refused as well.
    EXPECT_TRUE(server.db().setWithdrawalStatus(aId, "ListCreated", ""));
    EXPECT_TRUE(server.db().setWithdrawalStatus(aId, "Approved", "paid to the bank"));
    EXPECT_FALSE(server.db().setWithdrawalStatus(aId, "Rejected", "")) << "settled already";
    EXPECT_TRUE(server.db().setWithdrawalStatus(bId, "Rejected", "KYC missing"));
    EXPECT_FALSE(server.db().setWithdrawalStatus(bId, "Rejected", "")) << "refunded once only";
    EXPECT_FALSE(server.db().setWithdrawalStatus(9999, "ListCreated", ""));
    EXPECT_FALSE(server.db().setWithdrawalStatus(aId, "Pending", ""));
    // 500 + 300 = 800. The approved 200 stays gone.
    EXPECT_DOUBLE_EQ(server.db().accountById(id)->totalAmount, 800) << "the rejected 300 came back";
    // A settled request cannot be cancelled by the player.
    EXPECT_FALSE(
        status(post(client, "api/v1/cancel-withdraw-req", {{"token", token}, {"id", std::to_string(aId)}})));

    const json::value l = json::parse(
        *post(client, "api/v1/withdraw-req-list", {{"token", token}, {"p", "0"}, {"n", "20"}}).body);
    const auto& rows = l.at("data").as_array();
    ASSERT_EQ(rows.size(), 2u);
    // The newest request comes first: the 300, made second, is row 0.
    EXPECT_EQ(rows[0].at("status").as_string(), "Rejected");
    EXPECT_EQ(rows[0].at("remark").as_string(), "KYC missing");
    EXPECT_EQ(rows[1].at("status").as_string(), "Approved");
    // UTC, said so with a "Z".
    const std::string at(rows[0].at("createdAt").as_string());
    // regex_match must cover the whole text, so fractions of a second or an offset such as
    // "+00:00" would fail.
    EXPECT_TRUE(std::regex_match(at, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << at;
}

} // namespace

namespace {

TEST_F(ApiServerTest, TheLeaderboardListsThisWeeksStandingsAndLastWeeksAsTheyEnded) {
    std::time_t now = 1'766'584'800; // Wednesday of 2025-W52
    // The clock reads `now` by reference, so assigning to the variable later moves the server's
    // time. It is set before the accounts are seeded, so their balances belong to the chosen week.
    server.db().setClock([&now] { return now; });
    server.seed("ann@example.com", "secret-1", "Ann");
    const std::string bob = server.seed("bob@example.com", "secret-1", "Bob");
    const auto bobId = server.db().accountByToken(bob)->id;
    // Bob has 100 + 50 = 150 against Ann's seeded 100, which puts him first although she was
    // created earlier.
    ASSERT_TRUE(server.db().addBalance(bobId, 50));
    ApiClient client(settings());
    const Outcome first = post(client, "api/v1/leaderboard", {{"userId", std::to_string(bobId)}});
    ASSERT_TRUE(first.body) << first.error.value_or("");
    json::value v = json::parse(*first.body);
    // Keeps the order of the list, so the comparisons check the ranking and not just who is on it.
    auto names = [](const json::value& list) {
        std::vector<std::string> out;
        for (const auto& e : list.as_array())
            out.emplace_back(e.at("full_name").as_string());
        return out;
    };
    EXPECT_EQ(names(v.at("data").at("cLdr")), (std::vector<std::string>{"Bob", "Ann"}));
    EXPECT_TRUE(v.at("data").at("lLdr").as_array().empty()) << "no week has ended yet";
    EXPECT_EQ(v.at("data").at("cPeriod").as_string(), "2025-W52");

    // Seven days on is Wednesday, 31 December 2025. ISO weeks belong to the year of their
    // Thursday, here 1 January 2026, so the new week is 2026-W01 although the date is still in
    // 2025.
    now += 7 * 86400; // a week later, before anyone's balance changed
    const Outcome next = post(client, "api/v1/leaderboard", {{"userId", std::to_string(bobId)}});
    ASSERT_TRUE(next.body);
    v = json::parse(*next.body);
    EXPECT_EQ(names(v.at("data").at("lLdr")), (std::vector<std::string>{"Bob", "Ann"}));
    // to_number accepts the amount whether the JSON writes it as 150 or 150.0; as_double would
    // throw on an integer.
    EXPECT_DOUBLE_EQ(v.at("data").at("lLdr").at(0).at("amount").to_number<double>(), 150);
    EXPECT_EQ(v.at("data").at("lPeriod").as_string(), "2025-W52");
    EXPECT_EQ(v.at("data").at("cPeriod").as_string(), "2026-W01");
}

TEST_F(ApiServerTest, TheAdvertSettingsAnnounceRewardedVideosOnlyWhenAsked) {
    // The fixture's server keeps the default and the second one differs only in this flag, so a
    // different answer must come from it.
    auto config = ludo::server::testing::fastConfig();
    config.rewardedVideos = true;
    ServerHarness announcing(config, true);
    for (const ServerHarness* on : {&server, &announcing}) {
        const std::string base = "https://127.0.0.1:" + std::to_string(on->apiPort()) + "/";
        // Built by hand for each server, because settings() describes the fixture's server only.
        ApiClient client(ApiSettings{base + "api/", base + "quill/", on->config().authorizationToken,
                                     on->config().requestHashKey, on->tls().pin(),
                                     on->tls().certFile().string()});
        const Outcome ads = quill(client, base + "quill/api/v1/ludoquilladmanage?key=" + on->config().apiKey);
        ASSERT_TRUE(ads.body);
        // 1 from the server with the flag set and 0 from the other, so both sides of the setting
        // are checked.
        EXPECT_EQ(json::parse(*ads.body).at("data").at("adtype").as_int64(), on == &announcing ? 1 : 0);
    }
}

} // namespace
