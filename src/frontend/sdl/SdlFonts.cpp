#include "frontend/sdl/SdlFonts.hpp"

#include <algorithm>

#include <fontconfig/fontconfig.h>

#include "engine/core/Log.hpp"

namespace ludo::frontend {

SdlFonts::SdlFonts(std::string family) : family_(std::move(family)) {}

SdlFonts::~SdlFonts() {
    for (auto& [key, font] : open_)
        if (font) TTF_CloseFont(font);
}

std::string SdlFonts::fileFor(bool bold) {
    if (auto it = files_.find(bold); it != files_.end()) return it->second;
    std::string file;
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* path = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                file = reinterpret_cast<const char*>(path);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        FcConfigDestroy(config);
    }
    if (file.empty()) engine::Log::error("no font found for '{}'; texts will not be drawn", family_);
    files_[bold] = file;
    return file;
}

TTF_Font* SdlFonts::get(int size, bool bold) {
    size = std::clamp(size, 4, 400);
    const auto key = std::make_pair(size, bold);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* font = nullptr;
    const std::string file = fileFor(bold);
    if (!file.empty()) {
        font = TTF_OpenFont(file.c_str(), size);
        if (!font) engine::Log::error("cannot open font {}: {}", file, TTF_GetError());
    }
    open_[key] = font;
    return font;
}

} // namespace ludo::frontend
