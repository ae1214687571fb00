// PrivateTable: a table that a host opens and friends join by its code, until the host starts it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/steady_timer.hpp>

namespace ludo::server {

struct PrivateTable {
    /// Codes are typed by hand into a free-text field of twelve characters: letters and digits that
    /// cannot be mistaken for one another. Ten of the 31 give about 8e14 codes, so that guessing one
    /// within a table's life is hopeless even before the limit on wrong codes.
    static constexpr std::string_view kCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
    static constexpr std::size_t kCodeLength = 10;

    /// A typed code as the tables are keyed: surrounding blanks dropped, letters in upper case.
    static std::string normalisedCode(std::string_view typed) {
        const auto first = typed.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos) return {};
        typed = typed.substr(first, typed.find_last_not_of(" \t\r\n") - first + 1);
        std::string out(typed);
        for (char& ch : out)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        return out;
    }

    struct Member {
        std::int64_t userId = 0;
        std::string userName;
        std::string fullName;
        std::string image;
    };

    std::string code;
    int gameId = 0;
    std::int64_t hostId = 0;
    std::vector<Member> members; ///< the host first
    std::unique_ptr<boost::asio::steady_timer> expiry;
};

} // namespace ludo::server
