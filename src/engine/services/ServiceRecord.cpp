/*
 * Turns each service request into a stored entry whose credentials are masked before it is kept.
 * record() wraps the fields in one JSON value, lets maskInPlace() rewrite it, adds the time and
 * pushes the result to the bounded list that drain() and dropped() read. maskInPlace() walks the
 * value recursively and chooses by key first (cookie, raw answer, secret name) and by content
 * after that, handing texts with a query to maskedAddress(). masked() gives the same walk to a
 * caller's copy, and secretName() is the one name test for JSON keys and query parameters alike.
 */
#include "engine/services/ServiceRecord.hpp"

#include <array>
#include <cctype>
#include <chrono>
#include <cmath>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace json = boost::json;

namespace ludo::engine {
namespace {

// Bounds the recursion of maskInPlace(). The root has depth 0, so a value at depth 65 is replaced
// whole by the mask, harmless or not.
constexpr int kMaxMaskDepth = 64;

// Lower case without separators, so "access_token", "accessToken" and "Access-Token" read alike.
std::string normalized(std::string_view name) {
    std::string n;
    n.reserve(name.size());
    for (const char c : name) {
        if (c == '_' || c == '-' || c == '.' || c == ' ') continue;
        // std::tolower is undefined for negative values other than EOF, hence the cast through
        // unsigned char.
        n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return n;
}

// "name=value" with the value masked; a text without "=" is all value.
std::string maskedCookie(std::string_view cookie) {
    const auto eq = cookie.find('=');
    if (eq == std::string_view::npos)
        return cookie.empty() ? std::string() : std::string(ServiceRecord::kMask);
    std::string out(cookie.substr(0, eq + 1));
    // Attributes after the value (path, expiry) say nothing secret; keep them readable.
    const auto semi = cookie.find(';', eq);
    // The value ends at the first ";" or at the end of the text. In "ua=abc; path=/" the "=" is at
    // 2 and the ";" at 6, so 6 - 2 - 1 = 3 characters are cut out and the result is "ua=***;
    // path=/".
    const auto value =
        cookie.substr(eq + 1, semi == std::string_view::npos ? std::string_view::npos : semi - eq - 1);
    if (!value.empty()) out += ServiceRecord::kMask;
    if (semi != std::string_view::npos) out += cookie.substr(semi);
    return out;
}

void maskInPlace(json::value& v, int depth);

// Masks a JSON text by parsing it, masking the tree and writing it out again, so the answer's
// structure stays readable. A text that does not parse, or holds a bare scalar, has no key to
// judge it by and is masked whole.
json::value maskedRaw(const json::string& raw) {
    if (raw.empty()) return raw;
    boost::system::error_code ec;
    json::value parsed = json::parse(raw, ec);
    if (ec || !(parsed.is_object() || parsed.is_array())) return json::string(ServiceRecord::kMask);
    maskInPlace(parsed, 1);
    return json::string(json::serialize(parsed));
}

bool emptyValue(const json::value& v) {
    return v.is_null() || (v.is_string() && v.get_string().empty());
}

void maskInPlace(json::value& v, int depth) {
    if (depth > kMaxMaskDepth) {
        v = ServiceRecord::kMask;
        return;
    }
    if (v.is_object()) {
        for (auto& kv : v.get_object()) {
            // The normalised key serves the cookie and raw tests only; secretName() normalises for
            // itself and so gets the key as written.
            const std::string key = normalized(kv.key());
            json::value& value = kv.value();
            if (key == "cookie" && value.is_string()) {
                value = maskedCookie(value.get_string());
            } else if (key == "raw" && value.is_string()) {
                value = maskedRaw(value.get_string());
            } else if (ServiceRecord::secretName(kv.key())) {
                // An empty credential hides nothing and tells the reader that none was there.
                if (!emptyValue(value)) value = ServiceRecord::kMask;
            } else {
                maskInPlace(value, depth + 1);
            }
        }
    } else if (v.is_array()) {
        for (auto& e : v.get_array())
            maskInPlace(e, depth + 1);
    } else if (v.is_string()) {
        // Other texts stay untouched: without a "?" maskedAddress() has no query to mask.
        if (v.get_string().find('?') != json::string::npos) v = ServiceRecord::maskedAddress(v.get_string());
    } else if (v.is_double() && !std::isfinite(v.get_double())) {
        v = nullptr; // the record must stay JSON
    }
}

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Short names must match whole, since "ac" or "pass" also occur inside ordinary words such as
// "back" or "passenger". The longer words count anywhere in the name: "access_token" becomes
// "accesstoken", which contains "token".
bool ServiceRecord::secretName(std::string_view name) {
    const std::string n = normalized(name);
    // "ac" carries the access token in the app's own links, "ua" in the payment page's cookie.
    static constexpr std::array<std::string_view, 10> exact{
        "ac",      "ua",       "pass", "pwd", "passwd", "authcode", "serverauthcode", "authorizationcode",
        "session", "sessionid"};
    for (const auto e : exact)
        if (n == e) return true;
    return n.find("password") != std::string::npos || n.find("token") != std::string::npos ||
           n.find("secret") != std::string::npos;
}

// Copies the address piece by piece and replaces only secret values: "page?ac=12&x=1#top" becomes
// "page?ac=***&x=1#top".
std::string ServiceRecord::maskedAddress(std::string_view address) {
    const auto q = address.find('?');
    if (q == std::string_view::npos) return std::string(address);
    const auto hash = address.find('#', q);
    // The query stops before the fragment, which is appended unchanged at the end.
    const auto queryEnd = hash == std::string_view::npos ? address.size() : hash;
    std::string out(address.substr(0, q + 1));
    std::size_t pos = q + 1;
    // The bound is inclusive so that an empty last part, as in "p?a=1&", gets its own turn; pos
    // then moves past queryEnd and the loop ends.
    while (pos <= queryEnd) {
        auto amp = address.find('&', pos);
        // An "&" inside the fragment does not separate query parts.
        if (amp == std::string_view::npos || amp > queryEnd) amp = queryEnd;
        const auto part = address.substr(pos, amp - pos);
        const auto eq = part.find('=');
        // A percent-encoded name may spell a secret one ("%61c" is "ac"): masked as one.
        const auto name = part.substr(0, eq);
        // A part without "=" or with nothing after it is copied as it is, so an empty value stays
        // visibly empty.
        if (eq != std::string_view::npos && eq + 1 < part.size() &&
            (secretName(name) || name.find('%') != std::string_view::npos)) {
            out += part.substr(0, eq + 1);
            out += kMask;
        } else {
            out += part;
        }
        if (amp < queryEnd) out += '&';
        pos = amp + 1;
    }
    if (hash != std::string_view::npos) out += address.substr(hash);
    return out;
}

json::value ServiceRecord::masked(const json::value& v) {
    json::value copy = v;
    maskInPlace(copy, 0);
    return copy;
}

ServiceRecord& ServiceRecord::process() {
    // Built on the first call with the default capacity; the language makes that initialisation
    // thread-safe.
    static ServiceRecord record;
    return record;
}

void ServiceRecord::record(std::string_view service, std::string_view op, json::object fields) {
    json::value v(std::move(fields));
    // Masking starts at depth 0, below the limit, so the root stays an object and get_object() on
    // the next line is valid.
    maskInPlace(v, 0);
    entries_.push({std::string(service), std::string(op), std::move(v.get_object()), nowMs()});
}

std::vector<ServiceRecord::Entry> ServiceRecord::drain() {
    return entries_.drain();
}

std::size_t ServiceRecord::dropped() const {
    return entries_.dropped();
}

} // namespace ludo::engine
