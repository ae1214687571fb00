// The HTTP API client against real HTTPS servers on loopback.
#include "session/ApiClient.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/core/Log.hpp"
#include "support/HttpsServer.hpp"

namespace {

using ludo::engine::Log;
using ludo::engine::LogLevel;
using ludo::engine::SpritePtr;
using ludo::session::ApiClient;
using ludo::session::ApiSettings;
using ludo::session::CertPublicKey;
using ludo::testsupport::HttpsServer;
using ludo::testsupport::RecordedRequest;
using ludo::testsupport::Reply;
using ludo::testsupport::runCommand;
using ludo::testsupport::shellQuote;

// Drives ApiClient against HTTPS servers that run inside the test and record what they receive,
// then checks both sides: the request as it arrived and the answer as the callback reports it.
// Requests are only started by the calls; their callbacks run while the test pumps the client, so
// nearly every test starts requests, pumps until none is open and then looks at the results.
// Expected hashes come from an outside tool, so that the client's hashing is not checked against
// itself. The picture tests create their images in memory and compare the decoded pixels with the
// source.
constexpr const char* kAuthorizationToken = "7305918264";
constexpr const char* kRequestHashKey = "5820417396";
constexpr const char* kAccessToken = "at-9c1e77f04b2d4e";

// The digest as the coreutils tool computes it over the raw bytes of `text`.
std::string sha256sum(const std::string& text) {
    // printf '%s' adds no line break, which would change the digest; cut keeps the 64 hex digits
    // and drops the file name column that sha256sum prints.
    std::string digest = runCommand("printf '%s' " + shellQuote(text) + " | sha256sum | cut -c1-64");
    while (!digest.empty() && (digest.back() == '\n' || digest.back() == ' '))
        digest.pop_back();
    return digest;
}

using Bytes = std::vector<std::uint8_t>;

// Write callback for the stb encoders. They may hand over a picture in several pieces, so each
// call appends to the Bytes behind context.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

// A picture whose every pixel differs, so a decode can be compared exactly.
Bytes gradientRgba(int width, int height) {
    Bytes rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The index is computed in size_t before it is multiplied by the four bytes of a
            // pixel, so large pictures do not overflow int.
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // The casts keep the low eight bits: x = 40 gives 280, stored as 24.
            p[0] = static_cast<std::uint8_t>(x * 7);
            p[1] = static_cast<std::uint8_t>(y * 13);
            p[2] = static_cast<std::uint8_t>(x + y);
            p[3] = 255;
        }
    return rgba;
}

