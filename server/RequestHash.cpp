/*
 * Reads a query into a sorted map and hashes it with a key, so the order of the fields in the
 * request does not change the hash.
 */
#include "server/RequestHash.hpp"

#include <regex>

#include <openssl/crypto.h>

#include "model/Encrypt.hpp"

namespace ludo::server {

std::string RequestHash::of(std::string_view key, const Fields& fields) {
    // With key K and fields b=2 and a=1, the inner text is "K&a=1&b=2".
    std::string s(key);
    for (const auto& [k, v] : fields)
        s += "&" + k + "=" + v;
    using LudoGame::Encrypt;
    return Encrypt::sha256_hash(std::string(key) + Encrypt::sha256_hash(s));
}

std::optional<RequestHash::Fields> RequestHash::queryFields(std::string_view target) {
    Fields fields;
    const auto question = target.find('?');
    if (question == std::string_view::npos) return fields;
    static const std::regex field("([^?=&]+)(=([^&]*))?");
    const std::string query(target.substr(question));
    for (std::sregex_iterator it(query.begin(), query.end(), field), end; it != end; ++it) {
        // "?a=1&b" gives a="1" and b=""; "?a=1&a=2" gives no value, unlike a target without "?",
        // which gives an empty map.
        if (!fields.emplace((*it)[1].str(), (*it)[3].matched ? (*it)[3].str() : std::string{}).second)
            return std::nullopt;
    }
    return fields;
}

bool RequestHash::same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace ludo::server
