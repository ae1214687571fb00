/*
 * Decides whether an address may be opened. Length and characters are checked first, then the
 * scheme in lower case, then what follows it.
 */
#include "engine/services/UrlOpener.hpp"

#include <array>
#include <cctype>
#include <string>

namespace ludo::engine {

bool UrlOpener::allowed(std::string_view address) {
    if (address.empty() || address.size() > 8192) return false;
    for (const char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    const auto colon = address.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme(address.substr(0, colon));
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto rest = address.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        if (rest.substr(0, 2) != "//") return false;
        const auto host = rest.substr(2);
        return !host.empty() && host.front() != '/' && host.front() != '?' && host.front() != '#';
    }
    // These schemes take no "//"; something must merely follow the colon.
    if (scheme == "mailto" || scheme == "tel") return !rest.empty();
    return false;
}

} // namespace ludo::engine