Bytes pngOf(int width, int height) {
    Bytes out;
    const Bytes rgba = gradientRgba(width, height);
    // The rows lie close together, so the step from one to the next is width * 4 bytes.
    stbi_write_png_to_func(&appendBytes, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

Bytes jpegOf(int width, int height) {
    Bytes out;
    const Bytes rgba = gradientRgba(width, height);
    // JPEG loses detail, so pixels that went through this function cannot be compared exactly with
    // the gradient; the PNG ones can.
    stbi_write_jpg_to_func(&appendBytes, &out, width, height, 4, rgba.data(), 90);
    return out;
}

// A 1x1 GIF89a.
const Bytes kGif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xff, 0xff,
                    0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
                    0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};

std::string textOf(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

class ApiClientTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(server.ok()) << server.error(); }

    // Settings under which both request families reach the given server: the pin serves the hashed
    // requests and the CA file the plain ones. Tests clear one of the two to see what the other
    // does alone.
    ApiSettings settingsFor(const HttpsServer& s) const {
        ApiSettings settings;
        settings.apiBaseUrl = s.baseUrl();
        settings.apiBaseUrlForLudoQuill = s.baseUrl();
        settings.authorizationToken = kAuthorizationToken;
        settings.requestHashKey = kRequestHashKey;
        settings.pinnedPublicKey = s.publicKeyHex();
        settings.caFile = s.certificatePath();
        return settings;
    }

    // Built at the first call, so a test that needs other settings can make its own client and
    // leave this one unused. The token source is set here because UploadFileByte takes the access
    // token from it.
    ApiClient& client() {
        if (!client_) {
            client_ = std::make_unique<ApiClient>(settingsFor(server));
            client_->setAccessTokenSource([] { return std::string(kAccessToken); });
        }
        return *client_;
    }

    // Runs frames until `done` holds; false when it never does (the deadline only guards a hang).
    static bool pumpUntil(ApiClient& c, const std::function<bool()>& done, int* frames = nullptr) {
        // steady_clock is not moved by changes of the system time, so the deadline holds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Finished requests are delivered inside pump(), so `done` can change only through
            // this call.
            c.pump();
            if (frames) ++*frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // No request in flight means that the callbacks have run too, which is why tests read their
    // results right after it.
    bool pumpIdle() {
        return pumpUntil(client(), [this] { return client().inFlight() == 0; });
    }

    // Paths are given without a leading slash, because baseUrl() already ends in one.
    std::string url(const std::string& path) const { return server.baseUrl() + path; }

    HttpsServer server;
    // Declared after server and so destroyed before it: the client closes its transfers while the
    // server still exists.
    std::unique_ptr<ApiClient> client_;
};

// ---------------------------------------------------------------------------------------------------
// Request hash

TEST_F(ApiClientTest, HashedPostSendsTheHashOfTheSortedRawFieldsInBothHeaders) {
    server.route("POST", "/api/v1/verification-email-otp/handler", [](const RecordedRequest&) {
        return Reply{200, R"({"status":true})"};
    });
    // The fields are listed as token, email, otp, while the expected hash takes them as email,
    // otp, token.
    const ApiClient::FormFields fields = {
        {"token", kAccessToken}, {"email", "a.b@example.com"}, {"otp", "4711"}};
    std::optional<std::string> body, error;
    client().wsPost(
        url("api/v1/verification-email-otp/handler"), fields, [&](const std::string& b) { body = b; },
        [&](const std::string& e) { error = e; });
    ASSERT_TRUE(pumpIdle());
    ASSERT_FALSE(error) << *error;
    EXPECT_EQ(body, R"({"status":true})");

    // First round: the key, then "&name=value" for each field in name order, with the values
    // unencoded.
    const std::string inner =
        sha256sum(std::string(kRequestHashKey) + "&email=a.b@example.com&otp=4711&token=" + kAccessToken);
    // Second round: the key is put before the hex digest of the first round and the result is
    // hashed again.
    const std::string expected = sha256sum(kRequestHashKey + inner);
    ASSERT_EQ(expected.size(), 64u);
    const RecordedRequest r = server.lastRequest("/api/v1/verification-email-otp/handler");
    EXPECT_EQ(r.header("Token-Hash"), expected);
    EXPECT_EQ(r.header("Authorization"), expected);
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.param("email"), "a.b@example.com");
    EXPECT_EQ(r.param("otp"), "4711");
    // getHeaderKey() must agree with what was sent, as the test for empty fields relies on it
    // alone.
    EXPECT_EQ(client().getHeaderKey(fields), expected);
}

TEST_F(ApiClientTest, HashedGetHashesTheQueryFieldsAndSendsTheAddressUnchanged) {
    server.route("GET", "/api/v1/appsetting", [](const RecordedRequest&) {
        return Reply{200, R"({"data":1})"};
    });
    std::optional<std::string> body, error;
    client().wsGet(
        url("api/v1/appsetting?version=1.0&debug&name=ludo"), [&](const std::string& b) { body = b; },
        [&](const std::string& e) { error = e; });
    ASSERT_TRUE(pumpIdle());
    ASSERT_FALSE(error) << *error;
    EXPECT_EQ(body, R"({"data":1})");

    // "debug" has no "=", so it enters the hash with an empty value.
    const std::string inner = sha256sum(std::string(kRequestHashKey) + "&debug=&name=ludo&version=1.0");
    const std::string expected = sha256sum(kRequestHashKey + inner);
    const RecordedRequest r = server.lastRequest("/api/v1/appsetting");
    // Sorting is for the hash only; the address keeps its own order and its bare "debug".
    EXPECT_EQ(r.target, "/api/v1/appsetting?version=1.0&debug&name=ludo");
    EXPECT_EQ(r.header("Token-Hash"), expected);
    EXPECT_EQ(r.header("Authorization"), expected);
}

TEST_F(ApiClientTest, EmptyFieldsHashTheKeyAlone) {
    // With no fields the first round hashes the bare key, with no "&" after it; the second round
    // is the same as ever.
    EXPECT_EQ(client().getHeaderKey({}), sha256sum(kRequestHashKey + sha256sum(kRequestHashKey)));
}

