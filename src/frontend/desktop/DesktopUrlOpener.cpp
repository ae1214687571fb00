/*
 * Starts one child process per accepted address and keeps its pid until waitpid has collected it.
 * openUrl() filters the address, builds the argument vector and spawns. The pids in children_ link
 * it to reap(), which drops ended children without blocking or, through waitForChildren(), waits
 * for them. Refused, failed and started attempts all go to the service record.
 */
#include "frontend/desktop/DesktopUrlOpener.hpp"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

#include "engine/core/Log.hpp"
#include "engine/services/ServiceRecord.hpp"

extern char** environ;

namespace ludo::frontend {

DesktopUrlOpener::~DesktopUrlOpener() {
    // Does not block: a child still running here runs on, and its pid is forgotten.
    reap(false);
}

bool DesktopUrlOpener::openUrl(std::string_view address) {
    reap(false);
    if (!allowed(address)) {
        engine::Log::warn("Refused to open an address that is not a web, mail or telephone address");
        engine::ServiceRecord::process().record("urlOpener", "open",
                                                {{"address", address}, {"accepted", false}});
        return false;
    }
    // A string_view need not end in a zero byte, and argv wants writable char pointers, hence the
    // copy.
    std::string arg(address);
    char* argv[] = {program_.data(), arg.data(), nullptr};
    // The child gets no input, writes its chatter to standard error (standard output may carry the
    // automation driver's answers) and inherits none of our other descriptors.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program_.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so rc is read here and not errno.
    if (rc != 0) {
        const std::string why = std::error_code(rc, std::generic_category()).message();
        if (rc == ENOENT)
            engine::Log::error(
                "Cannot open an address: {} is not installed (the xdg-utils package provides xdg-open)",
                program_);
        else
            engine::Log::error("Cannot start {} to open an address: {}", program_, why);
        engine::ServiceRecord::process().record(
            "urlOpener", "open",
            {{"address", address}, {"accepted", false}, {"error", program_ + ": " + why}});
        return false;
    }
    children_.push_back(pid);
    // Accepted means that the child started; reap() discards its exit status.
    engine::ServiceRecord::process().record("urlOpener", "open", {{"address", address}, {"accepted", true}});
    return true;
}

void DesktopUrlOpener::waitForChildren() {
    reap(true);
}

void DesktopUrlOpener::reap(bool block) {
    std::erase_if(children_, [block](pid_t pid) {
        int status = 0;
        pid_t r;
        // A signal can interrupt the blocking wait; without the retry, the -1 would count as ended
        // and drop a live child.
        do {
            r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        return r != 0; // ended, or not ours to wait for any more
    });
}

} // namespace ludo::frontend
