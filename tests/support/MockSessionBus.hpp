// MockSessionBus: a private D-Bus session bus (dbus-daemon) with python3-dbusmock services on it,
// for tests of the desktop's session-bus services. Everything ends with the object.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ludo::testsupport {

class MockSessionBus {
public:
    /// The output of a shell command.
    static std::string run(const std::string& command) {
        std::string out;
        if (FILE* p = ::popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, p))
                out += buffer;
            ::pclose(p);
        }
        return out;
    }
    static std::string readFile(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    /// Whether dbus-daemon and python3-dbusmock (the system's python) are there.
    static bool available() {
        return run("command -v dbus-daemon >/dev/null && /usr/bin/python3 -c 'import dbusmock' 2>&1 && echo "
                   "yes")
                   .find("yes") != std::string::npos;
    }

    explicit MockSessionBus(std::filesystem::path dir) : dir_(std::move(dir)) {
        std::istringstream lines(run("dbus-daemon --session --fork --print-address=1 --print-pid=1"));
        std::getline(lines, address_);
        std::string pid;
        std::getline(lines, pid);
        busPid_ = pid.empty() ? 0 : std::atoi(pid.c_str());
        if (busPid_ <= 0) address_.clear();
    }
    ~MockSessionBus() {
        for (int pid : mocks_)
            ::kill(pid, SIGTERM);
        if (busPid_ > 0) ::kill(busPid_, SIGTERM);
    }
    MockSessionBus(const MockSessionBus&) = delete;
    MockSessionBus& operator=(const MockSessionBus&) = delete;

    const std::string& address() const { return address_; }

    /// Starts `python3 -m dbusmock <arguments>` on this bus, logging calls to `log`, and waits until
    /// `name` is owned; false when it never is.
    bool startMock(const std::string& arguments, const std::string& name, const std::filesystem::path& log) {
        if (address_.empty()) return false;
        const auto pidFile = dir_ / ("mock" + std::to_string(mocks_.size()) + ".pid");
        std::system((env() + "/usr/bin/python3 -m dbusmock " + arguments + " -l '" + log.string() +
                     "' >/dev/null 2>&1 & echo $! > '" + pidFile.string() + "'")
                        .c_str());
        mocks_.push_back(std::atoi(readFile(pidFile).c_str()));
        for (int i = 0; i < 100; ++i) {
            if (owned(name)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool owned(const std::string& name) const {
        return send("--dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "
                    "string:" +
                    name)
                   .find("boolean true") != std::string::npos;
    }
    /// dbus-send on this bus with `arguments`; its printed reply.
    std::string send(const std::string& arguments) const {
        return run(env() + "dbus-send --session --print-reply " + arguments + " 2>&1");
    }

private:
    std::string env() const { return "DBUS_SESSION_BUS_ADDRESS='" + address_ + "' "; }

    std::filesystem::path dir_;
    std::string address_;
    int busPid_ = 0;
    std::vector<int> mocks_;
};

} // namespace ludo::testsupport
