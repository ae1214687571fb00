// ScreenshotService: writes what the screen shows to a PNG file.
#pragma once

#include <filesystem>

namespace ludo::engine {

class ScreenshotService {
public:
    virtual ~ScreenshotService() = default;
    /// Writes the whole screen as a PNG at `file`; true when the file was written.
    virtual bool capture(const std::filesystem::path& file) = 0;
};

} // namespace ludo::engine