TEST(ApiClientQueryFields, FollowTheFieldPattern) {
    struct Case {
        const char* url;
        ApiClient::FormFields fields;
    };
    // Only the first "?" starts the query, so a later one belongs to the value. A name without "="
    // gets an empty value, and in "=x" the text after the sign becomes the name.
    const Case cases[] = {
        {"https://h/api/v1/appsetting", {}},
        {"https://h/p?a=1&b&c=", {{"a", "1"}, {"b", ""}, {"c", ""}}},
        {"https://h/p?a=1&a=2", {{"a", "2"}}},       // a repeated key: the last value counts
        {"https://h/p?x=%20y+z", {{"x", "%20y+z"}}}, // raw, not decoded
        {"https://h/p?k=v?w", {{"k", "v?w"}}},
        {"https://h/p?=x&k=v", {{"x", ""}, {"k", "v"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApiClient::queryFields(c.url), c.fields) << c.url;
}

// ---------------------------------------------------------------------------------------------------
// Certificate pin

TEST_F(ApiClientTest, AServerWithAnotherKeyIsRefusedAsAConnectionError) {
    HttpsServer other;
    ASSERT_TRUE(other.ok()) << other.error();
    // With equal keys the pin would match and the test would prove nothing.
    ASSERT_NE(other.publicKeyHex(), server.publicKeyHex());
    // Both servers know the route, so a failure at the other one cannot be a plain 404.
    for (HttpsServer* s : {&server, &other})
        s->route("GET", "/api/v1/appsetting", [](const RecordedRequest&) { return Reply{200, "{}"}; });
    other.route("POST", "/api/v1/leaderboard", [](const RecordedRequest&) { return Reply{200, "{}"}; });

    std::vector<std::string> errors;
    int successes = 0;
    auto ok = [&](const std::string&) { ++successes; };
    auto fail = [&](const std::string& e) { errors.push_back(e); };
    client().wsGet(other.baseUrl() + "api/v1/appsetting", ok, fail);
    client().wsPost(other.baseUrl() + "api/v1/leaderboard", {{"token", kAccessToken}}, ok, fail);
    ASSERT_TRUE(pumpIdle());
    EXPECT_EQ(successes, 0);
    ASSERT_EQ(errors.size(), 2u);
    // This prefix marks connection failures; answers with a bad status begin with "HTTP Error: "
    // instead.
    for (const std::string& e : errors)
        EXPECT_TRUE(e.starts_with("Error: ")) << e;
    EXPECT_TRUE(other.requests().empty()) << "the handshake must fail before any request is sent";

    // The same client reaches the pinned server.
    std::optional<std::string> body;
    // The two refusals must not spoil the client for later requests to the right server.
    client().wsGet(
        server.baseUrl() + "api/v1/appsetting", [&](const std::string& b) { body = b; }, fail);
    ASSERT_TRUE(pumpIdle());
    EXPECT_EQ(body, "{}");
}

TEST_F(ApiClientTest, WithoutAPinHashedRequestsNeedATrustedAuthority) {
    server.route("GET", "/api/v1/appsetting", [](const RecordedRequest&) { return Reply{200, "{}"}; });
    struct Case {
        std::string caFile;
        bool reached;
    };
    // The same server and request twice: with its certificate as the authority the request gets
    // through, and without it the handshake has nothing to rely on.
    const Case cases[] = {{server.certificatePath(), true}, {"", false}};
    for (const Case& c : cases) {
        ApiSettings settings = settingsFor(server);
        // An empty pin switches the client from comparing keys to checking the certificate against
        // authorities.
        settings.pinnedPublicKey.clear();
        settings.caFile = c.caFile;
        ApiClient unpinned(settings);
        std::optional<std::string> body, error;
        unpinned.wsGet(
            url("api/v1/appsetting"), [&](const std::string& b) { body = b; },
            [&](const std::string& e) { error = e; });
        // Either callback ends the wait, so an unexpected outcome shows up in the next check
        // instead of running into the deadline.
        ASSERT_TRUE(pumpUntil(unpinned, [&] { return body || error; }));
        EXPECT_EQ(body.has_value(), c.reached) << "ca_file '" << c.caFile << "'";
        if (!c.reached) {
            ASSERT_TRUE(error.has_value());
            EXPECT_TRUE(error->starts_with("Error: ")) << *error;
        }
    }
}

TEST_F(ApiClientTest, WithoutAPinATrustedCertificateMustAlsoNameTheHost) {
    // Trusted as an authority, but made for another name than the address the client asks for.
    HttpsServer elsewhere("DNS:elsewhere.example");
    ASSERT_TRUE(elsewhere.ok()) << elsewhere.error();
    elsewhere.route("GET", "/api/v1/appsetting", [](const RecordedRequest&) { return Reply{200, "{}"}; });
    // caFile is the certificate of this very server, so the trust check passes and the name
    // remains as the reason for refusal.
    ApiSettings settings = settingsFor(elsewhere);
    settings.pinnedPublicKey.clear();
    ApiClient unpinned(settings);
    std::optional<std::string> body, error;
    // The outer optional tells whether the callback ran, the inner one whether it brought a body;
    // a single optional could not tell "none" from "not called".
    std::optional<std::optional<std::string>> plain;
    unpinned.wsGet(
        elsewhere.baseUrl() + "api/v1/appsetting", [&](const std::string& b) { body = b; },
        [&](const std::string& e) { error = e; });
    unpinned.wsGetQuill(elsewhere.baseUrl() + "api/v1/appsetting",
                        [&](std::optional<std::string> b) { plain = std::move(b); });
    ASSERT_TRUE(pumpUntil(unpinned, [&] { return unpinned.inFlight() == 0; }));
    EXPECT_FALSE(body) << "a certificate for another name was accepted";
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->starts_with("Error: ")) << *error;
    ASSERT_TRUE(plain.has_value());
    EXPECT_FALSE(plain->has_value()) << **plain;
    EXPECT_TRUE(elsewhere.requests().empty()) << "the handshake must fail before any request is sent";
}

TEST_F(ApiClientTest, CertificateCheckComparesTheKeyWithThePin) {
    HttpsServer other;
    ASSERT_TRUE(other.ok()) << other.error();
    const CertPublicKey check(server.publicKeyHex());
    EXPECT_TRUE(check.ValidateCertificate(server.certificateDer()));
    EXPECT_FALSE(check.ValidateCertificate(other.certificateDer()));
    // At this level an empty pin matches no certificate; it does not mean that all are accepted.
    EXPECT_FALSE(CertPublicKey("").ValidateCertificate(server.certificateDer()));
    const Bytes garbage = {0x30, 0x03, 0x01, 0x02};
    // Bytes that do not parse as a certificate must give false, not a crash or a match.
    EXPECT_FALSE(check.ValidateCertificate(garbage));
}

TEST_F(ApiClientTest, PlainRequestsTrustTheExtraAuthorityOnly) {
    server.route("GET", "/api/v1/ludoquillappsetting", [](const RecordedRequest&) {
        return Reply{200, "{}"};
    });
    struct Case {
        std::string caFile;
        std::optional<std::string> expected;
    };
    // The pin stays set in both cases, so the second one shows that a matching pin does not help a
    // plain request without an authority.
    const Case cases[] = {{server.certificatePath(), "{}"}, {"", std::nullopt}};
    for (const Case& c : cases) {
        ApiSettings settings = settingsFor(server);
        settings.caFile = c.caFile;
        ApiClient plain(settings);
        // A separate flag is needed because got is empty both before the callback and after a
        // failure.
        bool called = false;
        std::optional<std::string> got;
        plain.wsGetQuill(url("api/v1/ludoquillappsetting"), [&](std::optional<std::string> b) {
            called = true;
            got = std::move(b);
        });
        ASSERT_TRUE(pumpUntil(plain, [&] { return called; }));
        EXPECT_EQ(got, c.expected) << "ca_file '" << c.caFile << "'";
    }
}

// ---------------------------------------------------------------------------------------------------
// Failures by family

TEST_F(ApiClientTest, NotFoundIsAnHttpErrorOnHashedRequestsAndTheBodyOnThePlainGet) {
    server.route("GET", "/missing", [](const RecordedRequest&) {
        return Reply{404, R"({"message":"gone"})"};
    });
    server.route("POST", "/missing", [](const RecordedRequest&) {
        return Reply{404, R"({"message":"gone"})"};
    });
    std::vector<std::string> errors;
    int successes = 0;
    // The same 404 goes through three kinds of request: the two hashed ones report an error that
    // names the status, while the plain GET passes the body on as if it were a success.
    client().wsPost(
        url("missing"), {{"a", "1"}}, [&](const std::string&) { ++successes; },
        [&](const std::string& e) { errors.push_back(e); });
    client().wsGet(
        url("missing?a=1"), [&](const std::string&) { ++successes; },
        [&](const std::string& e) { errors.push_back(e); });
    std::optional<std::optional<std::string>> plain;
    client().wsGetQuill(url("missing"), [&](std::optional<std::string> b) { plain = std::move(b); });
    ASSERT_TRUE(pumpIdle());
    EXPECT_EQ(successes, 0);
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& e : errors) {
        EXPECT_TRUE(e.starts_with("HTTP Error: ")) << e;
        EXPECT_NE(e.find("404"), std::string::npos) << e;
    }
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(*plain, R"({"message":"gone"})");
}

TEST_F(ApiClientTest, ANetworkFailureIsReportedByEveryFamily) {
    // A port that was just free: nothing listens there.
    std::string closed;
    {
        // The server lives only in this block; its address is kept, and the port is closed when
        // the block ends.
        HttpsServer gone;
        ASSERT_TRUE(gone.ok());
        closed = gone.baseUrl();
    }
    std::vector<std::string> errors;
    int nones = 0;
    // The success callbacks are null here, which the client must accept when a request fails.
    client().wsPost(closed + "x", {}, nullptr, [&](const std::string& e) { errors.push_back(e); });
    client().wsGet(closed + "x", nullptr, [&](const std::string& e) { errors.push_back(e); });
    // Adds 1 when the callback gets no body, so nones counts the failures that arrive as an empty
    // value.
    client().wsGetQuill(closed + "x", [&](std::optional<std::string> b) { nones += !b; });
    client().wsPost(closed + "x", {}, Bytes{1, 2}, [&](std::optional<std::string> b) { nones += !b; });
    client().loadImage(closed + "x.png", nullptr, [&](SpritePtr s) { nones += !s; });
    ASSERT_TRUE(pumpIdle());
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& e : errors)
        EXPECT_TRUE(e.starts_with("Error: ")) << e;
    // One each from the plain GET, the multipart POST and the picture download.
    EXPECT_EQ(nones, 3);
}

