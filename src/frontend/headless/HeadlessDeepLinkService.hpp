// HeadlessDeepLinkService: a launch link set by the app or a test, and links delivered on demand.
#pragma once

#include "engine/services/DeepLinkService.hpp"
#include "engine/services/ServiceRecord.hpp"

namespace ludo::frontend {

class HeadlessDeepLinkService final : public engine::DeepLinkService {
public:
    std::optional<std::string> launchLink() const override {
        engine::ServiceRecord::process().record(
            "deepLinks", "launchLink",
            {{"link", launch ? boost::json::value(*launch) : boost::json::value()}});
        return launch;
    }
    void activate(const std::string& url) { linkEvent.raise(url); }

    std::optional<std::string> launch;
};

} // namespace ludo::frontend
