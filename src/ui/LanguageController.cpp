/*
 * Every way of choosing a language, from a file, a resource path or XML text, ends in load(),
 * which builds a complete table before touching the current one. On success it swaps the table in,
 * stores the choice and then raises OnLanguageChanger, so listeners see the new state. The
 * constructor takes the same path with the stored language, and getString() and setText() read
 * whatever table was loaded last.
 */
#include "ui/LanguageController.hpp"

#include <fstream>
#include <sstream>

#include <pugixml.hpp>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Text.hpp"

namespace ludo::ui {

engine::Event<LanguageController&> LanguageController::OnLanguageChanger;

namespace {

/// The whole file, or none when it cannot be read. Language files are small; anything past a few
/// megabytes is not one.
std::optional<std::string> readFile(const std::filesystem::path& file) {
    // 4 shifted left by 20 bits is 4,194,304 bytes; a file of exactly that size is still accepted.
    constexpr std::uintmax_t kMaxBytes = 4u << 20;
    std::error_code ec;
    // The error_code form reports a missing file through ec instead of throwing, so the
    // constructor can go on without a file.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        engine::Log::warn("The language file cannot be read: {} ({})", file.string(), ec.message());
        return std::nullopt;
    }
    if (size > kMaxBytes) {
        engine::Log::warn("The language file is too large to be one: {} ({} bytes)", file.string(), size);
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::Log::warn("The language file cannot be opened: {}", file.string());
        return std::nullopt;
    }
    std::ostringstream out;
    // An empty file yields an empty string here, not nullopt; the parser then rejects it and the
    // result is Malformed.
    out << in.rdbuf();
    return std::move(out).str();
}

} // namespace

LanguageController::LanguageController() : KeptSingleton(this) {
    // A duplicate stops before loading, so it neither rewrites the stored language nor raises the
    // change event.
    if (isDuplicate()) return;
    // The texts must be there before the first screen starts and asks for them.
    const std::string stored = engine::Prefs::instance().getString(storedKey, "English");
    // The retry below is for LanguageMissing alone: after NoFile or Malformed, English would have
    // to come from the same unusable source. A stored "French" that the file lacks, for example,
    // loads English, and load() then stores "English" in its place.
    auto load = [this](const std::string& language) {
        return isWebXMLFile ? setLanguageWeb(webPath, language) : setLanguage(language);
    };
    // A stored language the file no longer has would leave every text showing its key.
    if (load(stored) == LoadResult::LanguageMissing && stored != "English") load("English");
}

LanguageController::~LanguageController() = default;

void LanguageController::awake() {
    // A scene that brings its own controller while one runs keeps the running one.
    dropIfDuplicate();
}

std::filesystem::path LanguageController::languageFile() const {
    // A path set by the scene is used as it stands, not placed under the resource root.
    if (!languageXMLFile.empty()) return languageXMLFile;
    return engine::Resources::instance().root() / defaultFileName;
}

LanguageController::LoadResult LanguageController::setLanguage(const std::string& language) {
    const std::filesystem::path file = languageFile();
    return setLanguage(&file, language);
}

LanguageController::LoadResult LanguageController::setLanguage(const std::string& path,
                                                               const std::string& language) {
    // The path is checked before it is joined to the root, and a rejected one gives the same
    // NoFile as an unreadable file. languageXMLFile is not changed, so a later call without a path
    // reads the usual file again.
    if (!engine::Resources::validPath(path)) {
        engine::Log::warn("The language file path is not a resource path: {}", path);
        return LoadResult::NoFile;
    }
    const std::filesystem::path file = engine::Resources::instance().root() / path;
    return setLanguage(&file, language);
}

LanguageController::LoadResult LanguageController::setLanguage(const std::filesystem::path* textAsset,
                                                               const std::string& language) {
    if (!textAsset) return LoadResult::NoFile;
    const auto xml = readFile(*textAsset);
    if (!xml) return LoadResult::NoFile;
    return load(*xml, language);
}

LanguageController::LoadResult LanguageController::setLanguageWeb(std::string_view xmlText,
                                                                  const std::string& language) {
    // The size limit in readFile() does not apply to text handed in directly.
    return load(xmlText, language);
}

LanguageController::LoadResult LanguageController::load(std::string_view xml, const std::string& language) {
    pugi::xml_document doc;
    // The parser works on its own copy of the buffer and is given its length, so the view needs no
    // terminating zero.
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        engine::Log::warn("The language file is malformed ({} at byte {}); the {} texts stay",
                          parsed.description(), parsed.offset, language_);
        return LoadResult::Malformed;
    }
    const pugi::xml_node root = doc.document_element();
    if (!root) {
        engine::Log::warn("The language file has no root element; the {} texts stay", language_);
        return LoadResult::Malformed;
    }
    // The language is matched as an element name, case included: "English" finds <English> but not
    // <english>.
    const pugi::xml_node node = root.child(language.c_str());
    if (!node) {
        engine::Log::warn("The specified language does not exist: {}", language);
        return LoadResult::LanguageMissing;
    }
    // Filled apart from Strings, so no failed load leaves a half-built table. The transparent
    // comparator lets getString() search by string_view without building a string.
    std::map<std::string, std::string, std::less<>> table;
    for (const pugi::xml_node entry : node.children()) {
        if (entry.type() != pugi::node_element) continue;
        // The null default makes a missing attribute distinguishable from an empty one; both are
        // skipped. An element with a name but no text is kept, with an empty text.
        const char* key = entry.attribute("name").as_string(nullptr);
        if (!key || !*key) {
            engine::Log::warn("A {} text without a name is left out: <{}>", language, entry.name());
            continue;
        }
        // Each key occurs once; should one repeat, the first text is the one kept.
        if (!table.emplace(key, entry.text().get()).second)
            engine::Log::warn("The {} text '{}' occurs twice; the first is kept", language, key);
    }
    // From here on nothing can be refused. The event comes last because its listeners receive this
    // controller and may ask it for texts at once.
    language_ = language;
    Strings = std::move(table);
    engine::Prefs::instance().setString(storedKey, language_);
    OnLanguageChanger.raise(*this);
    return LoadResult::Loaded;
}

std::string LanguageController::getString(std::string_view name) const {
    if (auto it = Strings.find(name); it != Strings.end()) return it->second;
    engine::Log::warn("The specified string does not exist: {}", name);
    return std::string(name);
}

void LanguageController::setText(engine::Text& text, std::string_view name,
                                 std::string_view fixString) const {
    // For an unknown key the suffix is added to the key itself: "play" with ":" shows "play:".
    text.text = getString(name) + std::string(fixString);
    if (std::string font = getFontForLanguage(); !font.empty()) text.font = std::move(font);
}

std::string LanguageController::getFontForLanguage() const {
    if (language_ == "English") return EnglishFont;
    if (language_ == "Hindi") return HindiFont;
    // Any other language gets no font, which setText() takes as leaving the text's font unchanged.
    return {};
}

} // namespace ludo::ui
