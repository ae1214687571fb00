// What a shell command prints: the tests ask outside tools (openssl, xdotool, dbus-daemon, ...) for
// the values they check against.
#pragma once

#include <cstdio>
#include <string>

namespace ludo::testsupport {

/// Everything the command wrote to its standard output.
inline std::string shellOutput(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        ::pclose(f);
    }
    return out;
}

/// The same without the trailing line breaks and spaces (a one-line answer as a value).
inline std::string shellOut(const std::string& command) {
    std::string out = shellOutput(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out;
}

} // namespace ludo::testsupport
