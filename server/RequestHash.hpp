// RequestHash: the hash the client puts in "Token-Hash" and "Authorization" of its hashed requests:
// SHA-256 hex of key + SHA-256 hex of (key + "&k=v" for every field in key order).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ludo::server {

class RequestHash {
public:
    using Fields = std::map<std::string, std::string>;

    static std::string of(std::string_view key, const Fields& fields);
    /// The fields of a request target's query as the client hashes them: every key[=value] after the
    /// first "?", undecoded, a key without "=" taking the empty value. No value when a key repeats.
    static std::optional<Fields> queryFields(std::string_view target);
    /// Equality that takes as long whatever the texts hold.
    static bool same(std::string_view a, std::string_view b);
};

} // namespace ludo::server
