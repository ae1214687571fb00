/*
 * Starts an external program with an accepted address as its only argument, without a shell. The
 * child's pid is kept so that a later call can collect its exit status.
 */
#include "engine/DesktopUrlOpener.hpp"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>

#include "engine/Log.hpp"

extern char** environ;

namespace ludo::engine {

DesktopUrlOpener::~DesktopUrlOpener() {
    reap(false);
}

bool DesktopUrlOpener::openUrl(std::string_view address) {
    reap(false);
    if (!allowed(address)) {
        Log::warn("Refused to open an address that is not a web, mail or telephone address");
        return false;
    }
    std::string arg(address);
    char* argv[] = {program_.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself rather than setting errno.
    if (rc != 0) {
        Log::error("Cannot start {} to open an address: {}", program_,
                   std::error_code(rc, std::generic_category()).message());
        return false;
    }
    children_.push_back(pid);
    return true;
}

void DesktopUrlOpener::waitForChildren() {
    reap(true);
}

void DesktopUrlOpener::reap(bool block) {
    std::erase_if(children_, [block](pid_t pid) {
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        // With WNOHANG, waitpid gives 0 for a child still running, which stays listed; its pid or
        // -1 removes it.
        return r != 0; // ended, or not ours to wait for any more
    });
}

} // namespace ludo::engine