TEST_F(ApiClientTest, OnlyWebAddressesAreFetched) {
    std::optional<std::optional<std::string>> got;
    client().wsGetQuill("file:///etc/passwd", [&](std::optional<std::string> b) { got = std::move(b); });
    ASSERT_TRUE(pumpIdle());
    // The refusal must still reach the callback, as a caller waiting for an answer would otherwise
    // wait forever.
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->has_value());
}

// ---------------------------------------------------------------------------------------------------
// Forms and uploads

TEST_F(ApiClientTest, MultipartPostCarriesTheFileAndTheFields) {
    server.route("POST", "/api/v1/kycid/handler", [](const RecordedRequest&) {
        return Reply{200, R"({"ok":1})"};
    });
    const Bytes file = pngOf(3, 2);
    std::optional<std::optional<std::string>> got;
    client().wsPost(url("api/v1/kycid/handler"), {{"token", kAccessToken}, {"user.userName", "ravi"}}, file,
                    [&](std::optional<std::string> b) { got = std::move(b); });
    ASSERT_TRUE(pumpIdle());
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, R"({"ok":1})");
    const RecordedRequest r = server.lastRequest("/api/v1/kycid/handler");
    // Multipart requests carry the plain authorization token, not a hash, and so have no
    // Token-Hash header.
    EXPECT_EQ(r.header("Authorization"), kAuthorizationToken);
    EXPECT_FALSE(r.hasHeader("Token-Hash"));
    const auto* part = r.part("file");
    ASSERT_NE(part, nullptr);
    // The caller gives bytes without a name, so the file name and the part's content type are set
    // by the client.
    EXPECT_EQ(part->filename, "1.png");
    EXPECT_EQ(part->contentType, "multipart/form-data");
    EXPECT_EQ(part->content, textOf(file));
    ASSERT_NE(r.part("token"), nullptr);
    EXPECT_EQ(r.part("token")->content, kAccessToken);
    ASSERT_NE(r.part("user.userName"), nullptr);
    EXPECT_EQ(r.part("user.userName")->content, "ravi");
}

