/*
 * Reads at most one byte past the size limit, strips one line end and puts the rest through the
 * same check that callers can use on a secret from elsewhere.
 */
#include "server/SecretFile.hpp"

#include <fstream>

namespace ludo::server {
namespace {
constexpr std::size_t kMaxBytes = 4096;
}

std::optional<std::string> SecretFile::read(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::string text;
    // The extra byte separates a file of exactly 4096 bytes, which passes, from a longer one,
    // which is refused instead of cut.
    text.resize(kMaxBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxBytes) {
        error = path + " is too long for a secret";
        return std::nullopt;
    }
    // "abc\r\n" loses both characters, but "abc\n\n" keeps one '\n' and is refused below.
    if (text.ends_with('\n')) text.pop_back();
    if (text.ends_with('\r')) text.pop_back();
    if (!usable(text)) {
        error = path + (text.empty() ? " is empty" : " must hold the secret on one line");
        return std::nullopt;
    }
    return text;
}

bool SecretFile::usable(const std::string& secret) {
    // The length 3 keeps the NUL in the search set; without it the string would end there.
    return !secret.empty() && secret.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

} // namespace ludo::server
