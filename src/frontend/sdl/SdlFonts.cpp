/*
 * Finds font files through fontconfig and opens them with SDL_ttf, choosing by the script of the
 * text. forText() is the full path: it tries the family asked for, checks that it covers the
 * script, and otherwise turns to a family made for that script. Both steps are cached, the search
 * in faces_ and the opened fonts in open_, and failures are kept as well, so each is logged once
 * and not retried. The first search waits for the font configuration, which startLoading() can set
 * going early.
 */
#include "frontend/sdl/SdlFonts.hpp"

#include <algorithm>
#include <cstdint>
#include <future>
#include <system_error>
#include <utility>

#include <fontconfig/fontconfig.h>

#include "engine/core/Log.hpp"

namespace ludo::frontend {

namespace {

/// The process's font configuration, loaded once. Reading it (some forty configuration files and
/// the font caches) takes longer than drawing the first frame's pictures, so it starts on a worker
/// thread as soon as the window is asked for, and the first text waits for it only if it is early.
const std::shared_future<bool>& configuration() {
    // A function's static is initialised once even when several threads arrive together, so
    // FcInit() is called once, whoever asks first.
    static const std::shared_future<bool> ready = [] {
        try {
            return std::async(std::launch::async, [] { return FcInit() == FcTrue; }).share();
        } catch (const std::system_error&) {
            std::promise<bool> now; // no thread to be had: load it here
            now.set_value(FcInit() == FcTrue);
            return now.get_future().share();
        }
    }();
    return ready;
}

/// The next code point of UTF-8 `s` at `i` (advancing `i`); a broken sequence yields U+FFFD.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    // The caller must make sure that i is inside the text; at least this one byte is consumed, so
    // loops over a text always end.
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80) return lead;
    // The number of bytes that must follow the lead byte. A byte from 0x80 to 0xBF cannot start a
    // sequence and gives -1.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 following bytes.
    // For E0 A4 95 the value goes 0, 0x24, 0x915, a Devanagari letter.
    char32_t cp = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The byte that does not fit is not consumed, so the next call starts with it and no valid
        // character is lost.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// Tells the scripts apart by their Unicode blocks. Whatever lies outside the three, spaces, digits
// and U+FFFD included, counts as Latin.
SdlFonts::Script scriptOfCodePoint(char32_t cp) {
    if (cp >= 0x0900 && cp <= 0x097F) return SdlFonts::Script::Devanagari;
    if (cp >= 0x0A00 && cp <= 0x0A7F) return SdlFonts::Script::Gurmukhi;
    if (cp >= 0x0A80 && cp <= 0x0AFF) return SdlFonts::Script::Gujarati;
    return SdlFonts::Script::Latin;
}

/// The first code point of `script` in `text`, for the coverage check.
char32_t firstOf(std::string_view text, SdlFonts::Script script) {
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = nextCodePoint(text, i);
        if (scriptOfCodePoint(cp) == script) return cp;
    }
    return 0;
}

} // namespace

SdlFonts::SdlFonts(std::string family) : family_(std::move(family)) {}

SdlFonts::~SdlFonts() {
    // Failed opens are stored as null, hence the check. SDL_ttf must still be running here, so
    // this object has to go before TTF_Quit.
    for (auto& [key, font] : open_)
        if (font) TTF_CloseFont(font);
}

// The first character that is not Latin decides: "Ludo 2" followed by a Gujarati word is Gujarati.
// An empty text is Latin.
SdlFonts::Script SdlFonts::scriptOf(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Script s = scriptOfCodePoint(nextCodePoint(text, i));
        if (s != Script::Latin) return s;
    }
    return Script::Latin;
}

// The four letter ISO 15924 tags that the text shaper expects.
const char* SdlFonts::scriptTag(Script script) {
    switch (script) {
    case Script::Devanagari:
        return "Deva";
    case Script::Gujarati:
        return "Gujr";
    case Script::Gurmukhi:
        return "Guru";
    case Script::Latin:
        break;
    }
    return "Latn";
}

