// LudoProcess: the real `ludo` binary as a child process with its three standard streams on pipes.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ludo::app::test {

class LudoProcess {
public:
    struct Env {
        std::map<std::string, std::string> set; ///< variables to set (or replace)
        std::vector<std::string> unset;         ///< variables to remove
    };

    /// The binary under test.
    static std::string binary();

    /// Starts `ludo` with `args`; the environment is this process's, changed by `env`.
    LudoProcess(const std::vector<std::string>& args, const Env& env = {});
    ~LudoProcess();
    LudoProcess(const LudoProcess&) = delete;
    LudoProcess& operator=(const LudoProcess&) = delete;

    bool started() const { return pid_ > 0; }
    int pid() const { return pid_; }
    /// Writes one line (a newline is added) to the child's standard input.
    bool writeLine(const std::string& line);
    /// Writes raw bytes to the child's standard input.
    bool writeRaw(const std::string& bytes);
    /// The next line of standard output; none at end of output. A generous safety limit keeps a
    /// broken child from hanging the test run.
    std::optional<std::string> readLine();
    /// The next line of standard error (same rules).
    std::optional<std::string> readErrLine();
    /// Closes the child's standard input (end of file for it).
    void closeInput();
    /// Waits for the child to end; its exit code, or 128 + signal.
    int wait();
    /// Everything left on standard output / error after the child has ended (call after wait()).
    std::string restOfOutput();
    std::string restOfErrors();

    /// Runs `ludo` to completion with `input` on standard input; returns the exit code and both outputs.
    struct Result {
        int exitCode = -1;
        std::string out, err;
    };
    static Result run(const std::vector<std::string>& args, const std::string& input, const Env& env = {});

private:
    /// Reads whatever either stream has (both are always read, so neither pipe fills up).
    bool pump();
    void pumpToEnd();
    std::optional<std::string> readLineFrom(const int& fd, std::string& buffer);

    int pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string outBuffer_, errBuffer_;
    std::optional<int> exitCode_;
};

} // namespace ludo::app::test
