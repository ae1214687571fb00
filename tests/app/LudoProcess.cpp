/*
 * Starts the game binary as a child process and lets a test exchange lines with it over pipes. The
 * constructor forks, and started() tells whether there is a child to talk to. Reading goes through
 * pump(), which moves bytes from both output pipes into two buffers that the line readers and the
 * restOf functions then empty. A descriptor of -1 marks a closed stream, and exitCode_ is filled
 * once the child has been reaped.
 */
#include "LudoProcess.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ludo::app::test {
namespace {

// Not a timing assertion: only a bound on how long a child that stopped talking may hang a test.
constexpr int safetyLimitMs = 60'000;

} // namespace

std::string LudoProcess::binary() {
    return std::string(LUDO_BINARY_DIR) + "/src/app/ludo";
}

LudoProcess::LudoProcess(const std::vector<std::string>& args, const Env& env) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        const auto eq = kv.find('=');
        // Splits at the first '=' only, so "A=b=c" gives name "A" and value "b=c".
        if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    // Removals come first, so a name in both lists ends up set.
    for (const auto& u : env.unset)
        vars.erase(u);
    for (const auto& [k, v] : env.set)
        vars[k] = v;
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : vars)
        envStrings.push_back(k + "=" + v);

    std::vector<std::string> argStrings{binary()};
    argStrings.insert(argStrings.end(), args.begin(), args.end());

    int inPipe[2], outPipe[2], errPipe[2];
    // Close-on-exec drops the original pipe ends in the child. Otherwise it would hold the write
    // end of its own input and never see end of file.
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        return;

    // These pointers borrow from argStrings and envStrings, which must stay unchanged until
    // execve.
    std::vector<char*> argv, envp;
    for (auto& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        execve(argv[0], argv.data(), envp.data());
        // Reached only if execve failed; started() is still true then, and wait() gives 127.
        _exit(127);
    }
    close(inPipe[0]);
    // While the parent held a write end, reading that stream would never reach its end.
    close(outPipe[1]);
    close(errPipe[1]);
    in_ = inPipe[1];
    out_ = outPipe[0];
    err_ = errPipe[0];
    pid_ = pid;
    std::signal(SIGPIPE, SIG_IGN); // a child that ended early must not kill the test with a write
}

LudoProcess::~LudoProcess() {
    // Once reaped, the pid may belong to another process, so it must not be signalled.
    if (pid_ > 0 && !exitCode_) {
        kill(pid_, SIGKILL);
        wait();
    }
    for (int fd : {in_, out_, err_})
        if (fd >= 0) close(fd);
}

bool LudoProcess::writeRaw(const std::string& bytes) {
    if (in_ < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool LudoProcess::writeLine(const std::string& line) {
    return writeRaw(line + "\n");
}

bool LudoProcess::pump() {
    pollfd p[2];
    int n = 0;
    if (out_ >= 0) p[n++] = {out_, POLLIN, 0};
    if (err_ >= 0) p[n++] = {err_, POLLIN, 0};
    if (n == 0) return false;
    int ready;
    do {
        ready = ::poll(p, static_cast<nfds_t>(n), safetyLimitMs);
    } while (ready < 0 && errno == EINTR);
    // Zero means the limit passed with both streams silent.
    if (ready <= 0) return false;
    for (int i = 0; i < n; ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        // Matched by descriptor, because stderr takes slot 0 once stdout is closed. The reference
        // lets the -1 below reach the member.
        int& fd = p[i].fd == out_ ? out_ : err_;
        std::string& buffer = p[i].fd == out_ ? outBuffer_ : errBuffer_;
        char chunk[65536];
        ssize_t got;
        do {
            got = ::read(fd, chunk, sizeof chunk);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            close(fd);
            fd = -1;
        } else {
            buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }
    return true;
}

// fd is a reference so that the loop notices when pump() closes the stream.
std::optional<std::string> LudoProcess::readLineFrom(const int& fd, std::string& buffer) {
    for (;;) {
        const auto nl = buffer.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            return line;
        }
        // An unterminated last line still counts: "a\nb" yields "a", "b", then none.
        if (fd < 0) {
            if (buffer.empty()) return std::nullopt;
            std::string rest = std::move(buffer);
            buffer.clear();
            return rest;
        }
        if (!pump()) return std::nullopt;
    }
}

std::optional<std::string> LudoProcess::readLine() {
    return readLineFrom(out_, outBuffer_);
}

std::optional<std::string> LudoProcess::readErrLine() {
    return readLineFrom(err_, errBuffer_);
}

void LudoProcess::closeInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
}

int LudoProcess::wait() {
    // A child can be reaped only once, so later calls use the stored code.
    if (exitCode_) return *exitCode_;
    if (pid_ <= 0) return -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child killed by SIGKILL (9) gives 137.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return *exitCode_;
}

void LudoProcess::pumpToEnd() {
    while ((out_ >= 0 || err_ >= 0) && pump()) {
    }
}

std::string LudoProcess::restOfOutput() {
    // This drains both streams; the error text stays buffered for restOfErrors().
    pumpToEnd();
    return std::exchange(outBuffer_, {});
}

std::string LudoProcess::restOfErrors() {
    pumpToEnd();
    return std::exchange(errBuffer_, {});
}

LudoProcess::Result LudoProcess::run(const std::vector<std::string>& args, const std::string& input,
                                     const Env& env) {
    LudoProcess p(args, env);
    Result r;
    if (!p.started()) return r;
    p.writeRaw(input);
    // A child that reads its input to the end would otherwise keep waiting.
    p.closeInput();
    // Both streams are read to their end before waiting, so the child never blocks on a full pipe.
    r.out = p.restOfOutput();
    r.err = p.restOfErrors();
    r.exitCode = p.wait();
    return r;
}

} // namespace ludo::app::test