TEST_F(ApiClientTest, MultipartPostGivesNoneForAnyStatusButOk) {
    server.route("POST", "/created", [](const RecordedRequest&) { return Reply{201, "{}"}; });
    std::optional<std::optional<std::string>> got;
    client().wsPost(url("created"), {{"a", "b"}}, std::nullopt,
                    [&](std::optional<std::string> b) { got = std::move(b); });
    ASSERT_TRUE(pumpIdle());
    ASSERT_TRUE(got.has_value());
    // 201 also means success in HTTP, yet this family passes on the body for 200 alone.
    EXPECT_FALSE(got->has_value());
    // With std::nullopt for the file the form has no file part at all, not an empty one.
    EXPECT_EQ(server.lastRequest("/created").part("file"), nullptr);
}

TEST_F(ApiClientTest, UploadFileByteSendsTheStoredTokenAndReportsTheAnswer) {
    struct Case {
        int status;
        std::string body;
        std::string reported;
    };
    // For a 200 the listener gets the body; for the 500 it gets the status line, and "boom" is not
    // passed on.
    const Case cases[] = {{200, R"({"status":true,"data":"u/1.jpg"})", R"({"status":true,"data":"u/1.jpg"})"},
                          {500, "boom", "HTTP/1.1 500 Internal Server Error"}};
    for (const Case& c : cases) {
        // The handler keeps a reference to c, which holds because pumpIdle() finishes the request
        // within the same round.
        server.route("POST", "/api/v1/profileimageupdate", [&c](const RecordedRequest&) {
            return Reply{c.status, c.body};
        });
        std::optional<std::string> reported;
        client().setUploadImageDone([&](const std::string& text) { reported = text; });
        const Bytes jpeg = jpegOf(4, 4);
        client().UploadFileByte(url("api/v1/profileimageupdate"), jpeg);
        ASSERT_TRUE(pumpIdle());
        EXPECT_EQ(reported, c.reported);
        const RecordedRequest r = server.lastRequest("/api/v1/profileimageupdate");
        EXPECT_EQ(r.header("Authorization"), kAuthorizationToken);
        ASSERT_NE(r.part("token"), nullptr);
        // The call above passes no token; this one came from the source set in client().
        EXPECT_EQ(r.part("token")->content, kAccessToken);
        const auto* file = r.part("file");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->filename, "1.jpg");
        EXPECT_EQ(file->contentType, "multipart/form-data");
        EXPECT_EQ(file->content, textOf(jpeg));
    }
}

