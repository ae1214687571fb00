// The operator's KYC records and one-time codes over its real HTTPS API, with the client's own HTTP
// client: one record per account and kind changed in place, photos only for their owner, and the
// limits on guessing codes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include <boost/json.hpp>
#include <httplib.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "app/TempDir.hpp"
#include "session/ApiClient.hpp"
#include "support/ServerLogCapture.hpp"
#include "tests/server/ServerHarness.hpp"

namespace {

using ludo::server::testing::ServerHarness;
using ludo::session::ApiClient;
using ludo::session::ApiSettings;
namespace json = boost::json;

// Collects what a callback reports. body stays empty when a request fails, while done is set on
// success and failure alike, so waiting code checks done and not body.
struct Outcome {
    std::optional<std::string> body;
    bool done = false;
};

// Keeps uploaded photos inside the test's temporary directory and leaves the other settings as
// fastConfig() gives them.
ludo::server::ServerConfig configIn(const std::filesystem::path& dir) {
    auto c = ludo::server::testing::fastConfig();
    c.uploadDir = (dir / "uploads").string();
    return c;
}

class KycApiTest : public ::testing::Test {
protected:
    // settings() reads the port, keys and certificate from the server, so the server has to be
    // constructed before the client.
    KycApiTest() : server(configIn(dir.path()), true), client(settings()) {}

