// Deployment settings: the search order, the file's keys and types, and that no secret is ever shown.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "LudoProcess.hpp"
#include "TempDir.hpp"
#include "app/Config.hpp"

namespace ludo::app::test {
namespace {

namespace fs = std::filesystem;

// A complete file with a distinct value for every secret, so a leak of any of them is visible.
const char* kSecrets[] = {"GK-secret-0123456789abcdefg", "AUTH-TOKEN-SECRET-VALUE", "HASH-KEY-SECRET-VALUE",
                          "API-KEY-SECRET-VALUE", "SOCIAL-PASSWORD-SECRET"};

std::string fullFile(const std::string& supportEmail) {
    return std::string("game_key = \"") + kSecrets[0] + "\"\n" +
           "api_base_url = \"https://api.example.test/api/\"\n"
           "api_base_url_quill = \"https://api.example.test/quill/\"\n"
           "authorization_token = \"" +
           kSecrets[1] + "\"\nrequest_hash_key = \"" + kSecrets[2] +
           "\"\n"
           "pinned_public_key = \"0A1b2C\"\n"
           "api_key = \"" +
           kSecrets[3] +
           "\"\n"
           "store_url = \"https://store.example.test/ludo\"\n"
           "support_email = \"" +
           supportEmail +
           "\"\n"
           "site_url = \"https://example.test/\"\n"
           "cash_game = true\n"
           "social_password = \"" +
           kSecrets[4] + "\"\nversion = \"2.3\"\n";
}

TEST(ConfigTest, AFullFileSetsEveryKey) {
    const auto loaded = Config::fromText(fullFile("help@example.test"), "test.toml", {});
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
    EXPECT_EQ(s.ca_file, "");
    EXPECT_TRUE(loaded.config->warnings.empty()) << loaded.config->warnings.front();
}

TEST(ConfigTest, TheDevelopmentValuesPointAtLoopbackAndAreUsable) {
    const Config c = Config::developmentDefaults();
    EXPECT_EQ(c.settings.game_key.size(), 27u);
    EXPECT_TRUE(c.settings.api_base_url.starts_with("https://127.0.0.1:"));
    EXPECT_TRUE(c.settings.api_base_url.ends_with("/"));
    EXPECT_TRUE(c.settings.api_base_url_quill.ends_with("/"));
    EXPECT_FALSE(c.settings.cash_game);
    EXPECT_EQ(c.settings.version, "1.0");
    EXPECT_EQ(c.source, ConfigSource::BuiltIn);
}

TEST(ConfigTest, DescribeSafeShowsPlainValuesAndHidesEverySecret) {
    const auto loaded = Config::fromText(fullFile("help@example.test"), "test.toml", {});
    ASSERT_TRUE(loaded.config);
    const std::string line = loaded.config->describeSafe();
    for (const char* secret : kSecrets)
        EXPECT_EQ(line.find(secret), std::string::npos) << secret;
    EXPECT_NE(line.find("help@example.test"), std::string::npos);
    EXPECT_NE(line.find("game_key=(hidden)"), std::string::npos) << line;
    const std::string dev = Config::developmentDefaults().describeSafe();
    EXPECT_EQ(dev.find(Config::developmentDefaults().settings.game_key), std::string::npos) << dev;
    EXPECT_EQ(dev.find(Config::developmentDefaults().settings.request_hash_key), std::string::npos) << dev;
}

TEST(ConfigTest, KeysLeftOutKeepTheirDevelopmentValuesAndUnknownKeysWarn) {
    const auto loaded = Config::fromText("support_email = \"a@b.test\"\ncolour = \"red\"\n", "part.toml", {});
    ASSERT_TRUE(loaded.config) << loaded.error;
    const Config dev = Config::developmentDefaults();
    EXPECT_EQ(loaded.config->settings.support_email, "a@b.test");
    EXPECT_EQ(loaded.config->settings.api_base_url, dev.settings.api_base_url);
    EXPECT_EQ(loaded.config->settings.game_key, dev.settings.game_key);
    bool unknownWarned = false, missingWarned = false;
    for (const auto& w : loaded.config->warnings) {
        unknownWarned |= w.find("unknown key \"colour\"") != std::string::npos;
        missingWarned |= w.find("leaves out game_key") != std::string::npos;
    }
    EXPECT_TRUE(unknownWarned);
    EXPECT_TRUE(missingWarned);
}

TEST(ConfigTest, WrongTypesAndUnusableValuesNameTheKeyAndNeverTheValue) {
    struct Case {
        std::string text;
        const char* key;
        const char* secret; // must not appear in the message
    };
    const Case cases[] = {
        {"game_key = 12345678901234567890123456\n", "game_key", "12345678901234567890123456"},
        {"api_key = [\"SECRET-IN-ARRAY\"]\n", "api_key", "SECRET-IN-ARRAY"},
        {"request_hash_key = { v = \"SECRET-IN-TABLE\" }\n", "request_hash_key", "SECRET-IN-TABLE"},
        {"authorization_token = true\n", "authorization_token", "true"},
        {"social_password = 2024-01-01\n", "social_password", "2024"},
        {"cash_game = \"yes\"\n", "cash_game", "yes"},
        {"game_key = \"SECRET-TOO-SHORT\"\n", "game_key", "SECRET-TOO-SHORT"},
        {"api_base_url = \"https://no-slash.example.test\"\n", "api_base_url", "no-slash"},
        {"api_base_url_quill = \"\"\n", "api_base_url_quill", "\"\""},
        {"pinned_public_key = \"xyz-not-hex\"\n", "pinned_public_key", "xyz-not-hex"},
        {"ca_file = \"no-such-ca.pem\"\n", "ca_file", "SECRET"},
    };
    for (const auto& c : cases) {
        const auto loaded = Config::fromText(c.text, "bad.toml", "/nonexistent");
        ASSERT_FALSE(loaded.config) << c.text;
        EXPECT_NE(loaded.error.find(std::string("\"") + c.key + "\""), std::string::npos) << loaded.error;
        EXPECT_EQ(loaded.error.find(c.secret), std::string::npos) << loaded.error;
        EXPECT_NE(loaded.error.find("bad.toml"), std::string::npos) << loaded.error;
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
    dir.write("certs/dev-ca.pem", "-----BEGIN CERTIFICATE-----\n");
    const fs::path file = dir.write("ludo.toml", "ca_file = \"certs/dev-ca.pem\"\n");
    const auto loaded = Config::fromFile(file, ConfigSource::CommandLine);
    ASSERT_TRUE(loaded.config) << loaded.error;
    EXPECT_EQ(fs::path(loaded.config->settings.ca_file), dir.path() / "certs/dev-ca.pem");
}

TEST(ConfigTest, SearchOrderCommandLineThenVariableThenUserFolderThenBuiltIn) {
    TempDir dir{"ludo-config"};
    const fs::path cli = dir.write("cli.toml", "support_email = \"cli@x.test\"\n");
    const fs::path var = dir.write("var.toml", "support_email = \"var@x.test\"\n");
    dir.write("xdg/ludo/ludo.toml", "support_email = \"xdg@x.test\"\n");
    dir.write("home/.config/ludo/ludo.toml", "support_email = \"home@x.test\"\n");
    const std::string xdg = (dir.path() / "xdg").string();
    const std::string home = (dir.path() / "home").string();
    const std::string empty = (dir.path() / "empty").string();

    struct Case {
        std::optional<fs::path> commandLine;
        std::map<std::string, std::string, std::less<>> env;
        const char* email; // null: the built-in values
        ConfigSource source;
    };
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
    EXPECT_FALSE(
        Config::load(missing, Environment(std::map<std::string, std::string, std::less<>>{})).config);
    const auto viaVar = Config::load(std::nullopt, Environment({{"LUDO_CONFIG", missing.string()}}));
    EXPECT_FALSE(viaVar.config);
    EXPECT_NE(viaVar.error.find("$LUDO_CONFIG"), std::string::npos) << viaVar.error;
}

// The real program: which file it reads, its exit code, and what reaches its output.
class ConfigProgramTest : public ::testing::Test {
protected:
    LudoProcess::Env env(const std::map<std::string, std::string>& extra = {}) const {
        LudoProcess::Env e;
        e.set = {{"XDG_CONFIG_HOME", (dir.path() / "xdg").string()},
                 {"HOME", (dir.path() / "home").string()}};
        e.unset = {"LUDO_CONFIG"};
        for (const auto& [k, v] : extra)
            e.set[k] = v;
        return e;
    }
    std::vector<std::string> args(std::vector<std::string> more = {}) const {
        std::vector<std::string> a{"--headless", "--automation", "stdio", "--data-dir",
                                   (dir.path() / "data").string()};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    TempDir dir{"ludo-config"};
};

TEST_F(ConfigProgramTest, CommandLineBeatsVariableBeatsUserFolder) {
    const fs::path cli = dir.write("cli.toml", "support_email = \"cli@x.test\"\n");
    const fs::path var = dir.write("var.toml", "support_email = \"var@x.test\"\n");
    const fs::path user = dir.write("xdg/ludo/ludo.toml", "support_email = \"xdg@x.test\"\n");
    const std::string quit = "{\"cmd\":\"quit\"}\n";

    auto r = LudoProcess::run(args({"--config", cli.string()}), quit, env({{"LUDO_CONFIG", var.string()}}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("settings from " + cli.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cli@x.test"), std::string::npos);

    r = LudoProcess::run(args(), quit, env({{"LUDO_CONFIG", var.string()}}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("settings from " + var.string()), std::string::npos) << r.err;

    r = LudoProcess::run(args(), quit, env());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("settings from " + user.string()), std::string::npos) << r.err;

    fs::remove(user);
    r = LudoProcess::run(args(), quit, env());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("settings from built-in development values"), std::string::npos) << r.err;
}

TEST_F(ConfigProgramTest, AWrongTypeExitsWithTwoNamingTheKeyWithoutItsValue) {
    const fs::path bad = dir.write("bad.toml", fullFile("a@b.test") + "\n[extra]\n");
    // Replace one secret by a value of the wrong type that is itself secret-looking.
    const fs::path wrong =
        dir.write("wrong.toml", "authorization_token = [\"LEAKED-TOKEN-IN-ARRAY\"]\napi_key = \"" +
                                    std::string(kSecrets[3]) + "\"\n");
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
    const std::string script =
        "{\"cmd\":\"scene\"}\n{\"cmd\":\"tree\"}\n{\"cmd\":\"advance\",\"seconds\":2}\n"
        "{\"cmd\":\"net\"}\n{\"cmd\":\"bogus\"}\n{\"cmd\":\"quit\"}\n";
    const auto r = LudoProcess::run(args({"--config", file.string()}), script, env());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"ok\":true"), std::string::npos);
    for (const char* secret : kSecrets) {
        EXPECT_EQ(r.out.find(secret), std::string::npos) << secret;
        EXPECT_EQ(r.err.find(secret), std::string::npos) << secret;
    }
    // The built-in values' secrets stay out of sight too.
    const auto dev = LudoProcess::run(args(), script, env());
    const auto& d = Config::developmentDefaults().settings;
    for (const std::string* secret :
         {&d.game_key, &d.authorization_token, &d.request_hash_key, &d.api_key, &d.social_password}) {
        EXPECT_EQ(dev.out.find(*secret), std::string::npos) << *secret;
        EXPECT_EQ(dev.err.find(*secret), std::string::npos) << *secret;
    }
}

TEST_F(ConfigProgramTest, AMissingNamedFileExitsWithTwo) {
    const auto r = LudoProcess::run(args({"--config", (dir.path() / "nope.toml").string()}), "", env());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("nope.toml"), std::string::npos) << r.err;
}

} // namespace
} // namespace ludo::app::test