TEST_F(ApiClientTest, FormValuesArriveIntact) {
    // Holds the characters that have a meaning in a form body (&, =, +, % and a space) and UTF-8
    // characters of two, three and four bytes.
    const std::string tricky = "a&b=c+d e%20 \xc3\xbc\xe2\x82\xac\xf0\x9f\x8e\xb2";
    server.route("POST", "/form", [](const RecordedRequest&) { return Reply{200, "{}"}; });
    int answers = 0;
    client().wsPost(
        url("form"), {{"note", tricky}, {"user.userName", tricky}}, [&](const std::string&) { ++answers; },
        nullptr);
    ASSERT_TRUE(pumpIdle());
    ASSERT_EQ(answers, 1);
    const RecordedRequest hashed = server.lastRequest("/form");
    // Equality after the server's decoding shows that the client encoded each of them: a bare "&"
    // would have cut the value after "a".
    EXPECT_EQ(hashed.param("note"), tricky);
    EXPECT_EQ(hashed.param("user.userName"), tricky);
    // The hash covers the raw value, not its encoding.
    const std::string inner =
        sha256sum(std::string(kRequestHashKey) + "&note=" + tricky + "&user.userName=" + tricky);
    EXPECT_EQ(hashed.header("Token-Hash"), sha256sum(kRequestHashKey + inner));

    client().wsPost(url("form"), {{"note", tricky}}, std::nullopt,
                    [&](std::optional<std::string>) { ++answers; });
    ASSERT_TRUE(pumpIdle());
    ASSERT_EQ(answers, 2);
    const RecordedRequest multipart = server.lastRequest("/form");
    ASSERT_NE(multipart.part("note"), nullptr);
    // A multipart part carries its value as it is, so nothing may be percent-encoded here.
    EXPECT_EQ(multipart.part("note")->content, tricky);
}

