// HeadlessUrlOpener: opens nothing and records the addresses it would have opened (here and in the
// process's service record).
#pragma once

#include <string>
#include <vector>

#include "engine/Log.hpp"
#include "engine/ServiceRecord.hpp"
#include "engine/UrlOpener.hpp"

namespace ludo::engine {

class HeadlessUrlOpener final : public UrlOpener {
public:
    bool openUrl(std::string_view address) override {
        const bool ok = allowed(address);
        ServiceRecord::process().record("urlOpener", "open", {{"address", address}, {"accepted", ok}});
        if (!ok) {
            Log::warn("Refused to open an address that is not a web, mail or telephone address");
            refused.emplace_back(address);
            keepLast(refused);
            return false;
        }
        opened.emplace_back(address);
        keepLast(opened);
        return true;
    }

    std::vector<std::string> opened;  ///< accepted addresses, oldest first
    std::vector<std::string> refused; ///< addresses refused by the scheme check
};

} // namespace ludo::engine
