#include "app/CoreDumps.hpp"

#include <cerrno>
#include <cstring>

#include <sys/prctl.h>
#include <sys/resource.h>

namespace ludo::app {

CoreDumps CoreDumps::restrict(const Environment& env) {
    CoreDumps state;
    state.allowedBySwitch = env.get(kSwitch) == "1";
    if (!state.allowedBySwitch) {
        // Non-dumpable covers what the limit does not: a core written through a pipe pattern (which
        // ignores the limit) and other users' debuggers reading the memory through /proc.
        if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
            state.failure = std::string("the dumpable flag stays on (") + std::strerror(errno) + ")";
        struct rlimit none {};
        if (::setrlimit(RLIMIT_CORE, &none) != 0) {
            if (!state.failure.empty()) state.failure += "; ";
            state.failure += std::string("the core size limit stays (") + std::strerror(errno) + ")";
        }
    }
    state.dumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0;
    struct rlimit limit {};
    state.coreLimitZero = ::getrlimit(RLIMIT_CORE, &limit) == 0 && limit.rlim_cur == 0;
    return state;
}

std::string CoreDumps::describe() const {
    std::string line = "core dumps: ";
    if (allowedBySwitch)
        line += std::string("allowed by ") + kSwitch + "=1";
    else
        line += failure.empty() ? "off" : "not fully off: " + failure;
    line += std::string(" (dumpable ") + (dumpable ? "yes" : "no") + ", core size limit " +
            (coreLimitZero ? "0" : "above 0") + ")";
    return line;
}

} // namespace ludo::app