TEST_F(ApiClientTest, SecretsNeverReachTheLog) {
    std::vector<std::string> lines;
    // The hook writes to the local lines, so it has to be removed before this function returns.
    Log::setHook([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    server.route("POST", "/api/v1/profileimageupdate", [](const RecordedRequest&) {
        return Reply{500, "no"};
    });
    server.route("GET", "/api/v1/appsetting", [](const RecordedRequest&) { return Reply{200, "{}"}; });
    client().wsPost(url("api/v1/fcm"), {{"token", kAccessToken}}, nullptr, nullptr); // 404: logged error
    // The secret stands in the query here, which is the part of an address that the log must leave
    // out.
    client().wsGet(url("api/v1/appsetting?token=") + kAccessToken, nullptr, nullptr);
    client().UploadFileByte(url("api/v1/profileimageupdate"), jpegOf(2, 2));
    // An upload without any bytes is included because it may take another path to the log than one
    // with a picture.
    client().UploadFileByte(url("api/v1/profileimageupdate"), Bytes{});
    client().wsGetQuill(url("api/v1/ludoquilladmanage?key=") + kAuthorizationToken, nullptr);
    client().wsGetQuill("https://127.0.0.1:1/api?key=" + std::string(kAuthorizationToken), nullptr);
    ASSERT_TRUE(pumpIdle());
    // Removed before the assertions, because a failing ASSERT returns at once and would leave a
    // hook that points to a dead vector.
    Log::setHook(nullptr);

    // With no lines at all the search below would pass without having checked anything.
    ASSERT_FALSE(lines.empty()) << "the requests above log their outcome";
    for (const std::string& line : lines)
        for (const char* secret : {kAccessToken, kAuthorizationToken, kRequestHashKey})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// ---------------------------------------------------------------------------------------------------
// Frames

TEST_F(ApiClientTest, ASlowAnswerDoesNotStallTheFrames) {
    server.route("GET", "/slow", [](const RecordedRequest&) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return Reply{200, "slow"};
    });
    server.route("GET", "/fast", [](const RecordedRequest&) { return Reply{200, "fast"}; });
    std::vector<std::string> order;
    // Holds the frame count at the moment the fast answer arrives, which is the start of the
    // stretch measured below.
    int framesAtFast = -1;
    int frames = 0;
    auto record = [&](std::optional<std::string> b) {
        order.push_back(b.value_or("none"));
        if (order.back() == "fast") framesAtFast = frames;
    };
    // The slow request is started first, so an order of fast before slow shows that the two run
    // side by side.
    client().wsGetQuill(url("slow"), record);
    client().wsGetQuill(url("fast"), record);
    ASSERT_TRUE(pumpUntil(
        client(), [&] { return order.size() == 2; }, &frames));
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
    // A pump that waited for the slow answer would have run a handful of frames, not hundreds.
    EXPECT_GT(frames - framesAtFast, 100);
}

TEST_F(ApiClientTest, CallbacksMayStartRequestsAndRunInsidePump) {
    server.route("GET", "/one", [](const RecordedRequest&) { return Reply{200, "1"}; });
    server.route("GET", "/two", [](const RecordedRequest&) { return Reply{200, "2"}; });
    std::vector<std::string> seen;
    bool inPump = false;
    client().wsGetQuill(url("one"), [&](std::optional<std::string> b) {
        EXPECT_TRUE(inPump);
        seen.push_back(b.value_or(""));
        // The second request is started while pump() is still delivering the first answer, so the
        // client's list of transfers changes during delivery.
        client().wsGetQuill(url("two"),
                            [&](std::optional<std::string> b2) { seen.push_back(b2.value_or("")); });
    });
    EXPECT_TRUE(seen.empty()) << "nothing is delivered before a pump";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Written out instead of using pumpUntil(), because inPump must be true exactly while pump()
    // runs.
    while (seen.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        inPump = true;
        client().pump();
        inPump = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
}

TEST_F(ApiClientTest, DestroyingTheClientDropsOpenTransfersQuietly) {
    server.route("GET", "/slow", [](const RecordedRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return Reply{200, "late"};
    });
    bool called = false;
    client().wsGetQuill(url("slow"), [&](std::optional<std::string>) { called = true; });
    // One pump gets the transfer going, so that the reset below meets an open request. The answer
    // is held back for 300 ms, which leaves time for it.
    client().pump();
    client_.reset();
    // The callback refers to a local variable, so a client that called it after its own end would
    // write to a dead object.
    EXPECT_FALSE(called);
}

// ---------------------------------------------------------------------------------------------------
// Pictures

TEST_F(ApiClientTest, PictureDownloadsTakeThePathOfTheirAnswer) {
    struct Case {
        const char* name;
        int status;
        std::string contentType;
        Bytes body;
        bool shown;
    };
    // Type and content must both fit: PNG bytes announced as GIF are refused, and so are GIF bytes
    // announced as PNG. A 404 is refused even with a valid picture as its body.
    const Case cases[] = {
        {"png", 200, "image/png", pngOf(5, 3), true},  {"jpeg", 200, "image/jpeg", jpegOf(8, 6), true},
        {"gif", 200, "image/gif", kGif, false},        {"png-as-gif", 200, "image/gif", pngOf(5, 3), false},
        {"gif-as-png", 200, "image/png", kGif, false}, {"not-found", 404, "image/png", pngOf(5, 3), false},
    };
    for (const Case& c : cases) {
        const std::string path = std::string("/upload/image/") + c.name;
        server.route("GET", path, [&c](const RecordedRequest&) {
            return Reply{c.status, textOf(c.body), c.contentType};
        });
        SpritePtr shown;
        std::optional<SpritePtr> result;
        // The first callback runs only for a picture that can be shown, the second in either case,
        // with null after a failure; on success both get the same sprite.
        client().loadImage(
            url(path.substr(1)), [&](SpritePtr s) { shown = s; }, [&](SpritePtr s) { result = s; });
        ASSERT_TRUE(pumpIdle());
        ASSERT_TRUE(result.has_value()) << c.name;
        if (!c.shown) {
            EXPECT_EQ(*result, nullptr) << c.name;
            EXPECT_EQ(shown, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(*result, nullptr) << c.name;
        EXPECT_EQ(shown, *result) << c.name;
        const auto& sprite = **result;
        EXPECT_EQ(sprite.pivot.x, 0.5f);
        EXPECT_EQ(sprite.pivot.y, 0.5f);
        EXPECT_EQ(sprite.pixelsPerUnit, 10.0f);
        // Four bytes per pixel also for the JPEG, which has no alpha of its own.
        EXPECT_EQ(sprite.rgba.size(), static_cast<std::size_t>(sprite.width) * sprite.height * 4);
        EXPECT_FALSE(server.lastRequest(path).hasHeader("Authorization"))
            << "pictures go without extra headers";
    }
    // The PNG decodes to exactly its pixels.
    const SpritePtr png = ApiClient::decodePicture(pngOf(5, 3), "p");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->width, 5);
    EXPECT_EQ(png->height, 3);
    EXPECT_EQ(png->rgba, gradientRgba(5, 3));
}

// Adds a temporary folder for tests that read pictures from disk; the client and server come from
// ApiClientTest, whose SetUp must run first.
class LocalPictureTest : public ApiClientTest {
protected:
    void SetUp() override {
        ApiClientTest::SetUp();
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // six X characters.
        char pattern[] = "/tmp/ludo-pictures-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }

    std::string dir;
};

TEST_F(LocalPictureTest, OnlyARegularPictureFileIsShown) {
    const std::string png = write("avatar.png", pngOf(6, 4));
    const std::string junk = write("junk.png", Bytes{'n', 'o', 'p', 'e'});
    const std::string link = dir + "/zero.png";
    // The link has a harmless name but leads to a device that has no end; reading it whole would
    // not finish.
    std::filesystem::create_symlink("/dev/zero", link);
    const std::string fifo = dir + "/pipe.png";
    // Opening a pipe without a writer would normally block, so the client has to find out the
    // file's kind without getting stuck.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool shown;
    };
    const Case cases[] = {
        {png, true},
        {dir + "/missing.png", false},
        {dir, false},
        {"/dev/zero", false},
        {link, false},
        {fifo, false},
        {"file://" + png, false},
        {"https://127.0.0.1/a.png", false},
        {junk, false},
        {"", false},
    };
    for (const Case& c : cases) {
        SpritePtr shown;
        int calls = 0;
        // No pump follows: the callback runs within this call when the picture is good, and does
        // not run at all when it is refused.
        client().loadImageFromFile(c.path, [&](SpritePtr s) {
            ++calls;
            shown = s;
        });
        if (!c.shown) {
            EXPECT_EQ(calls, 0) << c.path;
            continue;
        }
        ASSERT_EQ(calls, 1) << c.path;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->width, 6);
        EXPECT_EQ(shown->height, 4);
        EXPECT_EQ(shown->name, "avatar.png");
        EXPECT_EQ(shown->pixelsPerUnit, 10.0f);
        EXPECT_EQ(shown->rgba, gradientRgba(6, 4));
    }
}

TEST_F(LocalPictureTest, CropReducesOnlyPicturesAsLargeAsTheLimit) {
    struct Case {
        int width, height, maxWidth;
        int expectedWidth, expectedHeight;
    };
    // The factor is the limit divided by the larger side: 512 / 800 = 0.64 turns 800x400 into
    // 512x256, and 450 / 900 = 0.5 turns 300x900 into 150x450.
    const Case cases[] = {
        {300, 200, 512, 300, 200}, // below the limit: unchanged
        {800, 400, 512, 512, 256}, // larger side brought to the limit, aspect kept
        {300, 900, 450, 150, 450},
        {512, 100, 512, 512, 100}, // at the limit: the factor is 1
    };
    for (const Case& c : cases) {
        // Each round overwrites the same file, so a client that kept the earlier picture by its
        // path would give the wrong size.
        const std::string path = write("p.png", pngOf(c.width, c.height));
        std::optional<SpritePtr> got;
        client().cropImageFile(path, c.maxWidth, [&](SpritePtr s) { got = s; });
        ASSERT_TRUE(got.has_value() && *got) << c.width << "x" << c.height;
        EXPECT_EQ((*got)->width, c.expectedWidth);
        EXPECT_EQ((*got)->height, c.expectedHeight);
        EXPECT_EQ((*got)->rgba.size(), static_cast<std::size_t>(c.expectedWidth) * c.expectedHeight * 4);
        // An unchanged width means that no scaling was due, so the pixels must be exactly those
        // written.
        if (c.expectedWidth == c.width) {
            EXPECT_EQ((*got)->rgba, gradientRgba(c.width, c.height));
        }
    }
    bool called = false;
    client().cropImageFile(dir + "/missing.png", 512, [&](SpritePtr) { called = true; });
    // As with loadImageFromFile, a file that cannot be read gives no callback.
    EXPECT_FALSE(called);
}

TEST(ApiClientFilename, IsThePartAfterTheLastSlash) {
    // A path that ends in a slash has nothing after it and gives an empty name; one without a
    // slash is returned whole.
    const std::pair<const char*, const char*> cases[] = {{"/storage/emulated/0/DCIM/IMG_1.jpg", "IMG_1.jpg"},
                                                         {"IMG_2.png", "IMG_2.png"},
                                                         {"/a/b/", ""},
                                                         {"", ""}};
    for (const auto& [path, name] : cases)
        EXPECT_EQ(ApiClient::getFilenameFromPath(path), name) << path;
}

TEST(ApiClientRedact, DropsQueryFragmentAndCredentials) {
    // The port stays in the logged address because it helps to tell servers apart, while the user
    // name and password before the "@" go.
    const std::pair<const char*, const char*> cases[] = {
        {"https://h/p?key=1", "https://h/p"},
        {"https://u:pw@h:8/p#x", "https://h:8/p"},
        {"https://h/p", "https://h/p"},
    };
    for (const auto& [raw, logged] : cases)
        EXPECT_EQ(ApiClient::redactUrl(raw), logged) << raw;
}

} // namespace
