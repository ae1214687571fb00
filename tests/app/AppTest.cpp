// The program as a whole: running in real time without the driver, and ending on a stop signal.
#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "LudoProcess.hpp"

namespace ludo::app::test {
namespace {

namespace fs = std::filesystem;

TEST(AppTest, HeadlessWithoutTheDriverRunsUntilAStopSignalAndEndsCleanly) {
    for (int sig : {SIGTERM, SIGINT}) {
        std::string tmpl = (fs::temp_directory_path() / "ludo-app-XXXXXX").string();
        const fs::path data = mkdtemp(tmpl.data());
        LudoProcess::Env env;
        env.set = {{"XDG_CONFIG_HOME", (data / "config").string()}};
        env.unset = {"LUDO_CONFIG"};
        LudoProcess p({"--headless", "--data-dir", data.string()}, env);
        // Without the driver the log is on standard output; once it says the program started, the
        // frame loop is running.
        bool started = false;
        while (auto line = p.readLine())
            if (line->find("starting headless") != std::string::npos) {
                started = true;
                break;
            }
        ASSERT_TRUE(started);
        ::kill(p.pid(), sig);
        EXPECT_EQ(p.wait(), 0) << "signal " << sig;
        const std::string rest = p.restOfOutput();
        EXPECT_NE(rest.find("stopping on a signal"), std::string::npos) << rest;
        EXPECT_NE(rest.find("ludo ends"), std::string::npos) << rest;
        // The stored settings were opened in the data folder given.
        EXPECT_TRUE(fs::exists(data / "prefs.sqlite3"));
        std::error_code ec;
        fs::remove_all(data, ec);
    }
}

TEST(AppTest, HelpListsTheOptionsAndExitsWithZero) {
    const auto r = LudoProcess::run({"--help"}, "");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option : {"--headless", "--config", "--data-dir", "--automation", "--fps", "--assets"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

} // namespace
} // namespace ludo::app::test
