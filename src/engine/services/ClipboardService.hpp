// ClipboardService: puts a text on the device's clipboard, for the player to paste elsewhere.
#pragma once

#include <string>

namespace ludo::engine {

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    /// Replaces the clipboard's text; false when the platform refused.
    virtual bool copy(const std::string& text) = 0;
};

} // namespace ludo::engine
