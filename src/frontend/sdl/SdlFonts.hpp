// SdlFonts: TrueType fonts found through fontconfig, opened per face, size and style on demand and
// kept for the run. DejaVu Sans is the default face; texts in Devanagari, Gujarati or Gurmukhi are
// drawn with a face of their script (the Lohit faces when installed) whenever the face a text asks
// for has no glyphs of it, and are shaped by HarfBuzz for that script so conjuncts and vowel signs
// join.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include <SDL_ttf.h>

namespace ludo::frontend {

class SdlFonts {
public:
    /// The writing systems the client's languages use.
    enum class Script { Latin, Devanagari, Gujarati, Gurmukhi };

    explicit SdlFonts(std::string family = "DejaVu Sans");
    ~SdlFonts();
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    /// The font of the default face at this pixel size, or null when no font file could be found.
    TTF_Font* get(int size, bool bold) { return get({}, size, bold); }
    /// The font of `family` (empty for the default face) at this size.
    TTF_Font* get(const std::string& family, int size, bool bold);

    /// The font to draw `text` with: `family`'s, unless the text is in a script that face lacks; then
    /// the script's face. Shaping is set for the text's script. Null when no face could be opened.
    TTF_Font* forText(std::string_view text, const std::string& family, int size, bool bold);

    /// The first Indian script found in UTF-8 `text`; Latin when there is none.
    static Script scriptOf(std::string_view text);
    /// ISO 15924 tag of a script, as HarfBuzz names it ("Deva").
    static const char* scriptTag(Script script);
    /// The face the client ships for a script, and the language fontconfig looks for.
    static const char* familyFor(Script script);
    static const char* languageFor(Script script);

    /// Starts reading the font configuration in the background, if it has not started; every
    /// lookup waits for it. Call it early (before the window opens) to have it ready in time.
    static void startLoading();

    /// The file fontconfig gives for a face (family, bold, language); empty when none.
    std::string fileFor(const std::string& family, bool bold, const char* language = nullptr);

private:
    struct Face {
        std::string file;
        bool fakeBold = false; ///< the face has no bold; SDL_ttf emboldens it
    };
    const Face& faceFor(const std::string& family, bool bold, const char* language);
    TTF_Font* open(const Face& face, int size, bool bold);

    std::string family_;
    std::map<std::tuple<std::string, bool, std::string>, Face> faces_;
    std::map<std::tuple<std::string, int, bool>, TTF_Font*> open_;
};

} // namespace ludo::frontend
