/*
 * Runs the command-line parser in-process on made-up arguments and environment variables, then
 * checks the options, exit code and error text it returns. The tests go through one helper that
 * adds the program name and captures both output streams. A result with options means the program
 * can start; one without carries the exit code to end with, 2 for a usage error and 0 for help.
 * The tests share no state, so their order does not matter.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "app/Options.hpp"

namespace ludo::app {
namespace {

using Vars = std::map<std::string, std::string, std::less<>>;

// `args` leaves out the program name, which goes in front here because argv[0] is not an option.
// Pass `err` to get the error text; the standard output text is dropped.
ParsedOptions parse(std::vector<std::string> args, const Vars& vars, std::string* err = nullptr) {
    args.insert(args.begin(), "ludo");
    // These pointers refer to the strings inside `args`, so `args` must not change between this
    // loop and the parse call.
    std::vector<const char*> argv;
    for (auto& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, errs;
    auto r = Options::parse(static_cast<int>(argv.size()), argv.data(), Environment(vars), out, errs);
    if (err) *err = errs.str();
    return r;
}

TEST(OptionsTest, DefaultsAndEveryOption) {
    const auto d = parse({}, {{"HOME", "/home/p"}});
    ASSERT_TRUE(d.options);
    EXPECT_FALSE(d.options->headless);
    EXPECT_EQ(d.options->fps, 60);
    EXPECT_FALSE(d.options->automation);
    EXPECT_FALSE(d.options->configFile);
    EXPECT_EQ(d.options->dataDir, "/home/p/.local/share/ludo");
    EXPECT_EQ(d.options->assetsDir, Options::defaultAssetsDir());
    EXPECT_EQ(d.options->renderer, "auto");

    // The environment is empty here: with --data-dir given, a missing HOME is no error.
    const auto all = parse({"--headless", "--config", "/etc/l.toml", "--data-dir", "/tmp/d", "--automation",
                            "tcp:127.0.0.1:5000", "--fps", "30", "--assets", "/opt/assets"},
                           {});
    ASSERT_TRUE(all.options);
    EXPECT_TRUE(all.options->headless);
    EXPECT_EQ(all.options->configFile, std::filesystem::path("/etc/l.toml"));
    EXPECT_EQ(all.options->dataDir, "/tmp/d");
    ASSERT_TRUE(all.options->automation);
    EXPECT_EQ(all.options->automation->port, 5000);
    EXPECT_EQ(all.options->fps, 30);
    EXPECT_EQ(all.options->assetsDir, "/opt/assets");
    for (const char* mode : {"auto", "gl", "software"}) {
        const auto r = parse({"--renderer", mode}, {{"HOME", "/h"}});
        ASSERT_TRUE(r.options) << mode;
        EXPECT_EQ(r.options->renderer, mode);
    }
}

TEST(OptionsTest, TheDataFolderFollowsXdg) {
    struct Case {
        Vars vars;
        std::optional<std::string> dataDir;
    };
    // An absolute XDG_DATA_HOME wins over HOME, a relative one is passed over, and with neither
    // variable there is no folder to choose.
    const Case cases[] = {
        {{{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/p"}}, "/x/data/ludo"},
        {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/p"}}, "/home/p/.local/share/ludo"},
        {{{"HOME", "/home/p"}}, "/home/p/.local/share/ludo"},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string err;
        const auto r = parse({}, c.vars, &err);
        if (c.dataDir) {
            ASSERT_TRUE(r.options);
            EXPECT_EQ(r.options->dataDir, *c.dataDir);
        } else {
            EXPECT_FALSE(r.options);
            EXPECT_EQ(r.exitCode, 2);
            // The message has to name the option that gets the user out of this.
            EXPECT_NE(err.find("--data-dir"), std::string::npos) << err;
        }
    }
}

TEST(OptionsTest, UsageErrorsExitWithTwoAndHelpWithZero) {
    const std::vector<std::vector<std::string>> bad = {
        {"--fps", "0"},   {"--fps", "abc"},          {"--fps", "5000"},
        {"--frobnicate"}, {"--automation", "udp:1"}, {"--automation", "tcp:8.8.8.8:53"},
        {"--config"},     {"--renderer", "opengl"},  {"--renderer"},
    };
    // HOME is set so that a refusal comes from the argument and not from a missing data folder.
    // The rows cover numbers out of range (0, 5000), text that is no number, unknown names, an
    // address other than loopback, and options whose value is missing.
    for (const auto& args : bad) {
        const auto r = parse(args, {{"HOME", "/h"}});
        EXPECT_FALSE(r.options) << args[0];
        EXPECT_EQ(r.exitCode, 2) << args[0];
    }
    const auto help = parse({"--help"}, {{"HOME", "/h"}});
    EXPECT_FALSE(help.options);
    EXPECT_EQ(help.exitCode, 0);
}

} // namespace
} // namespace ludo::app

namespace ludo::app {
namespace {

TEST(OptionsTest, TheDeepLinkAndTheRuntimeFolder) {
    const Vars vars{{"HOME", "/h"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}};
    const auto given = parse({"--deep-link", "ludo://open?ac=x"}, vars);
    ASSERT_TRUE(given.options);
    EXPECT_EQ(given.options->deepLink, std::optional<std::string>("ludo://open?ac=x"));
    EXPECT_EQ(given.options->runtimeDir, std::optional<std::filesystem::path>("/run/user/1000"));
    // The desktop entry runs "ludo --deep-link %u"; started from the menu, %u is left out.
    for (const auto& args :
         {std::vector<std::string>{"--deep-link"}, std::vector<std::string>{"--deep-link="},
          std::vector<std::string>{"--deep-link", "--headless"}}) {
        // In the last case the word after --deep-link is another option, so it must not be taken
        // as the link.
        const auto fromMenu = parse(args, vars);
        ASSERT_TRUE(fromMenu.options) << args.size();
        EXPECT_FALSE(fromMenu.options->deepLink);
    }
    // A relative runtime folder is no runtime folder (XDG).
    const auto relative = parse({}, {{"HOME", "/h"}, {"XDG_RUNTIME_DIR", "run"}});
    ASSERT_TRUE(relative.options);
    EXPECT_FALSE(relative.options->runtimeDir);
}

} // namespace
} // namespace ludo::app
