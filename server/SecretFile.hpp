// SecretFile: a key, token or password kept in a file of its own, so it need not be given on the
// command line (where every user of the machine sees it in the process list).
#pragma once

#include <optional>
#include <string>

namespace ludo::server {

class SecretFile {
public:
    /// The file's text without one trailing line end ("\n" or "\r\n"). No value, and `error` says why,
    /// when the file cannot be read, is empty, or holds more than one line or a NUL byte.
    static std::optional<std::string> read(const std::string& path, std::string& error);
    /// True when a secret can go into a header or a form field as it is: not empty, no line break or NUL.
    static bool usable(const std::string& secret);
};

} // namespace ludo::server
