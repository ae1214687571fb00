// The platform-service record: what it masks, and that it stays bounded.
#include <string>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "engine/services/ServiceRecord.hpp"

namespace ludo::engine {
namespace {

namespace json = boost::json;

// The parameter's name decides, and only its value becomes ***. Names are compared after
// percent-decoding, so %61c counts as ac, yet the output keeps the spelling it was given. An empty
// value stays empty, and code=42 stays readable because that name is not on the secret side. A
// question mark inside the fragment starts parameters too.
TEST(ServiceRecordTest, AddressesLoseTheValuesOfSecretQueryParametersOnly) {
    struct Case {
        const char* address;
        const char* masked;
    } cases[] = {
        {"ludoquill://open?ac=eyJhbGciOi.x", "ludoquill://open?ac=***"},
        {"https://pay.example/add?amount=10&access_token=abc&ua=def#top",
         "https://pay.example/add?amount=10&access_token=***&ua=***#top"},
        {"https://x.example/cb?code=42&serverAuthCode=4/0Ab&id_token=e.y.j&Password=p",
         "https://x.example/cb?code=42&serverAuthCode=***&id_token=***&Password=***"},
        {"mailto:support@ludo.example?subject=&body=", "mailto:support@ludo.example?subject=&body="},
        {"https://x.example/?token=", "https://x.example/?token="}, // nothing to hide
        {"https://x.example/path#frag?token=abc", "https://x.example/path#frag?token=***"},
        {"https://x.example/no-query", "https://x.example/no-query"},
        {"ludoquill://open?ac", "ludoquill://open?ac"},
        {"ludo://open?from=mail&%61c=0123abc&%41C=x",
         "ludo://open?from=mail&%61c=***&%41C=***"}, // encoded names
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServiceRecord::maskedAddress(c.address), c.masked) << c.address;
}

TEST(ServiceRecordTest, FieldsNamingCredentialsCookiesAndTheRawSignInAnswerAreMasked) {
    const json::value in = json::parse(R"({
        "accessToken":"ya29.A","idToken":"eyJ.B","password":"p","old_password":"q","authCode":"4/C",
        "serverAuthCode":"4/D","clientSecret":"s","token":"fcm-E","emptyToken":"",
        "email":"a@b.example","displayName":"Ann","unitId":"unit-1","code":"123456",
        "cookies":[{"address":"https://pay.example","cookie":"ua=eyJ.F; Path=/"},{"cookie":"ua="}],
        "url":"https://pay.example/?ac=G&n=1",
        "raw":"{\"idToken\":\"eyJ.H\",\"email\":\"a@b.example\",\"nested\":{\"refresh_token\":\"I\"}}",
        "list":[{"sessionId":"J"}]
    })");
    // The result is searched as one serialised text, so a secret left at any depth of the tree
    // shows up. Short values such as p and s are looked for with their quotes, because the bare
    // letters also occur in field names.
    const json::value out = ServiceRecord::masked(in);
    const std::string text = json::serialize(out);
    for (const char* secret : {"ya29.A", "eyJ.B", "\"p\"", "\"q\"", "4/C", "4/D", "\"s\"", "fcm-E", "eyJ.F",
                               "=G", "eyJ.H", "\"I\"", "\"J\""})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
    const auto& o = out.as_object();
    EXPECT_EQ(o.at("accessToken"), "***");
    EXPECT_EQ(o.at("emptyToken"), "");
    // What identifies the request without being a credential stays readable.
    EXPECT_EQ(o.at("email"), "a@b.example");
    EXPECT_EQ(o.at("displayName"), "Ann");
    EXPECT_EQ(o.at("unitId"), "unit-1");
    EXPECT_EQ(o.at("code"), "123456");
    // Within a cookie only the value up to the semicolon is replaced. The name and the attributes
    // behind it survive, and a cookie without a value is left as it is.
    EXPECT_EQ(o.at("cookies").as_array()[0].at("cookie"), "ua=***; Path=/");
    EXPECT_EQ(o.at("cookies").as_array()[0].at("address"), "https://pay.example");
    EXPECT_EQ(o.at("cookies").as_array()[1].at("cookie"), "ua=");
    EXPECT_EQ(o.at("url"), "https://pay.example/?ac=***&n=1");
    // The field is a string that itself holds JSON. Parsing it again proves that masking went
    // inside and put back valid JSON instead of blanking the whole answer.
    const json::value raw = json::parse(o.at("raw").as_string());
    EXPECT_EQ(raw.at("email"), "a@b.example");
    EXPECT_EQ(raw.at("idToken"), "***");
    // A raw answer that is not JSON cannot be sorted into parts; it goes whole.
    EXPECT_EQ(ServiceRecord::masked(json::object{{"raw", "id=1;token=K"}}).at("raw"), "***");
}

TEST(ServiceRecordTest, RecordMasksOnEntryDrainsOnceAndDropsTheOldestBeyondItsCapacity) {
    ServiceRecord record(3);
    for (int i = 0; i < 5; ++i)
        record.record("urlOpener", "open", {{"address", "https://x.example/?token=T" + std::to_string(i)}});
    // Five entries into room for three push out T0 and T1. The count has to be read before
    // drain(), which sets it back to zero along with emptying the record.
    EXPECT_EQ(record.dropped(), 2u);
    const auto entries = record.drain();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].service, "urlOpener");
    EXPECT_EQ(entries[0].op, "open");
    EXPECT_EQ(entries[0].fields.at("address"), "https://x.example/?token=***");
    EXPECT_GT(entries[0].timeMs, 0);
    EXPECT_TRUE(record.drain().empty());
    EXPECT_EQ(record.dropped(), 0u);
}

} // namespace
} // namespace ludo::engine
