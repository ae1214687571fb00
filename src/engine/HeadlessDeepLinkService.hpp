// HeadlessDeepLinkService: a launch link set by the app or a test, and links delivered on demand.
#pragma once

#include "engine/DeepLinkService.hpp"
#include "engine/ServiceRecord.hpp"

namespace ludo::engine {

class HeadlessDeepLinkService final : public DeepLinkService {
public:
    std::optional<std::string> launchLink() const override {
        ServiceRecord::process().record(
            "deepLinks", "launchLink",
            {{"link", launch ? boost::json::value(*launch) : boost::json::value()}});
        return launch;
    }
    void activate(const std::string& url) { linkEvent.raise(url); }

    std::optional<std::string> launch;
};

} // namespace ludo::engine
