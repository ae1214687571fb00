// The HTTP API against the client's own HTTP client, over TLS on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <boost/json.hpp>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "session/ApiClient.hpp"
#include "tests/server/ServerHarness.hpp"

namespace {

using ludo::server::testing::ServerHarness;
using ludo::session::ApiClient;
using ludo::session::ApiSettings;
namespace json = boost::json;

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
