// Environment: the process environment as the program reads it, so tests can hand in their own.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ludo::app {

class Environment {
public:
    /// Reads the real environment of this process.
    static Environment system();
    /// A fixed set of variables (tests); nothing else is visible.
    explicit Environment(std::map<std::string, std::string, std::less<>> vars);

    /// The variable's value; an unset or empty variable is none, as the XDG rules treat them alike.
    std::optional<std::string> get(std::string_view name) const;

private:
    Environment() = default;
    bool useSystem_ = false;
    std::map<std::string, std::string, std::less<>> vars_;
};

} // namespace ludo::app
