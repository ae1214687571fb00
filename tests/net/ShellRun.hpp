// Runs a shell command over bytes for the cross-checks against tools nobody here wrote
// (openssl, gzip, base64). Test helper of the net tests.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include <sys/wait.h>
#include <unistd.h>

namespace ludo::net::test {

inline std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ToolResult {
    int status = -1; ///< exit status
    std::string out; ///< standard output
};

/// `command` with `input` on standard input: its exit status and standard output.
inline ToolResult runToolWithStatus(const std::string& command, std::string_view input) {
    namespace fs = std::filesystem;
    std::random_device rd;
    const fs::path dir =
        fs::temp_directory_path() / ("ludo-net-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(dir);
    const fs::path in = dir / "in";
    const fs::path out = dir / "out";
    {
        std::ofstream f(in, std::ios::binary);
        f.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    const std::string full =
        "( " + command + " ) < '" + in.string() + "' > '" + out.string() + "' 2>/dev/null";
    const int rc = std::system(full.c_str());
    ToolResult result{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readAll(out)};
    std::error_code ec;
    fs::remove_all(dir, ec);
    return result;
}

/// `command` with `input` on standard input; its standard output, or none when it fails.
inline std::optional<std::string> runTool(const std::string& command, std::string_view input) {
    auto r = runToolWithStatus(command, input);
    if (r.status != 0) return std::nullopt;
    return std::move(r.out);
}

/// Lower-case hexadecimal of bytes (for openssl's -K and -iv).
inline std::string hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace ludo::net::test
