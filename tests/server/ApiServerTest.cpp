// The HTTP API against the client's own HTTP client, over TLS on loopback.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <boost/json.hpp>
#include <httplib.h>
#include <openssl/ssl.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "app/TempDir.hpp"
#include "server/RequestHash.hpp"
#include "session/ApiClient.hpp"
#include "tests/server/ServerHarness.hpp"

namespace {

using ludo::server::testing::ServerHarness;
using ludo::session::ApiClient;
using ludo::session::ApiSettings;
namespace json = boost::json;

// A TCP connection to the API that never sends a byte.
class SilentPeer {
public:
    explicit SilentPeer(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~SilentPeer() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;
    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    /// True when the server closed the connection within `limit`.
    bool closedWithin(std::chrono::milliseconds limit) const {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) != 1) return false;
        char byte;
        return ::recv(fd_, &byte, 1, 0) <= 0;
    }

private:
    int fd_;
    bool connected_ = false;
};

// A TLS connection to the API that sends what it is told (OpenSSL directly, so the test sees when the
// server closes the connection).
class TlsPeer {
public:
    explicit TlsPeer(std::uint16_t port) : tcp_(port), ctx_(SSL_CTX_new(TLS_client_method())) {
        ssl_ = ctx_ ? SSL_new(ctx_) : nullptr;
        ok_ = tcp_.connected() && ssl_ && SSL_set_fd(ssl_, tcp_.fd()) == 1 && SSL_connect(ssl_) == 1;
    }
    ~TlsPeer() {
        if (ssl_) SSL_free(ssl_);
        if (ctx_) SSL_CTX_free(ctx_);
    }
    TlsPeer(const TlsPeer&) = delete;
    TlsPeer& operator=(const TlsPeer&) = delete;
    bool send(const std::string& text) {
        return ok_ &&
               SSL_write(ssl_, text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
    }
    std::string receiveSome() {
        char buf[16384];
        const int n = ok_ ? SSL_read(ssl_, buf, sizeof buf) : 0;
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    }
    /// True when the server closed the connection within `limit` (anything it sends first is skipped).
    bool closedWithin(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (ok_) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{tcp_.fd(), POLLIN, 0};
            if (SSL_pending(ssl_) == 0 && ::poll(&p, 1, static_cast<int>(left.count())) != 1) return false;
            char buf[4096];
            if (SSL_read(ssl_, buf, sizeof buf) <= 0) return true;
        }
        return false;
    }

private:
    SilentPeer tcp_;
    SSL_CTX* ctx_;
    SSL* ssl_ = nullptr;
    bool ok_ = false;
};

struct Outcome {
    std::optional<std::string> body;
    std::optional<std::string> error;
    bool done = false;
};

class ApiServerTest : public ::testing::Test {
protected:
    ApiServerTest() : server(ludo::server::testing::fastConfig(), true) {}

    ApiSettings settings() const {
        const std::string base = "https://127.0.0.1:" + std::to_string(server.apiPort()) + "/";
        return ApiSettings{base + "api/",
                           base + "quill/",
                           server.config().authorizationToken,
                           server.config().requestHashKey,
                           server.tls().pin(),
                           server.tls().certFile().string()};
    }
    static void run(ApiClient& client, const Outcome& o) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!o.done && std::chrono::steady_clock::now() < end) {
            client.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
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
        c->set_read_timeout(20);
        return c;
    }
    static httplib::Headers signedHeaders(const ServerHarness& on,
                                          const ludo::server::RequestHash::Fields& f) {
        const std::string hash = ludo::server::RequestHash::of(on.config().requestHashKey, f);
        return {{"Token-Hash", hash}, {"Authorization", hash}};
    }
    static bool status(const Outcome& o) { return o.body && json::parse(*o.body).at("status").as_bool(); }

    ServerHarness server;
};

TEST_F(ApiServerTest, DomainSettingsNameTheGameServerWhenTheHashAndPinAreRight) {
    ApiClient client(settings());
    const Outcome o = get(client, settings().apiBaseUrl + "api/v1/appsetting");
    ASSERT_TRUE(o.body) << o.error.value_or("");
    const json::value v = json::parse(*o.body);
    const auto& servers = v.at("data").at("servers").as_array();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].at("name").as_string(), "Ludo");
    EXPECT_EQ(servers[0].at("host").as_string(), "127.0.0.1");
    EXPECT_EQ(servers[0].at("tcp").as_int64(), server.port());
}

