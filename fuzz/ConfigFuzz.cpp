// libFuzzer target over the deployment settings file: TOML text -> settings, or the error that
// stops the program. Whatever loads must describe itself for the log without a secret's value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/Config.hpp"

using ludo::app::Config;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A base folder that does not exist: a relative ca_file is resolved against it, never read.
    const auto loaded = Config::fromText(text, "fuzz.toml", "/nonexistent-fuzz-dir");
    if (!loaded.config) {
        if (loaded.error.empty()) __builtin_trap(); // a refusal always says why
        return 0;
    }
    // The description must not change when only the secrets change.
    Config other = *loaded.config;
    for (auto* secret :
         {&other.settings.game_key, &other.settings.authorization_token, &other.settings.request_hash_key,
          &other.settings.api_key, &other.settings.social_password})
        if (!secret->empty()) *secret = "x";
    if (loaded.config->describeSafe() != other.describeSafe()) __builtin_trap();
    return 0;
}
