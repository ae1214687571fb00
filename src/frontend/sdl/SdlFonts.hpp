// SdlFonts: TrueType fonts found through fontconfig (DejaVu Sans by default), opened per size and
// style on demand and kept for the run.
#pragma once

#include <map>
#include <string>
#include <utility>

#include <SDL_ttf.h>

namespace ludo::frontend {

class SdlFonts {
public:
    explicit SdlFonts(std::string family = "DejaVu Sans");
    ~SdlFonts();
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    /// The font at this pixel size, or null when no font file could be found or opened.
    TTF_Font* get(int size, bool bold);

private:
    std::string fileFor(bool bold);

    std::string family_;
    std::map<bool, std::string> files_;
    std::map<std::pair<int, bool>, TTF_Font*> open_;
};

} // namespace ludo::frontend
