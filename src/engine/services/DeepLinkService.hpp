// DeepLinkService: links that open the app, at launch and while it runs.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Event.hpp"

namespace ludo::engine {

class DeepLinkService {
public:
    virtual ~DeepLinkService() = default;
    /// The link that launched the app, if any.
    virtual std::optional<std::string> launchLink() const = 0;

    Event<std::string> linkEvent; ///< a link arrived while the app runs
};

} // namespace ludo::engine
