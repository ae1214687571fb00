/*
 * Turns the option's text into a checked endpoint, and an endpoint back into text. parse tests the
 * form, then the port, then the address; the first failure fills why and returns nothing. describe
 * writes a parsed endpoint in a form that parse accepts again.
 */
#include "app/AutomationEndpoint.hpp"

#include <charconv>

#include <boost/asio/ip/address.hpp>

namespace ludo::app {

std::optional<AutomationEndpoint> AutomationEndpoint::parse(std::string_view text, std::string& why) {
    if (text == "stdio") return AutomationEndpoint{Kind::Stdio, {}, 0};
    constexpr std::string_view tcp = "tcp:";
    if (!text.starts_with(tcp)) {
        why = "expected \"stdio\" or \"tcp:127.0.0.1:PORT\"";
        return std::nullopt;
    }
    std::string_view rest = text.substr(tcp.size());
    // The last colon splits address from port, so the colons inside an IPv6 address stay with it:
    // "[::1]:80" gives "[::1]" and "80".
    const auto colon = rest.rfind(':');
    if (colon == std::string_view::npos) {
        why = "expected \"tcp:ADDRESS:PORT\"";
        return std::nullopt;
    }
    std::string_view host = rest.substr(0, colon);
    std::string_view portText = rest.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);

    unsigned port = 0;
    // from_chars takes no sign or leading space, and comparing end with the end of the text
    // refuses trailing characters such as the "x" in "80x".
    auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (portText.empty() || ec != std::errc{} || end != portText.data() + portText.size() || port > 65535) {
        why = "the port must be a number from 0 to 65535";
        return std::nullopt;
    }

    // No name lookup takes place: localhost is mapped here, and other names fail in make_address.
    std::string numeric = host == "localhost" ? std::string("127.0.0.1") : std::string(host);
    boost::system::error_code aec;
    const auto addr = boost::asio::ip::make_address(numeric, aec);
    if (aec) {
        why = "\"" + std::string(host) + "\" is not a numeric address (use 127.0.0.1)";
        return std::nullopt;
    }
    if (!addr.is_loopback()) {
        why = "only loopback addresses are accepted (127.0.0.1 or [::1]), not " + std::string(host);
        return std::nullopt;
    }
    return AutomationEndpoint{Kind::Tcp, addr.to_string(), static_cast<std::uint16_t>(port)};
}

std::string AutomationEndpoint::describe() const {
    if (kind == Kind::Stdio) return "stdio";
    const bool v6 = address.find(':') != std::string::npos;
    return "tcp:" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

} // namespace ludo::app
