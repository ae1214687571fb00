/*
 * Chooses where the client's settings come from, reads them as TOML and checks them, or falls back
 * to built-in development values. load picks one source, fromFile reads its text, and fromText
 * fills a Config key by key before handing it to validate, which also rewrites two of the values.
 * The textKeys table drives the reading, the checks, the key list and the printable summary, so
 * these stay in step when a row changes. A load ends in either a config, perhaps with warnings, or
 * an error message. The built-in values pass through neither fromText nor validate.
 */
#include "app/Config.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>

#include <curl/curl.h>
#include <toml++/toml.h>

namespace ludo::app {
namespace {

using session::DeploymentSettings;

// What a settings file must say about a key. Secrets and addresses have no default in a file: the
// development ones would send a real deployment's players to this machine's operator, with keys
// that are public.
enum class Need { Required, Optional };

// One row of the key table. The pointer to member lets a single loop read or write any text
// setting through s.*k.member. secret decides whether describeSafe hides the value, so a row with
// the wrong flag would print it.
struct TextKey {
    std::string_view key;
    std::string DeploymentSettings::*member;
    bool secret;
    Need need;
    bool address; ///< an http or https address
};

// Every text key of the file, in the documented order (cash_game, the one flag, sits after site_url).
constexpr std::array textKeys{
    TextKey{"game_key", &DeploymentSettings::game_key, true, Need::Required, false},
    TextKey{"api_base_url", &DeploymentSettings::api_base_url, false, Need::Required, true},
    TextKey{"api_base_url_quill", &DeploymentSettings::api_base_url_quill, false, Need::Required, true},
    TextKey{"authorization_token", &DeploymentSettings::authorization_token, true, Need::Required, false},
    TextKey{"request_hash_key", &DeploymentSettings::request_hash_key, true, Need::Required, false},
    TextKey{"pinned_public_key", &DeploymentSettings::pinned_public_key, false, Need::Optional, false},
    TextKey{"api_key", &DeploymentSettings::api_key, true, Need::Required, false},
    TextKey{"store_url", &DeploymentSettings::store_url, false, Need::Required, true},
    TextKey{"support_email", &DeploymentSettings::support_email, false, Need::Optional, false},
    TextKey{"site_url", &DeploymentSettings::site_url, false, Need::Required, true},
    TextKey{"social_password", &DeploymentSettings::social_password, true, Need::Required, false},
    TextKey{"version", &DeploymentSettings::version, false, Need::Optional, false},
    TextKey{"ca_file", &DeploymentSettings::ca_file, false, Need::Optional, false},
    // Sign-in keys: optional and silent when left out, like ca_file; a provider without them has its
    // sign-in unavailable, which the sign-in itself reports.
    TextKey{"google_client_id", &DeploymentSettings::google_client_id, false, Need::Optional, false},
    TextKey{"google_authorize_url", &DeploymentSettings::google_authorize_url, false, Need::Optional, true},
    TextKey{"google_token_url", &DeploymentSettings::google_token_url, false, Need::Optional, true},
    TextKey{"google_userinfo_url", &DeploymentSettings::google_userinfo_url, false, Need::Optional, true},
    TextKey{"facebook_app_id", &DeploymentSettings::facebook_app_id, false, Need::Optional, false},
    TextKey{"facebook_authorize_url", &DeploymentSettings::facebook_authorize_url, false, Need::Optional,
            true},
    TextKey{"facebook_token_url", &DeploymentSettings::facebook_token_url, false, Need::Optional, true},
    TextKey{"facebook_graph_url", &DeploymentSettings::facebook_graph_url, false, Need::Optional, true},
    // The advertising account: optional and silent; without them no advert unit is named until the
    // operator's advert settings name one.
    TextKey{"ad_app_id", &DeploymentSettings::ad_app_id, false, Need::Optional, false},
    TextKey{"ad_test_device_id", &DeploymentSettings::ad_test_device_id, false, Need::Optional, false},
    TextKey{"ad_banner_id", &DeploymentSettings::ad_banner_id, false, Need::Optional, false},
    TextKey{"ad_interstitial_id", &DeploymentSettings::ad_interstitial_id, false, Need::Optional, false},
    TextKey{"ad_rewarded_id", &DeploymentSettings::ad_rewarded_id, false, Need::Optional, false},
};
// Key prefixes that fromText leaves out of its "leaves out" warning. It tests entries 0 and 1 by
// index, so a further provider needs a further test there.
constexpr std::array signInProviders{std::string_view("google_"), std::string_view("facebook_")};
constexpr std::string_view advertKeys = "ad_";
constexpr std::string_view cashGameKey = "cash_game";
// The one number: optional and silent when left out, like ca_file.
constexpr std::string_view maxMessageBytesKey = "max_message_bytes";
// Both bounds are accepted: 65536 and 67108864 pass, 65535 does not.
constexpr std::int64_t minMessageBytes = 64 * 1024;
constexpr std::int64_t maxMessageBytes = 64 * 1024 * 1024;
// The links' scheme: optional and silent when left out (it then stays "ludo").
constexpr std::string_view linkSchemeKey = "link_scheme";

// A URL scheme (RFC 3986: a letter, then letters, digits, "+", "-" or "."), short enough for a name.
bool validScheme(std::string_view s) {
    // The empty test must come before s[0] is read. The casts to unsigned char matter because
    // isalpha and isalnum are undefined for negative char values. "my-app" passes, "1app" fails on
    // its first character.
    if (s.empty() || s.size() > 32 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

// Development values: the reference operator on this machine. Its API serves both bases; the game
// server's address comes from the API. The pinned key is the reference operator's development key.
struct DevelopmentValue {
    // A key with its development text; developmentDefaults finds the member to fill by looking the
    // key up in textKeys.
    std::string_view key;
    std::string_view value;
};
// A key that textKeys does not hold would be skipped without a message. A text key with no row
// here, such as the "ad_" ones, keeps the initial value that DeploymentSettings gives it.
constexpr std::array developmentValues{
    DevelopmentValue{"game_key", "LudoDevGameKey0123456789abc"},
    DevelopmentValue{"api_base_url", "https://127.0.0.1:8443/api/"},
    DevelopmentValue{"api_base_url_quill", "https://127.0.0.1:8443/quill/"},
    DevelopmentValue{"authorization_token", "dev-authorization-token"},
    DevelopmentValue{"request_hash_key", "dev-request-hash-key"},
    DevelopmentValue{
        "pinned_public_key",
        "04387f446c17b18838952b102d0231126d489cd6d125b9d665a152bbc8736b9d02bc43f095e80aebfb89ad3b"
        "c5cd1bce674e4be5380a6cae625a76d62aa563e6c8"},
    DevelopmentValue{"api_key", "dev-api-key"},
    DevelopmentValue{"store_url", "https://127.0.0.1:8443/store/ludo"},
    DevelopmentValue{"support_email", "support@ludo.localhost"},
    DevelopmentValue{"site_url", "https://127.0.0.1:8443/"},
    DevelopmentValue{"social_password", "dev-social-password"},
    DevelopmentValue{"version", "1.0"},
    DevelopmentValue{"ca_file", ""},
    // The reference operator's development identity provider.
    DevelopmentValue{"google_client_id", "ludo-dev-google-client"},
    DevelopmentValue{"google_authorize_url", "https://127.0.0.1:8443/dev-idp/google/authorize"},
    DevelopmentValue{"google_token_url", "https://127.0.0.1:8443/dev-idp/google/token"},
    DevelopmentValue{"google_userinfo_url", "https://127.0.0.1:8443/dev-idp/google/userinfo"},
    DevelopmentValue{"facebook_app_id", "ludo-dev-facebook-app"},
    DevelopmentValue{"facebook_authorize_url", "https://127.0.0.1:8443/dev-idp/facebook/authorize"},
    DevelopmentValue{"facebook_token_url", "https://127.0.0.1:8443/dev-idp/facebook/token"},
    DevelopmentValue{"facebook_graph_url", "https://127.0.0.1:8443/dev-idp/graph/"},
};
constexpr bool developmentCashGame = false;
constexpr std::size_t gameKeyLength = 27;
// What a file's optional keys mean when it leaves them out: nothing of the development operator.
constexpr std::string_view fileDefaultVersion = "1.0";
constexpr bool fileDefaultCashGame = false;

// Words for the "must be ..., not ..." errors, article included. Naming only the type keeps the
// value itself out of the message.
const char* typeName(toml::node_type t) {
    switch (t) {
    case toml::node_type::string:
        return "a string";
    case toml::node_type::integer:
        return "an integer";
    case toml::node_type::floating_point:
        return "a number";
    case toml::node_type::boolean:
        return "a boolean";
    case toml::node_type::date:
    case toml::node_type::time:
    case toml::node_type::date_time:
        return "a date or time";
    case toml::node_type::array:
        return "an array";
    case toml::node_type::table:
        return "a table";
    case toml::node_type::none:
        break;
    }
    return "nothing";
}

// True for empty text as well, which lets an unset pinned key pass validate.
bool isLowerOrUpperHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// Characters of UTF-8 text (the TOML parser has checked the encoding): every byte that does not
// continue a character starts one.
std::size_t characterCount(std::string_view text) {
    // In UTF-8 a continuation byte has the form 10xxxxxx, so masking with 0xC0 leaves 0x80. A
    // two-byte character such as C3 A9 counts once: C3 gives 0xC0 and is counted, A9 gives 0x80
    // and is not.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Read by libcurl's own parser, so the check and the requests agree on what the address is.
bool isWebAddress(const std::string& text) {
    // The unique_ptr releases the URL handle on every return path. The strings that curl_url_get
    // hands out are separate allocations and are freed by hand below.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    // With flags 0 libcurl does not guess a scheme, so "example.com/api" is refused here.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
    char* scheme = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme) return false;
    const std::string_view s(scheme);
    // The comparison has to happen before curl_free, because s only views the buffer that scheme
    // points to.
    const bool web = s == "http" || s == "https";
    curl_free(scheme);
    char* host = nullptr;
    // host stays null when there is no host part, and curl_free accepts null, so one call covers
    // both outcomes.
    const bool hasHost = curl_url_get(url.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
    curl_free(host);
    return web && hasHost;
}

// Checks values that cannot work; messages name the key, never the value.
std::string validate(DeploymentSettings& s, const std::string& name, const std::filesystem::path& baseDir) {
    // Returns an empty string when all is well, otherwise the first problem found. The order
    // matters, as later checks rely on earlier ones. On the way it changes s: the pinned key
    // becomes lower case and ca_file becomes a resolved path.
    const std::string where = "settings " + name + ": ";
    auto key = [](std::string_view k) { return "key \"" + std::string(k) + "\""; };
    // Several values end up in request headers and addresses, where a line break would start a
    // header of its own; no value of the file has a use for one.
    for (const auto& k : textKeys)
        if ((s.*k.member).find_first_of("\r\n") != std::string::npos)
            return where + key(k.key) + " must not hold a line break";
    // fromText already refuses an absent required key; this catches one that is present but set to
    // "". The back() calls on the base addresses below depend on it.
    for (const auto& k : textKeys)
        if (k.need == Need::Required && (s.*k.member).empty())
            return where + key(k.key) + " must not be empty";
    // The length is counted in characters, not bytes, so a key with accented letters is measured
    // as its reader sees it.
    if (const std::size_t n = characterCount(s.game_key); n != gameKeyLength)
        return where + key("game_key") + " must be " + std::to_string(gameKeyLength) +
               " characters long (it has " + std::to_string(n) + ")";
    // An optional address left empty means "not set" and is skipped. One that is given has to pass
    // the same test as a required one.
    for (const auto& k : textKeys) {
        if (!k.address || (k.need == Need::Optional && (s.*k.member).empty())) continue;
        if (!isWebAddress(s.*k.member)) return where + key(k.key) + " must be an http or https address";
    }
    // back() is undefined on an empty string; both bases are Required, so the earlier check has
    // ruled that out.
    for (auto base : {&DeploymentSettings::api_base_url, &DeploymentSettings::api_base_url_quill}) {
        const char* keyName =
            base == &DeploymentSettings::api_base_url ? "api_base_url" : "api_base_url_quill";
        if ((s.*base).back() != '/') return where + key(keyName) + " must be an address ending with \"/\"";
    }
    // This address is optional, so emptiness is tested first, both to allow it and to keep back()
    // off an empty string.
    if (!s.facebook_graph_url.empty() && s.facebook_graph_url.back() != '/')
        return where + key("facebook_graph_url") + " must be an address ending with \"/\"";
    // An empty key passes both tests, since 0 is even. "abc" is all hexadecimal but fails on its
    // odd length.
    if (!isLowerOrUpperHex(s.pinned_public_key) || s.pinned_public_key.size() % 2 != 0)
        return where + key("pinned_public_key") + " must be hexadecimal (an even number of 0-9, a-f)";
    // Only A to F need changing, as the check above admits nothing else but digits and a to f.
    // "0A" and "0a" therefore end up as the same text.
    std::transform(s.pinned_public_key.begin(), s.pinned_public_key.end(), s.pinned_public_key.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c); });
    // A relative path is taken from the settings file's folder, not the working directory:
    // "certs/ca.pem" in /etc/ludo/ludo.toml becomes /etc/ludo/certs/ca.pem. With an empty baseDir
    // it stays relative to the working directory. The result is written back so that later users
    // of ca_file need not know the folder.
    if (!s.ca_file.empty()) {
        std::filesystem::path ca = s.ca_file;
        if (ca.is_relative() && !baseDir.empty()) ca = baseDir / ca;
        // The error_code overload reports a failed lookup as false instead of throwing. A
        // directory is refused too, because only a regular file passes.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(ca, ec))
            return where + key("ca_file") + ": no such file " + ca.string();
        s.ca_file = ca.string();
    }
    return {};
}

// The bare key a "key = value" line starts with, or empty; names the key of a parse error.
std::string keyOnLine(std::string_view text, std::size_t line) {
    for (std::size_t i = 1; i < line; ++i) {
        const auto nl = text.find('\n');
        if (nl == std::string_view::npos) return {};
        text.remove_prefix(nl + 1);
    }
    // On the last line find returns npos, and substr then keeps everything that is left.
    text = text.substr(0, text.find('\n'));
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) return {};
    std::string_view key = text.substr(0, eq);
    while (!key.empty() && (key.front() == ' ' || key.front() == '\t'))
        key.remove_prefix(1);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
        key.remove_suffix(1);
    // A name with quotes, dots or inner spaces gives an empty result, and the error then states
    // the position alone.
    const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
    return bare ? std::string(key) : std::string();
}

// For the names a and b this gives "a", "b" when quoted, and a, b when not. No names give empty
// text.
std::string joined(const std::vector<std::string_view>& names, bool quoted) {
    std::string out;
    for (auto n : names) {
        if (!out.empty()) out += ", ";
        out += quoted ? "\"" + std::string(n) + "\"" : std::string(n);
    }
    return out;
}

} // namespace

// BuiltIn leaves the switch and takes the final return, which also covers a value outside the
// enum.
const char* toString(ConfigSource source) {
    switch (source) {
    case ConfigSource::CommandLine:
        return "--config";
    case ConfigSource::EnvironmentVariable:
        return "$LUDO_CONFIG";
    case ConfigSource::UserFolder:
        return "the user's config folder";
    case ConfigSource::BuiltIn:
        break;
    }
    return "built-in development values";
}

// Built on the first call and shared afterwards. The views point at string literals, so they stay
// valid for the whole run. The order is significant: fromText sorts its list of left-out keys by
// it, and also uses the list to spot unknown keys.
const std::vector<std::string_view>& Config::keys() {
    static const std::vector<std::string_view> all = [] {
        std::vector<std::string_view> v;
        for (const auto& k : textKeys) {
            v.push_back(k.key);
            if (k.key == "site_url") v.push_back(cashGameKey);
        }
        v.push_back(maxMessageBytesKey);
        v.push_back(linkSchemeKey);
        return v;
    }();
    return all;
}

// Only text keys can be secret. The flag, the number, the link scheme and unknown names all answer
// false.
bool Config::isSecret(std::string_view key) {
    for (const auto& k : textKeys)
        if (k.key == key) return k.secret;
    return false;
}

// Matches the two tables by key, so their rows need not be in the same order. ca_file is empty at
// this point; load may fill it in.
Config Config::developmentDefaults() {
    Config c;
    for (const auto& d : developmentValues)
        for (const auto& k : textKeys)
            if (k.key == d.key) c.settings.*k.member = std::string(d.value);
    c.settings.cash_game = developmentCashGame;
    c.source = ConfigSource::BuiltIn;
    return c;
}

// Only builds the path; load tests whether the file exists. A relative or empty XDG_CONFIG_HOME is
// passed over in favour of HOME. With XDG_CONFIG_HOME=/x the result is /x/ludo/ludo.toml, and with
// only HOME=/h it is /h/.config/ludo/ludo.toml.
std::optional<std::filesystem::path> Config::userFile(const Environment& env) {
    if (auto xdg = env.get("XDG_CONFIG_HOME"); xdg && std::filesystem::path(*xdg).is_absolute())
        return std::filesystem::path(*xdg) / "ludo" / "ludo.toml";
    if (auto home = env.get("HOME")) return std::filesystem::path(*home) / ".config" / "ludo" / "ludo.toml";
    return std::nullopt;
}

// Reads keys first, then reports missing ones, then gathers warnings, and validates last. An error
// returns no config, so warnings gathered up to then are dropped with it.
ConfigLoad Config::fromText(std::string_view text, const std::string& name,
                            const std::filesystem::path& baseDir) {
    toml::table table;
    try {
        table = toml::parse(text, name);
    } catch (const toml::parse_error& e) {
        // Only the position: the parser's own description can quote the text, secrets included.
        const auto& where = e.source().begin;
        std::string message = "settings " + name + ": not valid TOML at line " + std::to_string(where.line) +
                              ", column " + std::to_string(where.column);
        if (auto key = keyOnLine(text, where.line); !key.empty()) message += " (key \"" + key + "\")";
        return {std::nullopt, message};
    }

    // A file starts from nothing of the development values: every secret and address must be in it.
    Config c;
    // These are set before the keys are read, so a value in the file overwrites them.
    c.settings.version = std::string(fileDefaultVersion);
    c.settings.cash_game = fileDefaultCashGame;
    // missing turns into one error naming all its keys, so they can be added in one go. leftOut
    // only becomes a warning.
    std::vector<std::string_view> missing, leftOut;
    for (const auto& k : textKeys) {
        // Looks at the top level only. A key placed under a [section] counts as absent, and the
        // section's own name counts as an unknown key.
        const toml::node* node = table.get(k.key);
        if (!node) {
            if (k.need == Need::Required)
                missing.push_back(k.key);
            else if (k.key != "ca_file" && k.key != "pinned_public_key" && // these have their own say
                     !k.key.starts_with(signInProviders[0]) && !k.key.starts_with(signInProviders[1]) &&
                     !k.key.starts_with(advertKeys))
                leftOut.push_back(k.key);
            continue;
        }
        // A wrong type ends the load at once, even when required keys are missing as well. It also
        // ensures that as_string() below is not null.
        if (!node->is_string())
            return {std::nullopt, "settings " + name + ": key \"" + std::string(k.key) +
                                      "\" must be a string, not " + typeName(node->type())};
        c.settings.*k.member = node->as_string()->get();
    }
    // cash_game has no row in textKeys, being a boolean, so its type check and its left-out entry
    // are done here by hand.
    if (const toml::node* node = table.get(cashGameKey)) {
        if (!node->is_boolean())
            return {std::nullopt, "settings " + name +
                                      ": key \"cash_game\" must be a boolean (true or false), not " +
                                      typeName(node->type())};
        c.settings.cash_game = node->as_boolean()->get();
    } else {
        leftOut.push_back(cashGameKey);
    }
    // as_integer() gives null for anything but a TOML integer, so 100000.0 is refused despite
    // being in range. The message adds the actual type only in that case; an integer out of range
    // gets just the limits. When the key is absent, the initial value in DeploymentSettings
    // stands.
    if (const toml::node* node = table.get(maxMessageBytesKey)) {
        const auto* n = node->as_integer();
        if (!n || n->get() < minMessageBytes || n->get() > maxMessageBytes)
            return {std::nullopt,
                    "settings " + name + ": key \"max_message_bytes\" must be an integer from " +
                        std::to_string(minMessageBytes) + " to " + std::to_string(maxMessageBytes) +
                        (n ? std::string() : std::string(", not ") + typeName(node->type()))};
        // The range check has ruled out negative numbers, so the conversion to an unsigned type
        // keeps the value.
        c.settings.max_message_bytes = static_cast<std::size_t>(n->get());
    }
    if (const toml::node* node = table.get(linkSchemeKey)) {
        const auto* t = node->as_string();
        if (!t || !validScheme(t->get()))
            return {std::nullopt, "settings " + name +
                                      ": key \"link_scheme\" must be a URL scheme (a letter, then letters, "
                                      "digits, \"+\", \"-\" or \".\")"};
        // URL schemes do not depend on case, so one spelling is stored: "MyApp" becomes "myapp".
        std::string scheme = t->get();
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        c.settings.link_scheme = std::move(scheme);
    }
    // Named in the documented order, as the file is written.
    std::sort(leftOut.begin(), leftOut.end(), [](std::string_view a, std::string_view b) {
        // Needed because cash_game is appended after the text keys although it belongs right after
        // site_url. Leaving out support_email, version and cash_game collects them in that order
        // and sorts them to support_email, cash_game, version.
        const auto& order = keys();
        return std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b);
    });
    if (!missing.empty())
        return {std::nullopt, "settings " + name + " leaves out " + joined(missing, true) +
                                  ": a settings file must give every secret and address (the development "
                                  "values apply only when there is no settings file at all)"};

