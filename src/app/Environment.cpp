/*
 * Looks variables up either in the live process environment or in a fixed map, as decided at
 * construction.
 */
#include "app/Environment.hpp"

#include <cstdlib>

namespace ludo::app {

Environment Environment::system() {
    Environment e;
    e.useSystem_ = true;
    return e;
}

Environment::Environment(std::map<std::string, std::string, std::less<>> vars) : vars_(std::move(vars)) {}

std::optional<std::string> Environment::get(std::string_view name) const {
    if (useSystem_) {
        // getenv needs a terminated string, which a string_view does not promise, hence the copy.
        const char* v = std::getenv(std::string(name).c_str());
        if (!v || !*v) return std::nullopt;
        return std::string(v);
    }
    auto it = vars_.find(name);
    if (it == vars_.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

} // namespace ludo::app
