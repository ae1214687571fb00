// LanguageController: the one language table of the run. It loads the texts of one language from the
// XML language file (a root whose children are languages, each holding one element per text with the
// key in its "name" attribute), announces every change, and remembers the choice under "_language".
//
// At start it loads the stored language (English when the file lacks it). A load replaces the table
// only when it succeeds: a missing file, a file that does not parse or a language the file lacks is
// logged and leaves the current language, its table and the stored choice as they were, so a bad
// choice never leaves the screens showing raw keys.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.hpp"
#include "engine/core/KeptSingleton.hpp"

namespace ludo::engine {
class Text;
}

namespace ludo::ui {

class LanguageController : public engine::KeptSingleton<LanguageController> {
public:
    /// How a load ended.
    enum class LoadResult { Loaded, NoFile, Malformed, LanguageMissing };

    /// The live controller, or null.
    /// Raised with the controller after every successful load.
    static engine::Event<LanguageController&> OnLanguageChanger;

    /// The file shipped with the client, under the assets folder.
    static constexpr const char* defaultFileName = "Language.xml";
    static constexpr const char* storedKey = "_language";

    /// The language file; empty for `defaultFileName` under the resources' assets folder.
    std::filesystem::path languageXMLFile;
    /// When true, `webPath` holds the XML text itself and is read instead of the file.
    bool isWebXMLFile = false;
    std::string webPath;
    /// Font families for English and Hindi texts; empty for none (the text keeps its font).
    std::string EnglishFont = "DejaVu Sans";
    std::string HindiFont = "Lohit Devanagari";

    /// Becomes `instance`, keeps its object across scene loads and loads the stored language; a
    /// second controller removes itself.
    LanguageController();
    ~LanguageController() override;

    /// Loads `language` from `languageXMLFile`.
    LoadResult setLanguage(const std::string& language);
    /// Loads the file at `path` under the assets folder, then `language` from it.
    LoadResult setLanguage(const std::string& path, const std::string& language);
    /// Loads from the given file; does nothing when there is none.
    LoadResult setLanguage(const std::filesystem::path* textAsset, const std::string& language);
    /// Loads from XML text.
    LoadResult setLanguageWeb(std::string_view xmlText, const std::string& language);

    /// The text of key `name`; the key itself (and a log line) when the table has no such key.
    std::string getString(std::string_view name) const;
    /// Sets `text` to getString(name) + fixString, and its font to getFontForLanguage() when that is
    /// not empty.
    void setText(engine::Text& text, std::string_view name, std::string_view fixString = {}) const;
    /// EnglishFont for "English", HindiFont for "Hindi", empty otherwise.
    std::string getFontForLanguage() const;
    const std::string& getLanguageName() const { return language_; }
    const std::map<std::string, std::string, std::less<>>& strings() const { return Strings; }

    /// The file `languageXMLFile` stands for.
    std::filesystem::path languageFile() const;

protected:
    void awake() override;

private:
    LoadResult load(std::string_view xml, const std::string& language);

    std::string language_ = "English";
    std::map<std::string, std::string, std::less<>> Strings;
};

} // namespace ludo::ui
