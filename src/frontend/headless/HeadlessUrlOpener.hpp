// HeadlessUrlOpener: opens nothing and records the addresses it would have opened (here and in the
// process's service record).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/services/ServiceRecord.hpp"
#include "engine/services/UrlOpener.hpp"

namespace ludo::frontend {

class HeadlessUrlOpener final : public engine::UrlOpener {
public:
    bool openUrl(std::string_view address) override {
        const bool ok = allowed(address);
        engine::ServiceRecord::process().record("urlOpener", "open",
                                                {{"address", address}, {"accepted", ok}});
        if (!ok) {
            engine::Log::warn("Refused to open an address that is not a web, mail or telephone address");
            refused.emplace_back(address);
            engine::keepLast(refused);
            return false;
        }
        opened.emplace_back(address);
        engine::keepLast(opened);
        return true;
    }

    std::vector<std::string> opened;  ///< accepted addresses, oldest first
    std::vector<std::string> refused; ///< addresses refused by the scheme check
};

} // namespace ludo::frontend