    for (const auto& [key, node] : table) {
        (void)node;
        // An unknown key is no error, but a misspelt optional one shows up twice: "verson" is
        // reported here as unknown, and version is listed as left out.
        const auto& known = keys();
        if (std::find(known.begin(), known.end(), key.str()) == known.end())
            c.warnings.push_back("settings " + name + ": unknown key \"" + std::string(key.str()) +
                                 "\" ignored");
    }
    if (!leftOut.empty()) {
        // Lists each default next to its key, such as cash_game = false, version = "1.0". Keys
        // other than these two are shown as "", so an optional key with another default needs its
        // own case here.
        std::string defaults;
        for (auto k : leftOut) {
            if (!defaults.empty()) defaults += ", ";
            defaults += std::string(k) + " = " +
                        (k == cashGameKey ? std::string(fileDefaultCashGame ? "true" : "false")
                         : k == "version" ? "\"" + std::string(fileDefaultVersion) + "\""
                                          : std::string("\"\""));
        }
        c.warnings.push_back("settings " + name + " leaves out " + joined(leftOut, false) +
                             "; the defaults apply: " + defaults);
    }
    // Tests the value and not the key's presence, so pinned_public_key = "" warns just like a file
    // without the key.
    if (c.settings.pinned_public_key.empty())
        c.warnings.push_back("settings " + name +
                             " pins no API key (pinned_public_key): the API server is trusted through the "
                             "certificate authorities (the system's, and ca_file when given)");

