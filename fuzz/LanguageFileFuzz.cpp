// libFuzzer target over the language file: XML text -> the table of one language. A load either
// takes the language whole (its name, its texts, the stored choice) or changes nothing at all.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/storage/Prefs.hpp"
#include "ui/LanguageController.hpp"

using ludo::ui::LanguageController;

namespace {

struct World {
    World() {
        ludo::engine::Log::setEnabled(false);
        ludo::engine::Prefs::install(ludo::engine::Prefs::openInMemory());
        controller = &object.addComponent<LanguageController>();
    }
    ludo::engine::GameObject object{"LanguageController"};
    LanguageController* controller = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    LanguageController& c = *world.controller;
    if (size == 0) return 0;
    // The first byte picks the language asked for; the rest is the file.
    static const char* const languages[] = {"English", "Hindi", "Gujarati", "Punjabi", "string", ""};
    const std::string language = languages[data[0] % std::size(languages)];
    const std::string_view xml(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string before = c.getLanguageName();
    const auto table = c.strings();
    auto& prefs = ludo::engine::Prefs::instance();
    const std::string storedBefore = prefs.getString(LanguageController::storedKey, "<none>");
    const auto result = c.setLanguageWeb(xml, language);
    if (result == LanguageController::LoadResult::Loaded) {
        if (c.getLanguageName() != language) __builtin_trap();
        if (prefs.getString(LanguageController::storedKey) != language) __builtin_trap();
        for (const auto& [key, text] : c.strings())
            if (key.empty() || c.getString(key) != text) __builtin_trap();
    } else {
        if (c.getLanguageName() != before || c.strings() != table) __builtin_trap();
        if (prefs.getString(LanguageController::storedKey, "<none>") != storedBefore) __builtin_trap();
    }
    return 0;
}
