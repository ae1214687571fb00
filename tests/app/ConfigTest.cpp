// Deployment settings: the search order, the file's keys and types, and that no secret is ever shown.
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LudoProcess.hpp"
#include "TempDir.hpp"
#include "app/Config.hpp"
#include "server/ServerHarness.hpp"
#include "session/ApiClient.hpp"

namespace ludo::app::test {
namespace {

namespace fs = std::filesystem;

// A complete file with a distinct value for every secret, so a leak of any of them is visible.
const char* kSecrets[] = {"GK-secret-0123456789abcdefg", "AUTH-TOKEN-SECRET-VALUE", "HASH-KEY-SECRET-VALUE",
                          "API-KEY-SECRET-VALUE", "SOCIAL-PASSWORD-SECRET"};

// The keys a file must give: every secret and every address.
const char* kRequiredKeys[] = {
    "game_key", "api_base_url", "api_base_url_quill", "authorization_token", "request_hash_key",
    "api_key",  "store_url",    "site_url",           "social_password"};

using Lines = std::vector<std::pair<std::string, std::string>>; // key, TOML value as written

// Keys that have a default get a different value here: cash_game is true where the default is
// false, version is 2.3 where it is 1.0. A key that fromText ignored would therefore show. The
// support address is a parameter because the search tests give every file its own and read back
// which file won.
Lines fullLines(const std::string& supportEmail) {
    // Adds the quotes but escapes nothing, so a value given here must hold no quote or backslash
    // of its own.
    auto quoted = [](const std::string& v) { return "\"" + v + "\""; };
    return {{"game_key", quoted(kSecrets[0])},
            {"api_base_url", quoted("https://api.example.test/api/")},
            {"api_base_url_quill", quoted("https://api.example.test/quill/")},
            {"authorization_token", quoted(kSecrets[1])},
            {"request_hash_key", quoted(kSecrets[2])},
            {"pinned_public_key", quoted("0A1b2C")},
            {"api_key", quoted(kSecrets[3])},
            {"store_url", quoted("https://store.example.test/ludo")},
            {"support_email", quoted(supportEmail)},
            {"site_url", quoted("https://example.test/")},
            {"cash_game", "true"},
            {"social_password", quoted(kSecrets[4])},
            {"version", quoted("2.3")}};
}

// Writes each value exactly as given, without quoting or checking it. That lets a test put a
// number, an array or a table where a text belongs.
std::string textOf(const Lines& lines) {
    std::string text;
    for (const auto& [key, value] : lines)
        text += key + " = " + value + "\n";
    return text;
}

std::string fullFile(const std::string& supportEmail) {
    return textOf(fullLines(supportEmail));
}

// The full file with `key` set to `value` (TOML as written), or left out when `value` is none.
std::string fileWith(const std::string& key, std::optional<std::string> value) {
    Lines lines = fullLines("help@example.test");
    bool found = false;
    // The iterator is moved by hand because erase already returns the next element. A ++it in the
    // loop header would skip the line after a removed one, and step past the end when the last
    // line goes.
    for (auto it = lines.begin(); it != lines.end();) {
        if (it->first != key) {
            ++it;
            continue;
        }
        found = true;
        if (value) {
            // Changed in place, so the key still appears just once: TOML refuses a key that is
            // defined twice.
            it->second = *value;
            ++it;
        } else {
            it = lines.erase(it);
        }
    }
    // Reached for keys that fullLines does not hold, such as max_message_bytes or link_scheme.
    // They go at the end, which is still the top level because the file has no tables.
    if (!found && value) lines.emplace_back(key, *value);
    return textOf(lines);
}

// A key that fullLines does not hold removes nothing, and the full file comes back unchanged.
std::string fileWithout(const std::string& key) {
    return fileWith(key, std::nullopt);
}

TEST(ConfigTest, AFullFileSetsEveryKey) {
    const auto loaded = Config::fromText(fullFile("help@example.test"), "test.toml", {});
    // ASSERT ends the test here, because the lines below dereference config, which is empty when
    // the file is refused.
    ASSERT_TRUE(loaded.config) << loaded.error;
    const auto& s = loaded.config->settings;
    EXPECT_EQ(s.game_key, kSecrets[0]);
    EXPECT_EQ(s.api_base_url, "https://api.example.test/api/");
    EXPECT_EQ(s.api_base_url_quill, "https://api.example.test/quill/");
    EXPECT_EQ(s.authorization_token, kSecrets[1]);
    EXPECT_EQ(s.request_hash_key, kSecrets[2]);
    EXPECT_EQ(s.pinned_public_key, "0a1b2c"); // kept in lower case
    EXPECT_EQ(s.api_key, kSecrets[3]);
    EXPECT_EQ(s.store_url, "https://store.example.test/ludo");
    EXPECT_EQ(s.support_email, "help@example.test");
    EXPECT_EQ(s.site_url, "https://example.test/");
    EXPECT_TRUE(s.cash_game);
    EXPECT_EQ(s.social_password, kSecrets[4]);
    EXPECT_EQ(s.version, "2.3");
    // fullLines gives no ca_file. The setting stays empty, and the next check shows that its
    // absence raises no warning.
    EXPECT_EQ(s.ca_file, "");
    // The streamed message is evaluated only when the check fails, and then there is at least one
    // warning for front() to return.
    EXPECT_TRUE(loaded.config->warnings.empty()) << loaded.config->warnings.front();
}

TEST(ConfigTest, TheDevelopmentValuesPointAtLoopbackAndAreUsable) {
    const Config c = Config::developmentDefaults();
    // The same length that a file's game_key must have, counted in characters; the refused and
    // accepted values further down test that rule.
    EXPECT_EQ(c.settings.game_key.size(), 27u);
    EXPECT_TRUE(c.settings.api_base_url.starts_with("https://127.0.0.1:"));
    // Request paths are put straight behind these addresses, as in s.api_base_url +
    // "v1/appsetting", so the final slash has to be part of the value. A file's addresses are held
    // to the same rule.
    EXPECT_TRUE(c.settings.api_base_url.ends_with("/"));
    EXPECT_TRUE(c.settings.api_base_url_quill.ends_with("/"));
    EXPECT_FALSE(c.settings.cash_game);
    EXPECT_EQ(c.settings.version, "1.0");
    // Says that no file was read. Config::load reports the same source when its search finds
    // nothing.
    EXPECT_EQ(c.source, ConfigSource::BuiltIn);
    // Social sign-in goes to the reference operator's development identity provider.
    for (const auto* v :
         {&c.settings.google_authorize_url, &c.settings.google_token_url, &c.settings.google_userinfo_url,
          &c.settings.facebook_authorize_url, &c.settings.facebook_token_url, &c.settings.facebook_graph_url})
        EXPECT_TRUE(v->starts_with("https://127.0.0.1:8443/dev-idp/")) << *v;
    EXPECT_TRUE(c.settings.facebook_graph_url.ends_with("/"));
    // The development values fill in the sign-in ids, whereas a file that leaves them out gets
    // empty ones.
    EXPECT_NE(c.settings.google_client_id, "");
    EXPECT_NE(c.settings.facebook_app_id, "");
}

TEST(ConfigTest, DescribeSafeShowsPlainValuesAndHidesEverySecret) {
    const auto loaded = Config::fromText(fullFile("help@example.test"), "test.toml", {});
    ASSERT_TRUE(loaded.config);
    const std::string line = loaded.config->describeSafe();
    for (const char* secret : kSecrets)
        EXPECT_EQ(line.find(secret), std::string::npos) << secret;
    // The plain values have to be there as well, otherwise an empty line would pass the search for
    // secrets above.
    EXPECT_NE(line.find("help@example.test"), std::string::npos);
    EXPECT_NE(line.find("game_key=(hidden)"), std::string::npos) << line;
    // The built-in secrets are hidden by the same rule. They are read from the defaults and not
    // written out here, so this check follows them when they change.
    const std::string dev = Config::developmentDefaults().describeSafe();
    EXPECT_EQ(dev.find(Config::developmentDefaults().settings.game_key), std::string::npos) << dev;
    EXPECT_EQ(dev.find(Config::developmentDefaults().settings.request_hash_key), std::string::npos) << dev;
}

TEST(ConfigTest, AFileThatLeavesOutASecretOrAnAddressIsRefusedNamingIt) {
    // Takes out one required key at a time. The error must name that key and the file, but no
    // other required key and no secret.
    for (const char* key : kRequiredKeys) {
        const auto loaded = Config::fromText(fileWithout(key), "part.toml", {});
        ASSERT_FALSE(loaded.config) << key << " left out, yet the file was taken";
        // The key is searched for together with its quotes. api_base_url is also the start of
        // api_base_url_quill, so without the closing quote the shorter name would be found inside
        // the longer one.
        EXPECT_NE(loaded.error.find(std::string("\"") + key + "\""), std::string::npos) << loaded.error;
        EXPECT_NE(loaded.error.find("part.toml"), std::string::npos) << loaded.error;
        // A message that always listed every required key would pass the check above; this loop
        // catches it.
        for (const char* other : kRequiredKeys) {
            // The string_view makes this compare the text of the two keys, not their addresses.
            if (std::string_view(other) == key) continue;
            EXPECT_EQ(loaded.error.find(std::string("\"") + other + "\""), std::string::npos)
                << key << ": " << loaded.error;
        }
        for (const char* secret : kSecrets)
            EXPECT_EQ(loaded.error.find(secret), std::string::npos) << loaded.error;
    }
    // A file of one key names every key it leaves out.
    const auto bare = Config::fromText("support_email = \"a@b.test\"\n", "bare.toml", {});
    // One refusal reports all nine gaps together. Stopping at the first gap would still pass the
    // single-key cases above, but not this one.
    ASSERT_FALSE(bare.config);
    for (const char* key : kRequiredKeys)
        EXPECT_NE(bare.error.find(std::string("\"") + key + "\""), std::string::npos) << bare.error;
    // An empty secret is no better than a missing one.
    for (const char* key : {"authorization_token", "request_hash_key", "api_key", "social_password"}) {
        // The value is TOML's empty string: the key is present and has the right type, so the
        // message must say that it is empty and not that it is left out. game_key is not in this
        // list; its rule is a fixed length.
        const auto empty = Config::fromText(fileWith(key, "\"\""), "empty.toml", {});
        ASSERT_FALSE(empty.config) << key;
        EXPECT_NE(empty.error.find(std::string("\"") + key + "\" must not be empty"), std::string::npos)
            << empty.error;
    }
}

TEST(ConfigTest, OptionalKeysLeftOutGetNeutralDefaultsNeverTheDevelopmentOnes) {
    // Of the thirteen lines of the full file, four optional ones are dropped, which leaves exactly
    // the nine required keys.
    Lines lines;
    for (auto& line : fullLines("x@y.test"))
        if (line.first != "pinned_public_key" && line.first != "support_email" && line.first != "cash_game" &&
            line.first != "version")
            lines.push_back(line);
    // A key that Config does not know must lead to a warning, not to a refusal.
    lines.emplace_back("colour", "\"red\"");
    const auto loaded = Config::fromText(textOf(lines), "part.toml", {});
    ASSERT_TRUE(loaded.config) << loaded.error;
    const auto& s = loaded.config->settings;
    // The development values stand beside the loaded ones. Where dev is checked to be filled and s
    // to be empty, the default cannot have been copied from the development set.
    const auto& dev = Config::developmentDefaults().settings;
    EXPECT_EQ(s.pinned_public_key, "");
    EXPECT_NE(dev.pinned_public_key, "");
    EXPECT_EQ(s.ca_file, "") << "the development certificate is trusted only without a settings file";
    EXPECT_EQ(s.support_email, "");
    EXPECT_FALSE(s.cash_game);
    EXPECT_EQ(s.version, "1.0");
    // Social sign-in is unavailable rather than pointed at the development identity provider.
    EXPECT_NE(dev.google_authorize_url, "");
    for (const auto* v :
         {&s.google_client_id, &s.google_authorize_url, &s.google_token_url, &s.google_userinfo_url,
          &s.facebook_app_id, &s.facebook_authorize_url, &s.facebook_token_url, &s.facebook_graph_url})
        EXPECT_EQ(*v, "");
    // The advertising account is empty unless the file names it, also in the development values.
    for (const auto& settings : {s, dev})
        for (const auto* v : {&settings.ad_app_id, &settings.ad_test_device_id, &settings.ad_banner_id,
                              &settings.ad_interstitial_id, &settings.ad_rewarded_id})
            EXPECT_EQ(*v, "");

    // Each comparison with npos gives a bool that adds 0 or 1, so a counter ends up as the number
    // of warnings that hold its text.
    int pinWarnings = 0, unknownWarnings = 0, defaultWarnings = 0;
    for (const auto& w : loaded.config->warnings) {
        pinWarnings += w.find("pinned_public_key") != std::string::npos;
        unknownWarnings += w.find("unknown key \"colour\"") != std::string::npos;
        // The three plain keys share one warning, in this order. The pin is not in that list: if
        // it were named there too, pinWarnings would be 2.
        defaultWarnings += w.find("leaves out support_email, cash_game, version") != std::string::npos;
    }
    EXPECT_EQ(pinWarnings, 1);
    EXPECT_EQ(unknownWarnings, 1);
    EXPECT_EQ(defaultWarnings, 1);
    // 1 + 1 + 1 = 3, so the absent ca_file, sign-in and advertising keys raise no warning of their
    // own.
    EXPECT_EQ(loaded.config->warnings.size(), 3u);
    // An empty pin is no pin: the same single warning.
    const auto emptyPin = Config::fromText(fileWith("pinned_public_key", "\"\""), "pin.toml", {});
    // An empty pin is accepted like a missing one, whereas a pin that is not hexadecimal is
    // refused in the next test.
    ASSERT_TRUE(emptyPin.config) << emptyPin.error;
    ASSERT_EQ(emptyPin.config->warnings.size(), 1u);
    EXPECT_NE(emptyPin.config->warnings[0].find("certificate authorities"), std::string::npos);
    // A file with a pin says nothing about it.
    const auto full = Config::fromText(fullFile("x@y.test"), "full.toml", {});
    ASSERT_TRUE(full.config);
    EXPECT_TRUE(full.config->warnings.empty());
}

TEST(ConfigTest, WrongTypesAndUnusableValuesNameTheKeyAndNeverTheValue) {
    struct Case {
        const char* key;
        std::string value;  // TOML as written, in an otherwise complete file
        const char* secret; // must not appear in the message
    };
    // The rows run from wrong types through broken rules and line breaks to addresses and the
    // message size. The first row is an integer of 26 digits, more than 64 bits can hold, and the
    // error must still name its key. Rows whose own value is no secret, such as ca_file or the
    // size 1024, look for SECRET instead: four of the five kSecrets contain that word, so a
    // message that quoted other parts of the file would be caught.
    const Case cases[] = {
        {"game_key", "12345678901234567890123456", "12345678901234567890123456"},
        {"api_key", "[\"SECRET-IN-ARRAY\"]", "SECRET-IN-ARRAY"},
        {"request_hash_key", "{ v = \"SECRET-IN-TABLE\" }", "SECRET-IN-TABLE"},
        {"authorization_token", "true", "true"},
        {"social_password", "2024-01-01", "2024"},
        {"cash_game", "\"yes\"", "yes"},
        {"game_key", "\"SECRET-TOO-SHORT\"", "SECRET-TOO-SHORT"},
        // 27 bytes, but 17 characters.
        {"game_key", "\"SECRET-\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\"",
         "SECRET"},
        {"api_base_url", "\"https://no-slash.example.test\"", "no-slash"},
        {"api_base_url_quill", "\"\"", "\"\""},
        {"pinned_public_key", "\"xyz-not-hex\"", "xyz-not-hex"},
        {"ca_file", "\"no-such-ca.pem\"", "SECRET"},
        // Values that travel in headers and addresses: a line break would start a header of its own.
        {"authorization_token", "\"SECRET-TOKEN\\r\\nX-Injected: 1\"", "SECRET-TOKEN"},
        {"authorization_token", "\"SECRET-TOKEN\\n\"", "SECRET-TOKEN"},
        {"authorization_token", "\"SECRET-TOKEN\\r\"", "SECRET-TOKEN"},
        {"request_hash_key", "\"SECRET-HASH\\nmore\"", "SECRET-HASH"},
        {"api_key", "\"SECRET-API\\r\\n\"", "SECRET-API"},
        {"social_password", "\"SECRET-PASS\\n\"", "SECRET-PASS"},
        {"game_key", "\"SECRET-LINE-0123456789abcd\\n\"", "SECRET-LINE"},
        {"game_key", "\"\"\"\nSECRET-MULTI-01234567\nabcde\"\"\"", "SECRET-MULTI"},
        {"version", "\"1.0\\nX: y\"", "X: y"},
        // Addresses are web addresses, nothing else libcurl could fetch.
        {"api_base_url", "\"file:///etc/\"", "/etc/"},
        {"api_base_url", "\"ftp://files.example.test/api/\"", "files.example"},
        {"api_base_url", "\"127.0.0.1:8443/api/\"", "8443"},
        {"api_base_url", "\"https:/\"", "https:"},
        {"api_base_url_quill", "\"gopher://example.test/quill/\"", "gopher"},
        {"store_url", "\"file:///tmp/store\"", "/tmp/store"},
        {"site_url", "\"javascript:alert(1)\"", "alert"},
        {"site_url", "\"not an address\"", "not an"},
        {"google_authorize_url", "\"javascript:alert(1)\"", "alert"},
        {"facebook_token_url", "\"file:///tmp/token\"", "/tmp/token"},
        {"facebook_graph_url", "\"https://graph.example.test\"", "graph.example"}, // no final "/"
        {"google_client_id", "\"id\\nX-Injected: 1\"", "X-Injected"},
        {"max_message_bytes", "\"4MiB\"", "4MiB"},
        {"max_message_bytes", "1024", "SECRET"},
        {"max_message_bytes", "1e9", "SECRET"},
    };
    // The two game_key rows with a line break have the right length, so only the break can refuse
    // them. The first counts 12 + 10 + 4 characters and the break, 27 in all. The second counts 21
    // + 1 + 5 = 27, because TOML drops a line break that comes straight after the opening three
    // quotes.
    for (const auto& c : cases) {
        // Each row changes one value in an otherwise complete file, so a refusal can come from
        // that value alone.
        const auto loaded = Config::fromText(fileWith(c.key, c.value), "bad.toml", "/nonexistent");
        if (loaded.config) {
            // Recorded without ending the test, so one value that is wrongly taken does not keep
            // the remaining rows from being checked.
            ADD_FAILURE() << c.key << " = " << c.value << " was taken";
            continue;
        }
        EXPECT_NE(loaded.error.find(std::string("\"") + c.key + "\""), std::string::npos)
            << c.value << ": " << loaded.error;
        // The text searched for is often just a piece of the value, such as SECRET-TOKEN. A
        // message that cut the value off at its line break would be caught as well.
        EXPECT_EQ(loaded.error.find(c.secret), std::string::npos) << loaded.error;
        EXPECT_NE(loaded.error.find("bad.toml"), std::string::npos) << loaded.error;
    }
}

TEST(ConfigTest, UsableValuesAreTakenAsWritten) {
    using S = session::DeploymentSettings;
    struct Case {
        const char* key;
        std::string value; // TOML as written
        // A pointer to the field that the key should fill. One loop can then check a different
        // setting for each row, read with settings.*c.member.
        std::string S::*member;
        std::string expected;
    };
    // 27 characters in 54 bytes: characters are what count, not bytes.
    std::string accented;
    for (int i = 0; i < 27; ++i)
        accented += "\xc3\xa9";
    // The second row has one escaped letter and 26 plain ones: 27 characters in 28 bytes, and the
    // setting holds the letter itself, not the escape. The address rows show that plain http is
    // allowed, that an upper-case scheme is kept as written, and that site_url needs no final
    // slash although the API addresses do. A tab may stand in a header value where a line break
    // may not.
    const Case cases[] = {
        {"game_key", "\"" + accented + "\"", &S::game_key, accented},
        {"game_key", "\"\\u00e9" + std::string(26, 'k') + "\"", &S::game_key,
         "\xc3\xa9" + std::string(26, 'k')},
        {"api_base_url", "\"http://127.0.0.1:8080/api/\"", &S::api_base_url, "http://127.0.0.1:8080/api/"},
        {"api_base_url_quill", "\"HTTPS://Example.test/q/\"", &S::api_base_url_quill,
         "HTTPS://Example.test/q/"},
        {"site_url", "\"https://example.test\"", &S::site_url, "https://example.test"},
        {"authorization_token", "\"tab\\tinside\"", &S::authorization_token, "tab\tinside"},
        {"google_client_id", "\"123-abc.apps.example.test\"", &S::google_client_id,
         "123-abc.apps.example.test"},
        {"google_userinfo_url", "\"https://id.example.test/userinfo\"", &S::google_userinfo_url,
         "https://id.example.test/userinfo"},
        {"facebook_graph_url", "\"https://graph.example.test/v18.0/\"", &S::facebook_graph_url,
         "https://graph.example.test/v18.0/"},
        {"ad_app_id", "\"ca-app-pub-3940256099942544~3347511713\"", &S::ad_app_id,
         "ca-app-pub-3940256099942544~3347511713"},
        {"ad_test_device_id", "\"33BE2250B43518CCDA7DE426D04EE231\"", &S::ad_test_device_id,
         "33BE2250B43518CCDA7DE426D04EE231"},
        {"ad_banner_id", "\"unit/banner-1\"", &S::ad_banner_id, "unit/banner-1"},
        {"ad_interstitial_id", "\"unit/full-1\"", &S::ad_interstitial_id, "unit/full-1"},
        {"ad_rewarded_id", "\"unit/reward-1\"", &S::ad_rewarded_id, "unit/reward-1"},
    };
    for (const auto& c : cases) {
        const auto loaded = Config::fromText(fileWith(c.key, c.value), "good.toml", {});
        if (!loaded.config) {
            ADD_FAILURE() << c.key << " = " << c.value << ": " << loaded.error;
            continue;
        }
        EXPECT_EQ(loaded.config->settings.*c.member, c.expected) << c.key;
    }
}

TEST(ConfigTest, TheMessageSizeCapIsOptionalAndTakenWhenGiven) {
    const auto absent = Config::fromText(fullFile("help@example.test"), "test.toml", {});
    ASSERT_TRUE(absent.config) << absent.error;
    // The default is 4 * 1024 * 1024 = 4194304 bytes. Unlike a missing version, a missing cap
    // raises no warning, as the next line checks.
    EXPECT_EQ(absent.config->settings.max_message_bytes, 4u * 1024u * 1024u);
    EXPECT_TRUE(absent.config->warnings.empty());
    // 1048576 bytes is taken while 1024 is refused in the table of unusable values, so the lower
    // limit lies between the two.
    const auto given = Config::fromText(fileWith("max_message_bytes", "1048576"), "test.toml", {});
    ASSERT_TRUE(given.config) << given.error;
    EXPECT_EQ(given.config->settings.max_message_bytes, 1048576u);
    EXPECT_TRUE(given.config->warnings.empty());
}

TEST(ConfigTest, TheLinkSchemeIsOptionalAndMustBeAScheme) {
    const auto absent = Config::fromText(fullFile("help@example.test"), "test.toml", {});
    ASSERT_TRUE(absent.config) << absent.error;
    EXPECT_EQ(absent.config->settings.link_scheme, "ludo");
    EXPECT_TRUE(absent.config->warnings.empty());
    EXPECT_EQ(Config::developmentDefaults().settings.link_scheme, "ludo");
    // The accepted rows show that capitals are turned into lower case and that digits, "-", "."
    // and "+" may follow the first letter. The refused ones are an empty text, a leading digit,
    // the characters ":" and "/", a space, and a number in place of a text.
    const struct {
        const char* value;
        const char* scheme; ///< null: refused
    } cases[] = {{"\"ludoquill\"", "ludoquill"},
                 {"\"Ludo-Quill.v2+x\"", "ludo-quill.v2+x"},
                 {"\"\"", nullptr},
                 {"\"2ludo\"", nullptr},
                 {"\"ludo://\"", nullptr},
                 {"\"lu do\"", nullptr},
                 {"5", nullptr}};
    for (const auto& c : cases) {
        const auto loaded = Config::fromText(fileWith("link_scheme", c.value), "test.toml", {});
        if (!c.scheme) {
            EXPECT_FALSE(loaded.config) << c.value;
            EXPECT_NE(loaded.error.find("link_scheme"), std::string::npos) << loaded.error;
            // A refused file has no config, so there is no scheme left to compare.
            continue;
        }
        ASSERT_TRUE(loaded.config) << c.value << ": " << loaded.error;
        EXPECT_EQ(loaded.config->settings.link_scheme, c.scheme);
    }
}

TEST(ConfigTest, BrokenTomlIsAnErrorThatDoesNotQuoteTheText) {
    const auto loaded =
        Config::fromText("api_key = \"SECRET-UNTERMINATED\ngame_key = 1\n", "broken.toml", {});
    ASSERT_FALSE(loaded.config);
    EXPECT_NE(loaded.error.find("not valid TOML at line 1"), std::string::npos) << loaded.error;
    EXPECT_EQ(loaded.error.find("SECRET-UNTERMINATED"), std::string::npos) << loaded.error;
}

TEST(ConfigTest, ARelativeCaFileIsFoundNextToTheSettingsFile) {
    TempDir dir{"ludo-config"};
    // Just the opening line of a PEM file. Loading the settings asks for the file to exist and
    // does not need a complete certificate in it.
    dir.write("certs/dev-ca.pem", "-----BEGIN CERTIFICATE-----\n");
    const fs::path file = dir.write("ludo.toml", fileWith("ca_file", "\"certs/dev-ca.pem\""));
    const auto loaded = Config::fromFile(file, ConfigSource::CommandLine);
    ASSERT_TRUE(loaded.config) << loaded.error;
    // The relative path is joined to the folder of ludo.toml and not to the working folder, so the
    // result does not depend on where the program is started.
    EXPECT_EQ(fs::path(loaded.config->settings.ca_file), dir.path() / "certs/dev-ca.pem");
}

TEST(ConfigTest, SearchOrderCommandLineThenVariableThenUserFolderThenBuiltIn) {
    TempDir dir{"ludo-config"};
    // All four files exist throughout the test, and only the command line and the variables change
    // from case to case. A source that wins therefore does so while the weaker ones could also
    // have been used.
    const fs::path cli = dir.write("cli.toml", fullFile("cli@x.test"));
    const fs::path var = dir.write("var.toml", fullFile("var@x.test"));
    dir.write("xdg/ludo/ludo.toml", fullFile("xdg@x.test"));
    dir.write("home/.config/ludo/ludo.toml", fullFile("home@x.test"));
    const std::string xdg = (dir.path() / "xdg").string();
    const std::string home = (dir.path() / "home").string();
    // This folder is never created, so neither user location under it holds a file and the search
    // goes on to the built-in values.
    const std::string empty = (dir.path() / "empty").string();

    struct Case {
        std::optional<fs::path> commandLine;
        std::map<std::string, std::string, std::less<>> env;
        const char* email; // null: the built-in values
        ConfigSource source;
    };
    // The source alone cannot tell the XDG folder from the one under HOME, since both are
    // UserFolder; the address in the file can. A relative XDG_CONFIG_HOME is passed over, as the
    // XDG base directory rules ask, and the folder under HOME is tried next.
    const Case cases[] = {
        {cli,
         {{"LUDO_CONFIG", var.string()}, {"XDG_CONFIG_HOME", xdg}, {"HOME", home}},
         "cli@x.test",
         ConfigSource::CommandLine},
        {std::nullopt,
         {{"LUDO_CONFIG", var.string()}, {"XDG_CONFIG_HOME", xdg}, {"HOME", home}},
         "var@x.test",
         ConfigSource::EnvironmentVariable},
        {std::nullopt, {{"XDG_CONFIG_HOME", xdg}, {"HOME", home}}, "xdg@x.test", ConfigSource::UserFolder},
        {std::nullopt, {{"HOME", home}}, "home@x.test", ConfigSource::UserFolder},
        {std::nullopt,
         {{"XDG_CONFIG_HOME", "relative/ignored"}, {"HOME", home}},
         "home@x.test",
         ConfigSource::UserFolder},
        {std::nullopt, {{"XDG_CONFIG_HOME", empty}, {"HOME", empty}}, nullptr, ConfigSource::BuiltIn},
        {std::nullopt, {}, nullptr, ConfigSource::BuiltIn},
    };
    for (const auto& c : cases) {
        const auto loaded = Config::load(c.commandLine, Environment(c.env));
        ASSERT_TRUE(loaded.config) << loaded.error;
        EXPECT_EQ(loaded.config->source, c.source);
        EXPECT_EQ(loaded.config->settings.support_email,
                  c.email ? std::string(c.email) : Config::developmentDefaults().settings.support_email);
    }
}

TEST(ConfigTest, ANamedFileThatIsMissingIsAnError) {
    TempDir dir{"ludo-config"};
    const fs::path missing = dir.path() / "missing.toml";
    // A file that was named outright has no fallback. Going on with the built-in values would hide
    // a mistyped path.
    EXPECT_FALSE(
        Config::load(missing, Environment(std::map<std::string, std::string, std::less<>>{})).config);
    // The error must also name the variable, so the user can see where the wrong path came from.
    const auto viaVar = Config::load(std::nullopt, Environment({{"LUDO_CONFIG", missing.string()}}));
    EXPECT_FALSE(viaVar.config);
    EXPECT_NE(viaVar.error.find("$LUDO_CONFIG"), std::string::npos) << viaVar.error;
}

// The real program: which file it reads, its exit code, and what reaches its output.
class ConfigProgramTest : public ::testing::Test {
protected:
    // Points both user folders into the temporary folder and removes LUDO_CONFIG, so the settings
    // of whoever runs the tests play no part. The entries in extra come last and can replace the
    // two folders.
    LudoProcess::Env env(const std::map<std::string, std::string>& extra = {}) const {
        LudoProcess::Env e;
        e.set = {{"XDG_CONFIG_HOME", (dir.path() / "xdg").string()},
                 {"HOME", (dir.path() / "home").string()}};
        // A test that passes LUDO_CONFIG in extra has it in both lists at once, so LudoProcess
        // must let set win over unset.
        e.unset = {"LUDO_CONFIG"};
        for (const auto& [k, v] : extra)
            e.set[k] = v;
        return e;
    }
    // The data folder is a temporary one too, so a run does not touch a user's saved data. The
    // driver is on stdio: commands go in on standard input, and the answers are what the tests
    // read as out.
    std::vector<std::string> args(std::vector<std::string> more = {}) const {
        std::vector<std::string> a{"--headless", "--automation", "stdio", "--data-dir",
                                   (dir.path() / "data").string()};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    // GoogleTest builds a new fixture for each test, so files written by one test are not found by
    // the next.
    TempDir dir{"ludo-config"};
};

TEST_F(ConfigProgramTest, CommandLineBeatsVariableBeatsUserFolder) {
    // All three files are there at the start. Each run then takes away the strongest source that
    // is left: first the option, then the variable, then the user's file itself.
    const fs::path cli = dir.write("cli.toml", fullFile("cli@x.test"));
    const fs::path var = dir.write("var.toml", fullFile("var@x.test"));
    const fs::path user = dir.write("xdg/ludo/ludo.toml", fullFile("xdg@x.test"));
    const std::string quit = "{\"cmd\":\"quit\"}\n";

    auto r = LudoProcess::run(args({"--config", cli.string()}), quit, env({{"LUDO_CONFIG", var.string()}}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The path on standard error tells which file was chosen, and the address checked next tells
    // that its values were really loaded.
    EXPECT_NE(r.err.find("settings from " + cli.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cli@x.test"), std::string::npos);

    r = LudoProcess::run(args(), quit, env({{"LUDO_CONFIG", var.string()}}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("settings from " + var.string()), std::string::npos) << r.err;

    r = LudoProcess::run(args(), quit, env());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("settings from " + user.string()), std::string::npos) << r.err;

    // This test puts no settings file under HOME, so without the XDG one there is nothing left to
    // find.
    fs::remove(user);
    r = LudoProcess::run(args(), quit, env());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("settings from built-in development values"), std::string::npos) << r.err;
}

TEST_F(ConfigProgramTest, AWrongTypeExitsWithTwoNamingTheKeyWithoutItsValue) {
    // Despite its name this file is complete and usable; it only has an extra table at the end.
    // The second half of the test expects the program to run with it.
    const fs::path bad = dir.write("bad.toml", fullFile("a@b.test") + "\n[extra]\n");
    // Replace one secret by a value of the wrong type that is itself secret-looking.
    const fs::path wrong =
        dir.write("wrong.toml", "authorization_token = [\"LEAKED-TOKEN-IN-ARRAY\"]\napi_key = \"" +
                                    std::string(kSecrets[3]) + "\"\n");
    // wrong.toml also lacks most of the required keys, yet the error must still name the one with
    // the wrong type. The scene command would be answered on standard output if the driver had
    // started, so an empty out shows that it had not.
    auto r = LudoProcess::run(args({"--config", wrong.string()}), "{\"cmd\":\"scene\"}\n", env());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("\"authorization_token\""), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("LEAKED-TOKEN-IN-ARRAY"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(kSecrets[3]), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "no driver answers when the settings are refused";

    // A table where a key was expected is only an unknown key: a warning, and the program runs.
    r = LudoProcess::run(args({"--config", bad.string()}), "{\"cmd\":\"quit\"}\n", env());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("unknown key \"extra\""), std::string::npos) << r.err;
}

TEST_F(ConfigProgramTest, NoSecretReachesTheLogOrTheDriversAnswers) {
    const fs::path file = dir.write("full.toml", fullFile("a@b.test"));
    // Queries, two seconds of running time and a command the driver does not know. Secrets are
    // thus looked for in normal answers, in an error answer and in what is logged meanwhile.
    const std::string script =
        "{\"cmd\":\"scene\"}\n{\"cmd\":\"tree\"}\n{\"cmd\":\"advance\",\"seconds\":2}\n"
        "{\"cmd\":\"net\"}\n{\"cmd\":\"bogus\"}\n{\"cmd\":\"quit\"}\n";
    const auto r = LudoProcess::run(args({"--config", file.string()}), script, env());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Without at least one real answer, an empty output would pass the search for secrets.
    EXPECT_NE(r.out.find("\"ok\":true"), std::string::npos);
    for (const char* secret : kSecrets) {
        EXPECT_EQ(r.out.find(secret), std::string::npos) << secret;
        EXPECT_EQ(r.err.find(secret), std::string::npos) << secret;
    }
    // The built-in values' secrets stay out of sight too.
    const auto dev = LudoProcess::run(args(), script, env());
    const auto& d = Config::developmentDefaults().settings;
    // The same five settings that kSecrets fills in a file, here with their built-in values.
    for (const std::string* secret :
         {&d.game_key, &d.authorization_token, &d.request_hash_key, &d.api_key, &d.social_password}) {
        EXPECT_EQ(dev.out.find(*secret), std::string::npos) << *secret;
        EXPECT_EQ(dev.err.find(*secret), std::string::npos) << *secret;
    }
}

TEST_F(ConfigProgramTest, AMissingNamedFileExitsWithTwo) {
    // The input is empty, so the program has to stop because of the missing file and not because a
    // command told it to.
    const auto r = LudoProcess::run(args({"--config", (dir.path() / "nope.toml").string()}), "", env());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("nope.toml"), std::string::npos) << r.err;
}

TEST_F(ConfigProgramTest, AFileMissingASecretOrHoldingAnUnusableValueStopsTheProgramWithTwo) {
    struct Case {
        std::string text;
        const char* key;
        const char* secret; // must not appear anywhere
    };
    // In four of the rows the text to look for is another secret of the same file, which would
    // appear if the message quoted the surrounding lines. The token row looks for the refused
    // value itself.
    const Case cases[] = {
        {fileWithout("game_key"), "game_key", kSecrets[1]},
        {fileWithout("social_password"), "social_password", kSecrets[0]},
        {fileWithout("api_base_url"), "api_base_url", kSecrets[3]},
        {fileWith("authorization_token", "\"LEAKED-TOKEN\\r\\nX-Extra: 1\""), "authorization_token",
         "LEAKED-TOKEN"},
        {fileWith("api_base_url", "\"file:///etc/\""), "api_base_url", kSecrets[2]},
    };
    for (const auto& c : cases) {
        // The file is written again under the same name in each round. The run before it has ended
        // by then, since its exit code is already known.
        const fs::path file = dir.write("stop.toml", c.text);
        const auto r = LudoProcess::run(args({"--config", file.string()}), "{\"cmd\":\"scene\"}\n", env());
        EXPECT_EQ(r.exitCode, 2) << c.key << ": " << r.err;
        EXPECT_NE(r.err.find(std::string("\"") + c.key + "\""), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(c.secret), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "no driver answers when the settings are refused";
    }
}

TEST_F(ConfigProgramTest, AFileWithoutAPinRunsWithOneWarning) {
    const fs::path file = dir.write("nopin.toml", fileWithout("pinned_public_key"));
    // A few frames, so the session hub and its HTTP client exist too.
    const auto r = LudoProcess::run(args({"--config", file.string()}),
                                    "{\"cmd\":\"advance\",\"seconds\":1}\n{\"cmd\":\"quit\"}\n", env());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    int warnings = 0;
    // Counts every place where the phrase occurs; starting at + 1 moves the search beyond the last
    // hit. A count of 2 would mean that the warning was raised again after loading, for instance
    // when the HTTP client was set up.
    for (std::size_t at = r.err.find("certificate authorities"); at != std::string::npos;
         at = r.err.find("certificate authorities", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1) << r.err;
    // The settings line says outright that there is no pin, in addition to the warning.
    EXPECT_NE(r.err.find("pinned_public_key=(none)"), std::string::npos) << r.err;
}

// A file that gives no pin against an operator whose certificate is made from the development key
// (whose private half is in the repository): only an authority the file names may vouch for it.
TEST(ConfigTrustTest, AFileWithoutAPinDoesNotTrustTheDevelopmentKey) {
    server::testing::ServerHarness server(server::testing::fastConfig(), true);
    // The refusal expected below has meaning only if the server really uses the development key.
    // With a different key the connection would fail for another reason and the test would still
    // pass.
    ASSERT_EQ(server.tls().pin(), Config::developmentDefaults().settings.pinned_public_key)
        << "the operator must serve the development key";
    const auto& op = server.config();
    const std::string base = "https://127.0.0.1:" + std::to_string(server.apiPort()) + "/";
    auto quoted = [](const std::string& v) { return "\"" + v + "\""; };
    // The keys and tokens are the operator's own, so a refusal cannot come from a wrong token or
    // hash. No pin is given, which leaves the certificate check to decide.
    const Lines lines = {{"game_key", quoted(op.gameKey)},
                         {"api_base_url", quoted(base + "api/")},
                         {"api_base_url_quill", quoted(base + "quill/")},
                         {"authorization_token", quoted(op.authorizationToken)},
                         {"request_hash_key", quoted(op.requestHashKey)},
                         {"api_key", quoted(op.apiKey)},
                         {"store_url", quoted(base + "store/ludo")},
                         {"site_url", quoted(base)},
                         {"social_password", quoted("trust-social-password")}};

    struct Case {
        std::optional<std::string> caFile;
        bool trusted;
    };
    // The server and the other settings are the same in both cases; naming the server's
    // certificate in ca_file is the one difference.
    const Case cases[] = {{std::nullopt, false}, {server.tls().certFile().string(), true}};
    for (const auto& c : cases) {
        // A copy for each case, so that a ca_file added in one round is not carried into the next.
        Lines file = lines;
        if (c.caFile) file.emplace_back("ca_file", quoted(*c.caFile));
        const auto loaded = Config::fromText(textOf(file), "operator.toml", {});
        ASSERT_TRUE(loaded.config) << loaded.error;
        const auto& s = loaded.config->settings;
        // The client gets its pin and ca_file from the loaded settings, so this tests what Config
        // makes of a file without a pin and not values chosen by the test.
        session::ApiClient api(session::ApiSettings{s.api_base_url, s.api_base_url_quill,
                                                    s.authorization_token, s.request_hash_key,
                                                    s.pinned_public_key, s.ca_file});
        std::optional<std::string> hashedBody, hashedError;
        // The outer optional is empty until the callback has run. The inner one is empty when the
        // request gave no body, so "no answer yet" and "failed" can be told apart.
        std::optional<std::optional<std::string>> plain;
        api.wsGet(
            s.api_base_url + "v1/appsetting", [&](const std::string& b) { hashedBody = b; },
            [&](const std::string& e) { hashedError = e; });
        api.wsGetQuill(s.api_base_url + "v1/ludoquillappsetting",
                       [&](std::optional<std::string> b) { plain = std::move(b); });
        // Both requests are driven from this thread until none is in flight. The 30 seconds are an
        // upper limit: a connection that hangs then fails at the ASSERT below and does not block
        // the whole run. steady_clock is not moved by changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (api.inFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
            api.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(api.inFlight(), 0u);
        const std::string label = c.caFile ? "with ca_file" : "without ca_file";
        // Both cases need this callback to have run, because the checks below look inside plain.
        ASSERT_TRUE(plain.has_value()) << label;
        if (c.trusted) {
            ASSERT_TRUE(hashedBody) << label << ": " << hashedError.value_or("");
            // A true status shows that the API itself accepted the request, not just that a
            // connection was made.
            EXPECT_NE(hashedBody->find("\"status\":true"), std::string::npos) << *hashedBody;
            EXPECT_TRUE(plain->has_value()) << label;
        } else {
            // The refusal must reach both kinds of request: here as an error text, and in the
            // other request as a missing body.
            ASSERT_TRUE(hashedError) << label
                                     << ": the development key was trusted: " << hashedBody.value_or("");
            EXPECT_TRUE(hashedError->starts_with("Error: ")) << "refused in the handshake: " << *hashedError;
            // **plain is evaluated only if this check fails, and in that case there is a body to
            // print.
            EXPECT_FALSE(plain->has_value()) << label << ": " << **plain;
        }
    }
}

} // namespace
} // namespace ludo::app::test
