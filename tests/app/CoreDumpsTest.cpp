// Core dumps: the program keeps its memory (every settings secret, the access token) out of core
// files unless the debug switch asks for them.
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include "LudoProcess.hpp"
#include "TempDir.hpp"
#include "app/CoreDumps.hpp"

namespace ludo::app::test {
namespace {

using Vars = std::map<std::string, std::string, std::less<>>;

// The soft core size limit of a running process, as the kernel reports it ("unlimited" or bytes).
std::optional<std::string> coreLimitOf(int pid) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    while (std::getline(limits, line)) {
        if (!line.starts_with("Max core file size")) continue;
        std::istringstream fields(line.substr(std::string("Max core file size").size()));
        std::string soft;
        fields >> soft;
        return soft;
    }
    return std::nullopt;
}

// Raises this process's soft core limit as far as allowed (children inherit it), so that a zero in
// the child is the child's own doing; restores it afterwards.
class RaisedCoreLimit {
public:
    RaisedCoreLimit() {
        ::getrlimit(RLIMIT_CORE, &saved_);
        struct rlimit raised = saved_;
        raised.rlim_cur = saved_.rlim_max;
        ::setrlimit(RLIMIT_CORE, &raised);
    }
    ~RaisedCoreLimit() { ::setrlimit(RLIMIT_CORE, &saved_); }
    bool aboveZero() const {
        struct rlimit now {};
        return ::getrlimit(RLIMIT_CORE, &now) == 0 && now.rlim_cur != 0;
    }

private:
    struct rlimit saved_ {};
};

struct Observed {
    std::optional<std::string> coreLimit;
    std::string log;
};

// Starts the real program, waits until it answers, and looks at it from outside while it runs.
Observed observeRunningProgram(const std::map<std::string, std::string>& extraEnv) {
    TempDir dir{"ludo-core"};
    LudoProcess::Env env;
    env.set = {{"XDG_CONFIG_HOME", (dir.path() / "config").string()}};
    env.unset = {"LUDO_CONFIG", "LUDO_ALLOW_CORE_DUMPS"};
    // The sanitizers turn core dumps off by themselves; here only the program's own choice counts.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.set["ASAN_OPTIONS"] =
        std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "disable_coredump=0";
    for (const auto& [k, v] : extraEnv)
        env.set[k] = v;
    LudoProcess p({"--headless", "--automation", "stdio", "--data-dir", (dir.path() / "data").string()}, env);
    Observed seen;
    if (!p.writeLine("{\"cmd\":\"scene\"}") || !p.readLine()) {
        ADD_FAILURE() << "the program did not answer";
        return seen;
    }
    seen.coreLimit = coreLimitOf(p.pid());
    p.writeLine("{\"cmd\":\"quit\"}");
    EXPECT_EQ(p.wait(), 0);
    while (auto line = p.readErrLine())
        seen.log += *line + "\n";
    seen.log += p.restOfErrors();
    return seen;
}

TEST(CoreDumpsTest, TheRunningProgramIsNotDumpableAndHasNoCoreLimit) {
    RaisedCoreLimit raised;
    if (!raised.aboveZero()) GTEST_SKIP() << "the hard core limit here is 0; nothing to lower";
    const Observed seen = observeRunningProgram({});
    ASSERT_TRUE(seen.coreLimit) << "no core limit in /proc/PID/limits";
    EXPECT_EQ(*seen.coreLimit, "0");
    // The program reads its dumpable flag back with prctl and logs what holds.
    EXPECT_NE(seen.log.find("core dumps: off (dumpable no, core size limit 0)"), std::string::npos)
        << seen.log;
}

TEST(CoreDumpsTest, TheDebugSwitchKeepsThem) {
    RaisedCoreLimit raised;
    if (!raised.aboveZero()) GTEST_SKIP() << "the hard core limit here is 0; no core dumps to keep";
    for (const char* value : {"0", "yes", ""}) {
        const Observed seen = observeRunningProgram({{"LUDO_ALLOW_CORE_DUMPS", value}});
        ASSERT_TRUE(seen.coreLimit);
        EXPECT_EQ(*seen.coreLimit, "0") << "LUDO_ALLOW_CORE_DUMPS=" << value << " is not the switch";
    }
    const Observed seen = observeRunningProgram({{"LUDO_ALLOW_CORE_DUMPS", "1"}});
    ASSERT_TRUE(seen.coreLimit);
    EXPECT_NE(*seen.coreLimit, "0");
    EXPECT_NE(seen.log.find("core dumps: allowed by LUDO_ALLOW_CORE_DUMPS=1 (dumpable yes"),
              std::string::npos)
        << seen.log;
}

// The flags themselves, read with prctl and getrlimit inside a child process so that this test
// program stays dumpable.
TEST(CoreDumpsTest, RestrictSetsTheFlagsItReports) {
    RaisedCoreLimit raised;
    EXPECT_EXIT(
        {
            const CoreDumps state = CoreDumps::restrict(Environment(Vars{}));
            struct rlimit limit {};
            ::getrlimit(RLIMIT_CORE, &limit);
            const bool ok = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 && limit.rlim_cur == 0 &&
                            limit.rlim_max == 0 && !state.dumpable && state.coreLimitZero &&
                            state.failure.empty() && !state.allowedBySwitch;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            const CoreDumps state = CoreDumps::restrict(Environment(Vars{{"LUDO_ALLOW_CORE_DUMPS", "1"}}));
            const bool ok =
                ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1 && state.dumpable && state.allowedBySwitch;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace ludo::app::test
