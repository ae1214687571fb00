// UrlOpener: opens an address outside the app (browser, mail, dialler).
//
// Only web, mail and telephone addresses are opened; anything else (file:, javascript:, custom
// schemes, control characters) is refused by every implementation alike, with a log line.
#pragma once

#include <string_view>

namespace ludo::engine {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    /// True when the address was handed to the system.
    virtual bool openUrl(std::string_view address) = 0;

    /// Whether the address has an allowed scheme (http, https, mailto, tel) and no control
    /// characters or spaces; web addresses also need a host.
    static bool allowed(std::string_view address);
};

} // namespace ludo::engine
