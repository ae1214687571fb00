// HeadlessScreenshotService: records the files asked for and writes a blank picture to each, so
// that what follows a capture (sharing the file) runs as it would with a window.
#pragma once

#include <cstdint>
#include <fstream>
#include <vector>

#include "engine/resources/ImageDecoder.hpp"
#include "engine/services/ScreenshotService.hpp"

namespace ludo::frontend {

class HeadlessScreenshotService final : public engine::ScreenshotService {
public:
    bool capture(const std::filesystem::path& file) override {
        files.push_back(file);
        const std::vector<std::uint8_t> black(static_cast<std::size_t>(width * height * 3), 0);
        const auto png = engine::ImageDecoder::encodePng({width, height, 3, black});
        if (!png) return false;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
        return static_cast<bool>(out);
    }

    int width = 16; ///< size of the blank picture
    int height = 16;
    std::vector<std::filesystem::path> files; ///< every file asked for, oldest first
};

} // namespace ludo::frontend