    // Runs last because it needs the complete settings and edits them in place.
    if (auto error = validate(c.settings, name, baseDir); !error.empty()) return {std::nullopt, error};
    return {std::move(c), {}};
}

// Adds the file handling around fromText. The directory test is needed because some platforms let
// a stream open a directory and fail only on reading.
ConfigLoad Config::fromFile(const std::filesystem::path& file, ConfigSource source) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    if (!in || std::filesystem::is_directory(file, ec))
        return {std::nullopt,
                "settings file " + file.string() + " (from " + toString(source) + ") cannot be read"};
    // An empty file is no read error: it gives empty text, which fromText then refuses for its
    // missing keys.
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return {std::nullopt, "settings file " + file.string() + " cannot be read"};
    // The path serves as the name in messages, and its folder as the base for a relative ca_file.
    // fromText does not know the source, so source and file are filled in below, on success only.
    auto loaded = fromText(text.str(), file.string(), file.parent_path());
    if (loaded.config) {
        loaded.config->source = source;
        loaded.config->file = file;
    }
    return loaded;
}

// The first source that applies is the only one used; values from several are never merged. A file
// named on the command line or in LUDO_CONFIG must load, and a failure there is returned instead
// of trying the next source. The user's file may be absent, so its existence is tested first.
ConfigLoad Config::load(const std::optional<std::filesystem::path>& commandLine, const Environment& env) {
    if (commandLine) return fromFile(*commandLine, ConfigSource::CommandLine);
    if (auto fromEnv = env.get("LUDO_CONFIG")) return fromFile(*fromEnv, ConfigSource::EnvironmentVariable);
    if (auto user = userFile(env)) {
        std::error_code ec;
        if (std::filesystem::exists(*user, ec)) return fromFile(*user, ConfigSource::UserFolder);
    }
    Config dev = developmentDefaults();
#ifdef LUDO_DEV_CA_FILE
    // Only the built-in values (no settings file at all) trust the reference operator's development
    // certificate: its key is public, so a real deployment's settings never inherit it.
    std::error_code ec;
    // ca_file is set only if the certificate is there at run time; otherwise it stays empty.
    if (std::filesystem::is_regular_file(LUDO_DEV_CA_FILE, ec)) dev.settings.ca_file = LUDO_DEV_CA_FILE;
#endif
    return {std::move(dev), {}};
}

std::string Config::describeSafe() const {
    std::string out = "settings from ";
    out += file.empty() ? std::string(toString(source)) : file.string() + " (" + toString(source) + ")";
    out += ":";
    for (const auto& k : textKeys) {
        const std::string& v = settings.*k.member;
        out += " ";
        out += k.key;
        out += "=";
        if (v.empty())
            out += "(none)";
        else if (k.secret)
            out += "(hidden)";
        else
            out += "\"" + v + "\"";
        // Placed here to follow the order that keys() gives.
        if (k.key == "site_url") out += std::string(" cash_game=") + (settings.cash_game ? "true" : "false");
    }
    out += " max_message_bytes=" + std::to_string(settings.max_message_bytes);
    out += " link_scheme=\"" + settings.link_scheme + "\"";
    return out;
}

} // namespace ludo::app
