// AutomationEndpoint: where the automation driver listens, parsed from "--automation".
//
// "stdio" reads commands from standard input and answers on standard output. "tcp:ADDRESS:PORT"
// listens on a loopback address only (127.0.0.0/8, ::1 as "[::1]", or "localhost"): the driver can
// read stored settings and press any button, so it must never be reachable from another machine.
// Port 0 picks a free port, which the log then names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ludo::app {

struct AutomationEndpoint {
    enum class Kind { Stdio, Tcp };

    Kind kind = Kind::Stdio;
    std::string address; ///< numeric loopback address (tcp only)
    std::uint16_t port = 0;

    /// Parses the option's text; on failure `why` says what is wrong.
    static std::optional<AutomationEndpoint> parse(std::string_view text, std::string& why);
    /// "stdio" or "tcp:127.0.0.1:PORT" (IPv6 in brackets).
    std::string describe() const;
};

} // namespace ludo::app