TEST_F(ApiServerTest, AWrongHashAWrongTokenAndAWrongPinAreRefused) {
    ApiSettings wrongHash = settings();
    wrongHash.requestHashKey = "not-the-key";
    ApiClient hashClient(wrongHash);
    const Outcome badHash = get(hashClient, settings().apiBaseUrl + "api/v1/appsetting");
    ASSERT_TRUE(badHash.error);
    EXPECT_EQ(badHash.error->rfind("HTTP Error: ", 0), 0u) << *badHash.error;
    const Outcome badPost = post(hashClient, "api/v1/leaderboard", {{"userId", "1"}});
    ASSERT_TRUE(badPost.error);

    // Query fields take part in the hash.
    ApiClient client(settings());
    const Outcome ok = get(client, settings().apiBaseUrl + "api/v1/appsetting?a=1");
    EXPECT_TRUE(ok.body);

    ApiSettings wrongPin = settings();
    wrongPin.pinnedPublicKey = std::string(130, 'a');
    ApiClient pinClient(wrongPin);
    const Outcome badPin = get(pinClient, settings().apiBaseUrl + "api/v1/appsetting");
    ASSERT_TRUE(badPin.error);
    EXPECT_EQ(badPin.error->rfind("Error: ", 0), 0u) << *badPin.error;

    ApiSettings wrongToken = settings();
    wrongToken.authorizationToken = "nope";
    ApiClient tokenClient(wrongToken);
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

TEST_F(ApiServerTest, OneTimeCodesGoToTheLogAndVerifyTheAddress) {
    const std::string token = server.seed("otp@example.com", "secret-1", "Otp");
    auto ring = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
    spdlog::default_logger()->sinks().push_back(ring);
    ApiClient client(settings());
    const Outcome sent = post(client, "api/v1/verification-email-otp-send",
                              {{"token", token}, {"emailid", "otp@example.com"}});
    spdlog::default_logger()->sinks().pop_back();
    ASSERT_TRUE(sent.body);
    const json::value s = json::parse(*sent.body);
    ASSERT_TRUE(s.at("status").as_bool());
    const std::string code(s.at("data").as_string());
    std::string otp;
    for (const std::string& line : ring->last_formatted())
        if (const auto at = line.find("one-time code for user"); at != std::string::npos)
            otp = line.substr(line.find_last_of(' ') + 1, 6);
    ASSERT_EQ(otp.size(), 6u);

    const Outcome wrong =
        post(client, "api/v1/verification-email-otp/handler",
             {{"token", token}, {"code", code}, {"otp", otp == "000000" ? "111111" : "000000"}});
    ASSERT_TRUE(wrong.body);
    EXPECT_FALSE(json::parse(*wrong.body).at("status").as_bool());
    const Outcome right = post(client, "api/v1/verification-email-otp/handler",
                               {{"token", token}, {"code", code}, {"otp", " " + otp + " "}});
    ASSERT_TRUE(right.body);
    EXPECT_TRUE(json::parse(*right.body).at("status").as_bool());
    EXPECT_TRUE(server.db().accountByUserName("otp@example.com")->emailVerify);
    // A code works once.
    const Outcome again = post(client, "api/v1/verification-email-otp/handler",
                               {{"token", token}, {"code", code}, {"otp", otp}});
    EXPECT_FALSE(json::parse(*again.body).at("status").as_bool());
}

TEST_F(ApiServerTest, WithdrawalsTakeTheBalanceAndACancelGivesItBack) {
    const std::string token = server.seed("cash@example.com", "secret-1", "Cash");
    ApiClient client(settings());
    const Outcome tooMuch = post(client, "api/v1/make-withdraw-req", {{"token", token}, {"amount", "5000"}});
    EXPECT_FALSE(json::parse(*tooMuch.body).at("status").as_bool());
    const Outcome made = post(client, "api/v1/make-withdraw-req", {{"token", token}, {"amount", "30"}});
    ASSERT_TRUE(made.body);
    ASSERT_TRUE(json::parse(*made.body).at("status").as_bool());
    EXPECT_DOUBLE_EQ(server.db().accountByUserName("cash@example.com")->totalAmount, 70);
    const Outcome list =
        post(client, "api/v1/withdraw-req-list", {{"token", token}, {"p", "0"}, {"n", "20"}});
    const json::value l = json::parse(*list.body);
    ASSERT_EQ(l.at("data").as_array().size(), 1u);
    EXPECT_EQ(l.at("data").as_array()[0].at("status").as_string(), "Pending");
    const std::string id = std::to_string(l.at("data").as_array()[0].at("id").as_int64());
    EXPECT_TRUE(json::parse(*post(client, "api/v1/cancel-withdraw-req", {{"token", token}, {"id", id}}).body)
                    .at("status")
                    .as_bool());
    EXPECT_FALSE(json::parse(*post(client, "api/v1/cancel-withdraw-req", {{"token", token}, {"id", id}}).body)
                     .at("status")
                     .as_bool());
    EXPECT_DOUBLE_EQ(server.db().accountByUserName("cash@example.com")->totalAmount, 100);
    const Outcome noToken = post(client, "api/v1/withdraw-req-list", {{"token", "bogus"}});
    EXPECT_FALSE(json::parse(*noToken.body).at("status").as_bool());
}

TEST_F(ApiServerTest, KycSubmissionsAreListedAndAPictureUploadChangesTheProfile) {
    const std::string token = server.seed("kyc@example.com", "secret-1", "Kyc");
    ApiClient client(settings());
    Outcome submitted;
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
    EXPECT_EQ(l.at("data").as_array()[0].at("bank").at("id").as_int64(), 2);

    Outcome uploaded;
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
    EXPECT_EQ(server.db().accountByUserName("kyc@example.com")->image, url);
}

} // namespace