    // The base URL is built at run time because the port belongs to the running server. apiBaseUrl
    // already ends in "api/", so a path such as "api/v1/getkycid" is requested as
    // /api/api/v1/getkycid.
    ApiSettings settings() const {
        const std::string base = "https://127.0.0.1:" + std::to_string(server.apiPort()) + "/";
        return ApiSettings{base + "api/",
                           base + "quill/",
                           server.config().authorizationToken,
                           server.config().requestHashKey,
                           server.tls().pin(),
                           server.tls().certFile().string()};
    }
    // Pumps the client until the callback sets done or 20 seconds pass. A timeout raises no
    // failure here: the caller simply finds its result still empty. The steady clock keeps the
    // limit independent of changes to the system time.
    void run(const Outcome& o) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!o.done && std::chrono::steady_clock::now() < end) {
            client.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Makes the asynchronous call look synchronous. An error or timeout gives an empty object, for
    // which status() is false and at() throws; a body that is not a JSON object throws as well.
    json::object post(const std::string& path, const ApiClient::FormFields& fields) {
        Outcome o;
        client.wsPost(
            settings().apiBaseUrl + path, fields,
            [&](const std::string& b) {
                o.body = b;
                o.done = true;
            },
            [&](const std::string&) { o.done = true; });
        run(o);
        return o.body ? json::parse(*o.body).as_object() : json::object{};
    }
    // Same waiting scheme as post(), but through the overload that takes an optional photo and
    // reports through a single callback. Passing nullopt sends the fields without a picture.
    json::object submit(const ApiClient::FormFields& fields, std::optional<std::vector<std::uint8_t>> photo) {
        Outcome o;
        client.wsPost(settings().apiBaseUrl + "api/v1/kycid/handler", fields, std::move(photo),
                      [&](std::optional<std::string> b) {
                          o.body = std::move(b);
                          o.done = true;
                      });
        run(o);
        return o.body ? json::parse(*o.body).as_object() : json::object{};
    }
    // Returns null when no picture arrives, which is how the test tells a refused photo from a
    // shown one.
    ludo::engine::SpritePtr ownPicture(const std::string& url, const std::string& token) {
        Outcome o;
        ludo::engine::SpritePtr got;
        client.loadOwnImage(url, token, nullptr, [&](ludo::engine::SpritePtr s) {
            got = std::move(s);
            o.done = true;
        });
        run(o);
        return got;
    }
    // Only the token and number vary. The card kind is fixed at "1", so repeated submissions by
    // one account concern the same record.
    static ApiClient::FormFields pan(const std::string& token, const std::string& number) {
        return {{"token", token},
                {"idCard.id", "1"},
                {"nameOnId", "Asha Rao"},
                {"number", number},
                {"dobOnId", "05/11/1990"}};
    }
    // A real PNG made by ImageMagick.
    std::vector<std::uint8_t> png() {
        // Needs the convert program on the path. The check is an EXPECT because gtest's ASSERT
        // macros cannot be used in a function that returns a value.
        const auto file = dir.path() / "card.png";
        const std::string command = "convert -size 64x40 xc:teal " + file.string();
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Reads the boolean status of a reply; a missing or non-boolean value counts as false. The
    // status inside a KYC record is an integer, so it must be read directly and not through this
    // helper.
    static bool status(const json::object& o) {
        const auto* s = o.if_contains("status");
        return s && s->is_bool() && s->get_bool();
    }

    // Declaration order matters: the server's configuration uses dir and the client's settings use
    // server. Destruction runs in reverse, so the directory outlives both.
    ludo::app::test::TempDir dir{"ludo-kyc-api"};
    ServerHarness server;
    ApiClient client;
};

TEST_F(KycApiTest, OneRecordPerAccountChangedInPlaceAndItsPhotoOnlyForItsOwner) {
    const std::string asha = server.seed("asha@example.com", "secret-1", "Asha");
    const std::string ravi = server.seed("ravi@example.com", "secret-1", "Ravi");

    ASSERT_TRUE(status(submit(pan(asha, "ABCDE1234F"), png())));
    json::object listed = post("api/v1/getkycid", {{"token", asha}});
    ASSERT_EQ(listed.at("data").as_array().size(), 1u);
    json::object record = listed.at("data").as_array()[0].as_object();
    const std::string id = std::to_string(record.at("id").as_int64());
    const std::string photo(record.at("image").as_string());
    ASSERT_NE(photo.find("/api/v1/kyc-photo/kyc-"), std::string::npos) << photo;

    // The photo: its owner's token shows it; another player's, none or the public address do not.
    EXPECT_TRUE(ownPicture(photo, asha));
    EXPECT_FALSE(ownPicture(photo, ravi));
    EXPECT_FALSE(ownPicture(photo, ""));
    // A plain HTTPS client can ask for addresses directly. It does not know the server's own
    // certificate, so verification is turned off. Its requests carry the authorization header but
    // no player's token.
    httplib::SSLClient raw("127.0.0.1", server.apiPort());
    raw.enable_server_certificate_verification(false);
    const std::string name = photo.substr(photo.find_last_of('/') + 1);
    for (const std::string& path : {"/api/upload/image/" + name, "/api/api/v1/kyc-photo/" + name}) {
        auto r = raw.Get(path, {{"Authorization", server.config().authorizationToken}});
        // The result is empty if the connection fails, so it must be checked before its status is
        // read.
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
    }

    // Another player cannot write into the record by its id; the owner's record is unchanged.
    auto foreign = pan(ravi, "ZZZZZ0000Z");
    foreign["id"] = id;
    EXPECT_FALSE(status(submit(foreign, std::nullopt)));
    // The refused submission must not have created a record under Ravi's account either.
    EXPECT_TRUE(post("api/v1/getkycid", {{"token", ravi}}).at("data").as_array().empty());

    // A correction without a photo: the same record, the photo kept; with or without its id.
    server.db().reviewKyc(std::stoll(id), "1", "The number is hard to read");
    auto corrected = pan(asha, "ABCDE9999F");
    corrected["id"] = id;
    ASSERT_TRUE(status(submit(corrected, std::nullopt)));
    // Sent without an id, this must still land on the existing record: the list keeps one entry,
    // and its number goes from ABCDE9999F to ABCDE8888F.
    ASSERT_TRUE(status(submit(pan(asha, "ABCDE8888F"), std::nullopt)));
    listed = post("api/v1/getkycid", {{"token", asha}});
    ASSERT_EQ(listed.at("data").as_array().size(), 1u);
    record = listed.at("data").as_array()[0].as_object();
    EXPECT_EQ(std::to_string(record.at("id").as_int64()), id);
    EXPECT_EQ(record.at("number").as_string(), "ABCDE8888F");
    EXPECT_EQ(record.at("image").as_string(), photo);
    EXPECT_EQ(record.at("status").as_int64(), 0) << "pending again";
    EXPECT_EQ(record.at("remark").as_string(), "");

    // Approved: shown with its remark, and no longer changed.
    ASSERT_TRUE(server.db().reviewKyc(std::stoll(id), "2", "Checked"));
    EXPECT_FALSE(status(submit(pan(asha, "XXXXX0000X"), std::nullopt)));
    record = post("api/v1/getkycid", {{"token", asha}}).at("data").as_array()[0].as_object();
    EXPECT_EQ(record.at("status").as_int64(), 2);
    EXPECT_EQ(record.at("remark").as_string(), "Checked");
    EXPECT_EQ(record.at("number").as_string(), "ABCDE8888F");
}

TEST_F(KycApiTest, OneTimeCodesTakeAFewTriesEachAndAFewWrongCodesAnHour) {
    const std::string token = server.seed("otp@example.com", "secret-1", "Otp");
    // Must exist before the first send, since the test learns each one-time code from the server's
    // log.
    ludo::testsupport::ServerLogCapture capture(64);
    const auto& ring = capture.ring();
    // Returns the code that identifies the request and puts the six digits into otp. Later matches
    // overwrite earlier ones, so the newest log line wins, and clearing otp first prevents a stale
    // value from surviving. The log line has to end with the digits.
    auto send = [&](std::string& otp) {
        const json::object sent =
            post("api/v1/verification-email-otp-send", {{"token", token}, {"emailid", "otp@example.com"}});
        otp.clear();
        for (const std::string& line : ring->last_formatted())
            if (line.find("one-time code for user") != std::string::npos) otp = line.substr(line.size() - 6);
        return sent.contains("data") ? std::string(sent.at("data").as_string()) : std::string();
    };
    auto verify = [&](const std::string& code, const std::string& otp) {
        return post("api/v1/verification-email-otp/handler",
                    {{"token", token}, {"code", code}, {"otp", otp}});
    };
    // Picks a value sure to differ from the real one: "000000" normally, "111111" if the real one
    // is "000000".
    auto wrongOf = [](const std::string& otp) { return otp == "000000" ? std::string("111111") : "000000"; };

    // Three wrong tries use a code up: the right one no longer verifies.
    std::string otp;
    std::string code = send(otp);
    ASSERT_EQ(otp.size(), 6u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(status(verify(code, wrongOf(otp))));
    EXPECT_FALSE(status(verify(code, otp)));
    EXPECT_FALSE(server.db().accountByUserName("otp@example.com")->emailVerify);

    // Ten wrong codes in an hour lock the account's checks, even of a fresh right code.
    for (int sent = 0; sent < 3; ++sent) {
        code = send(otp);
        for (int i = 0; i < (sent < 2 ? 3 : 1); ++i)
            EXPECT_FALSE(status(verify(code, wrongOf(otp))));
    }
    // This code has had no wrong tries, so its refusal comes from the account's limit and not from
    // the limit per code; the message checked below confirms which.
    code = send(otp);
    const json::object locked = verify(code, otp);
    EXPECT_FALSE(status(locked));
    EXPECT_EQ(locked.at("message").as_string(), "Too many wrong codes. Please try again in an hour");
    EXPECT_FALSE(server.db().accountByUserName("otp@example.com")->emailVerify);
}

} // namespace