const char* SdlFonts::familyFor(Script script) {
    switch (script) {
    case Script::Devanagari:
        return "Lohit Devanagari";
    case Script::Gujarati:
        return "Lohit Gujarati";
    case Script::Gurmukhi:
        return "Lohit Gurmukhi";
    case Script::Latin:
        break;
    }
    return "DejaVu Sans";
}

const char* SdlFonts::languageFor(Script script) {
    switch (script) {
    case Script::Devanagari:
        return "hi";
    case Script::Gujarati:
        return "gu";
    case Script::Gurmukhi:
        return "pa";
    case Script::Latin:
        break;
    }
    return nullptr;
}

void SdlFonts::startLoading() {
    (void)configuration();
}

std::string SdlFonts::fileFor(const std::string& family, bool bold, const char* language) {
    return faceFor(family, bold, language).file;
}

// An empty family stands for the default given to the constructor. The language is part of the
// key, since it can lead the same family name to another file.
const SdlFonts::Face& SdlFonts::faceFor(const std::string& family, bool bold, const char* language) {
    const std::string name = family.empty() ? family_ : family;
    const auto key = std::make_tuple(name, bold, std::string(language ? language : ""));
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    Face face;
    // Blocks until the configuration is loaded. If loading failed, the file stays empty and is
    // reported below.
    if (configuration().get()) {
        FcConfig* config = nullptr; // the loaded one
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // A face of the language when the family asked for is not installed.
        if (language) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
        // Fontconfig needs both substitutions, in this order, before a match. It then returns the
        // nearest face, which may be of another family.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* path = nullptr;
            // The path belongs to the match, so it is copied into the string before the match is
            // destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                face.file = reinterpret_cast<const char*>(path);
            int weight = FC_WEIGHT_REGULAR;
            // If the nearest face is lighter than demibold, such as a regular one (80 against
            // 180), open() has SDL_ttf thicken it.
            if (bold && FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch)
                face.fakeBold = weight < FC_WEIGHT_DEMIBOLD;
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    if (face.file.empty()) engine::Log::error("no font found for '{}'; texts in it will not be drawn", name);
    return faces_.emplace(key, face).first->second;
}

TTF_Font* SdlFonts::open(const Face& face, int size, bool bold) {
    if (face.file.empty()) return nullptr;
    // Done before the key is built, so sizes 1 and 4 share one font instead of opening two.
    size = std::clamp(size, 4, 400);
    // Keyed by file and not by family, so families that lead to the same file share the opened
    // font.
    const auto key = std::make_tuple(face.file, size, bold);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(face.file.c_str(), size);
    if (!font)
        engine::Log::error("cannot open font {}: {}", face.file, TTF_GetError());
    else if (bold && face.fakeBold)
        TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    if (font) TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
    open_[key] = font;
    return font;
}

TTF_Font* SdlFonts::get(const std::string& family, int size, bool bold) {
    return open(faceFor(family, bold, nullptr), size, bold);
}

// The font stays owned by the cache, so callers must not close it. Its script is that of the
// latest call, so a text should be drawn before asking for the next one.
TTF_Font* SdlFonts::forText(std::string_view text, const std::string& family, int size, bool bold) {
    const Script script = scriptOf(text);
    TTF_Font* font = get(family, size, bold);
    if (script != Script::Latin) {
        const char32_t probe = firstOf(text, script);
        // Only the first character of the script is looked up, standing for the whole text. The
        // family asked for is kept when it has that glyph.
        if (!font || !TTF_GlyphIsProvided32(font, static_cast<Uint32>(probe)))
            font = open(faceFor(familyFor(script), bold, languageFor(script)), size, bold);
    }
    // One font object serves texts of several scripts, so the shaping script is set per text.
    static bool warned = false;
    // exchange() runs only after a failure, so the warning appears once for the process and the
    // font is still returned.
    if (font && TTF_SetFontScriptName(font, scriptTag(script)) != 0 && !std::exchange(warned, true))
        engine::Log::warn("text shaping is not available ({}); {} may not join", TTF_GetError(),
                          scriptTag(script));
    return font;
}

} // namespace ludo::frontend