namespace {

TEST_F(ApiServerTest, ARequestIsAnsweredPromptlyWhileManyConnectionsStaySilent) {
    // More silent peers than the library's fixed pool ever had workers, each holding one in its TLS
    // handshake; the request must not queue behind them.
    std::vector<std::unique_ptr<SilentPeer>> silent;
    for (int i = 0; i < 200; ++i) {
        silent.push_back(std::make_unique<SilentPeer>(server.apiPort()));
        ASSERT_TRUE(silent.back()->connected());
    }
    ApiClient client(settings());
    const auto start = std::chrono::steady_clock::now();
    const Outcome o = get(client, settings().apiBaseUrl + "api/v1/appsetting");
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(o.body) << o.error.value_or("no answer");
    // A loose bound: stalled, the request waits for the silent peers' timeouts (many seconds).
    EXPECT_LT(took, std::chrono::seconds(2));
}

TEST_F(ApiServerTest, SilentAndIdleConnectionsAreClosedSoon) {
    const auto limit = std::chrono::seconds(server.config().apiReadTimeoutSeconds) + std::chrono::seconds(2);
    // Connected and silent: the TLS handshake waits for the read timeout only.
    SilentPeer silent(server.apiPort());
    ASSERT_TRUE(silent.connected());
    EXPECT_TRUE(silent.closedWithin(std::chrono::duration_cast<std::chrono::milliseconds>(limit)));
    // After an answer, a kept-alive connection with nothing more to ask is closed after the keep-alive
    // time.
    const std::string hash = ludo::server::RequestHash::of(server.config().requestHashKey, {});
    TlsPeer kept(server.apiPort());
    ASSERT_TRUE(kept.send("GET /api/v1/appsetting HTTP/1.1\r\nHost: 127.0.0.1\r\nToken-Hash: " + hash +
                          "\r\nAuthorization: " + hash + "\r\n\r\n"));
    EXPECT_EQ(kept.receiveSome().rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_TRUE(kept.closedWithin(std::chrono::seconds(server.config().apiKeepAliveSeconds) +
                                  std::chrono::seconds(2)));
    // The client's own transfers notice such a close and connect again.
    ApiClient client(settings());
    ASSERT_TRUE(get(client, settings().apiBaseUrl + "api/v1/appsetting").body);
    std::this_thread::sleep_for(std::chrono::seconds(server.config().apiKeepAliveSeconds) +
                                std::chrono::milliseconds(500));
    const Outcome again = get(client, settings().apiBaseUrl + "api/v1/appsetting");
    EXPECT_TRUE(again.body) << again.error.value_or("");
}

TEST_F(ApiServerTest, EveryAnswerForbidsContentSniffing) {
    auto c = raw(server);
    const std::vector<std::pair<std::string, httplib::Headers>> requests{
        {"/api/v1/appsetting", signedHeaders(server, {})}, // a JSON answer
        {"/api/v1/appsetting", {}},                        // refused, 401
        {"/privacy-policy.php", {}},                       // a page
        {"/no/such/path", {}},                             // 404
    };
    for (const auto& [path, headers] : requests) {
        auto res = c->Get(path, headers);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff") << path << " " << res->status;
    }
}

TEST_F(ApiServerTest, ADatabaseFailureIsLoggedAndTheClientGetsAPlainError) {
    ludo::app::test::TempDir dir("ludo-api");
    ludo::server::ServerConfig config = ludo::server::testing::fastConfig();
    config.databasePath = (dir.path() / "broken.sqlite").string();
    ServerHarness broken(config, true);
    // Another connection takes a table away under the server's feet.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(config.databasePath.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "DROP TABLE installs", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    auto ring = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
    spdlog::default_logger()->sinks().push_back(ring);
    auto c = raw(broken);
    const httplib::Params form{{"deviceId", "d-1"}};
    auto res = c->Post("/api/v1/installreferrer", signedHeaders(broken, {{"deviceId", "d-1"}}), form);
    spdlog::default_logger()->sinks().pop_back();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    for (const auto& [name, value] : res->headers) {
        EXPECT_EQ(value.find("installs"), std::string::npos) << name << ": " << value;
        EXPECT_EQ(value.find("SQL"), std::string::npos) << name << ": " << value;
    }
    EXPECT_FALSE(res->has_header("EXCEPTION_WHAT"));
    EXPECT_EQ(res->body.find("installs"), std::string::npos) << res->body;
    const json::value body = json::parse(res->body);
    EXPECT_FALSE(body.at("status").as_bool());
    bool logged = false;
    for (const std::string& line : ring->last_formatted())
        logged = logged || (line.find("installreferrer") != std::string::npos &&
                            line.find("no such table: installs") != std::string::npos);
    EXPECT_TRUE(logged);
}

TEST_F(ApiServerTest, APushTokenIsStoredOnlyWithThatPlayersAccessToken) {
    const std::string ann = server.seed("ann@example.com", "secret-1", "Ann");
    const std::string bob = server.seed("bob@example.com", "secret-2", "Bob");
    ApiClient client(settings());
    struct Case {
        const char* what;
        ApiClient::FormFields fields;
    };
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
        EXPECT_FALSE(server.db().pushToken("ann@example.com")) << c.what;
    }
    EXPECT_FALSE(server.db().pushToken("bob@example.com"));

    const Outcome ok = post(client, "api/v1/fcm",
                            {{"user.userName", "ann@example.com"}, {"user.token", ann}, {"token", "push-a"}});
    EXPECT_TRUE(status(ok));
    EXPECT_EQ(server.db().pushToken("ann@example.com").value_or(""), "push-a");
}

TEST_F(ApiServerTest, NumberFieldsMustBeWholeDecimalTextsInRange) {
    const std::string token = server.seed("num@example.com", "secret-1", "Num");
    ApiClient client(settings());
    auto balance = [&] { return server.db().accountByUserName("num@example.com")->totalAmount; };
    for (const char* amount : {"0x10", "2abc", "1e1", "16 ", " 16", "+16", "16.", ".5", "inf", "nan", "-16",
                               "0", "0.5", "10000001", "1,5", "１６", ""}) {
        const Outcome o = post(client, "api/v1/make-withdraw-req", {{"token", token}, {"amount", amount}});
        EXPECT_FALSE(status(o)) << "amount \"" << amount << "\"";
    }
    EXPECT_DOUBLE_EQ(balance(), 100);
    const Outcome made = post(client, "api/v1/make-withdraw-req", {{"token", token}, {"amount", "12.5"}});
    ASSERT_TRUE(status(made));
    EXPECT_DOUBLE_EQ(balance(), 87.5);

    const std::string id = std::to_string(json::parse(*made.body).at("data").at("id").as_int64());
    for (const std::string& wrong : std::vector<std::string>{id + "abc", " " + id, "+" + id, id + ".0",
                                                             "0x" + id, "99999999999999999999"}) {
        const Outcome o = post(client, "api/v1/cancel-withdraw-req", {{"token", token}, {"id", wrong}});
        EXPECT_FALSE(status(o)) << "id \"" << wrong << "\"";
    }
    EXPECT_DOUBLE_EQ(balance(), 87.5);
    EXPECT_TRUE(status(post(client, "api/v1/cancel-withdraw-req", {{"token", token}, {"id", id}})));
    EXPECT_DOUBLE_EQ(balance(), 100);

    // The bank's position in the drop-down.
    for (const char* bankId : {"2abc", "0x2", "", "-1"}) {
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
    const Outcome listed = post(client, "api/v1/getkycbank", {{"token", token}});
    EXPECT_TRUE(json::parse(*listed.body).at("data").as_array().empty());
}

} // namespace
