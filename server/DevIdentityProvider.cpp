/*
 * Serves an OAuth authorization-code sign-in with PKCE over HTTP routes, and checks the resulting
 * tokens for other server code. The authorize page hands the request's parameters to approve in
 * hidden form fields. Approve stores a code tied to the client, redirect address and challenge,
 * and token trades that code plus the matching verifier for an access token. The profile routes
 * and verify then look the person up by that token. The handlers keep no state of their own: what
 * links the steps travels in the forms or lies in the database, which must outlive the server's
 * routes.
 */
#include "server/DevIdentityProvider.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>

#include <boost/json/serialize.hpp>
#include <httplib.h>
#include <openssl/evp.h>
#include <spdlog/spdlog.h>

#include "server/PasswordHasher.hpp"
#include "server/RequestHash.hpp"

namespace ludo::server {

namespace json = boost::json;
using httplib::Request;
using httplib::Response;

namespace {

// The key is what a one-click form posts as "identity"; approve looks it up in this same table, so
// name and e-mail never travel in that form.
struct Person {
    const char* key;
    const char* name;
    const char* email;
};
// The one-click choices of the sign-in page.
constexpr Person kPeople[] = {
    {"asha", "Asha Developer", "asha@dev.ludo.test"},
    {"ben", "Ben Developer", "ben@dev.ludo.test"},
    {"chen", "Chen Developer", "chen@dev.ludo.test"},
};

// In bytes. A value of 512 bytes passes param() and one of 513 reads as empty.
constexpr std::size_t kMaxField = 512;

std::int64_t now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Returns the 32 raw digest bytes, not hex text; subjectOf and challengeOf both work on the bytes.
std::string sha256(std::string_view text) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), out, &n, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char*>(out), n);
}

std::string base64url(std::string_view bytes) {
    // EVP_EncodeBlock writes four characters per started group of three bytes and then a NUL,
    // hence the extra one. A 32-byte digest needs 4 * 11 + 1 = 45 and the call returns 44;
    // dropping its one '=' leaves the 43 characters that Ask::problem expects of a challenge.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(std::max(n, 0)));
    while (!out.empty() && out.back() == '=')
        out.pop_back();
    for (char& c : out)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    return out;
}

std::string lower(std::string s) {
    // tolower is undefined for negative values, so bytes above 127 must pass through unsigned char
    // first.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    // For blank text b is npos, and substr would throw on it.
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The same e-mail address at the same provider is always the same person: the id is derived from it,
// numeric like the real providers' ids.
std::string subjectOf(const std::string& provider, const std::string& email) {
    // The line break keeps provider and address apart in the hashed text. Lower-casing makes
    // Asha@x and asha@x one person, so changing either step would give existing people new ids.
    const std::string d = sha256(provider + "\n" + lower(email));
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | static_cast<unsigned char>(d[static_cast<std::size_t>(i)]);
    // The remainder is not padded, so ids differ in length; the 1 in front keeps an id from
    // starting with a zero. A remainder of 42 gives "142".
    return "1" + std::to_string(v % 100000000000000000ull);
}

// Both kinds of quote are escaped too, so the result fits inside a quoted attribute as well as in
// element text; Ask::hidden depends on that.
std::string html(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A missing value and an over-long one both come back empty, so callers refuse the two with one
// check.
std::string param(const Request& req, const char* name) {
    std::string v = req.get_param_value(name);
    if (v.size() > kMaxField) v.clear();
    return v;
}

bool validVerifier(std::string_view v) {
    // RFC 7636: 43 to 128 unreserved characters.
    if (v.size() < 43 || v.size() > 128) return false;
    return std::all_of(v.begin(), v.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
    });
}

// The title is escaped here but the body is inserted as it stands, so callers must pass request
// values through html() before adding them to it.
void page(Response& res, int status, const std::string& title, const std::string& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + html(title) +
                        "</title></head><body><h1>" + html(title) + "</h1>" + body + "</body></html>",
                    "text/html; charset=utf-8");
}

void oauthError(Response& res, int status, const char* error, const char* description) {
    json::object o;
    o["error"] = error;
    o["error_description"] = description;
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(json::serialize(o), "application/json");
}

// What the authorize request asked for, carried through the page's forms unchanged.
struct Ask {
    // of() fills these by position. They are all strings, so a changed order here would still
    // compile and put values into the wrong fields.
    std::string clientId, redirectUri, state, challenge, method, responseType;
    static Ask of(const Request& req) {
        return {
            param(req, "client_id"),      param(req, "redirect_uri"),          param(req, "state"),
            param(req, "code_challenge"), param(req, "code_challenge_method"), param(req, "response_type")};
    }
    /// Why the request cannot be served; empty when it can.
    std::string problem() const {
        // Both the authorize and the approve handler stop when this returns text. Approve calls
        // back() after that check, so the browser is redirected to nothing but an address
        // loopbackRedirect accepted. The state is optional and therefore not checked.
        if (clientId.empty()) return "client_id is missing";
        if (!DevIdentityProvider::loopbackRedirect(redirectUri))
            return "redirect_uri must be a loopback address http://127.0.0.1:PORT/...";
        if (responseType != "code") return "response_type must be code";
        if (method != "S256") return "code_challenge_method must be S256";
        if (challenge.size() != 43) return "code_challenge must be a base64url SHA-256 digest";
        return {};
    }
    // The names must match those of() reads: approve rebuilds the Ask from the posted form and
    // checks it again, and a name left out here would arrive there as an empty value.
    std::string hidden() const {
        auto h = [](const char* n, const std::string& v) {
            return std::string("<input type=\"hidden\" name=\"") + n + "\" value=\"" + html(v) + "\">";
        };
        return h("client_id", clientId) + h("redirect_uri", redirectUri) + h("state", state) +
               h("code_challenge", challenge) + h("code_challenge_method", method) +
               h("response_type", responseType);
    }
    // The redirect address may already have a query: ".../cb" gets "?code=..." and ".../cb?x=1"
    // gets "&code=...". The state is encoded because it is the client's own text and could contain
    // '&' or '='.
    std::string back(const std::string& query) const {
        std::string to = redirectUri + (redirectUri.find('?') == std::string::npos ? "?" : "&") + query;
        if (!state.empty()) to += "&state=" + httplib::detail::encode_query_param(state);
        return to;
    }
};

// The header wins over the access_token parameter. A header with another scheme does not end the
// search, and no token at all gives nullopt rather than an empty string.
std::optional<std::string> bearer(const Request& req) {
    const std::string h = req.get_header_value("Authorization");
    if (h.rfind("Bearer ", 0) == 0) return h.substr(7);
    if (req.has_param("access_token")) return req.get_param_value("access_token");
    return std::nullopt;
}

} // namespace

std::string DevIdentityProvider::challengeOf(std::string_view verifier) {
    return base64url(sha256(verifier));
}

bool DevIdentityProvider::loopbackRedirect(std::string_view uri) {
    std::string_view rest;
    // At most one prefix can match, and rest then begins at the port. Without a match it stays
    // empty and the address is refused, which includes "localhost".
    for (std::string_view host : {"http://127.0.0.1:", "http://[::1]:"})
        if (uri.substr(0, host.size()) == host) rest = uri.substr(host.size());
    if (rest.empty()) return false;
    const auto slash = rest.find('/');
    // The port takes one to five characters and a slash must follow: "5000/cb" has it at index 4,
    // while a bare "5000" is refused.
    if (slash == std::string_view::npos || slash == 0 || slash > 5) return false;
    unsigned port = 0;
    // The digits must run right up to the slash. In "80@x/" parsing stops at '@', which matters
    // because a browser would take x as the host there.
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + slash, port);
    if (ec != std::errc() || end != rest.data() + slash || port == 0 || port > 65535) return false;
    // No fragment, and nothing a browser would read as another address.
    return rest.find_first_of("#\\ \r\n") == std::string_view::npos;
}

std::optional<ProviderIdentity> DevIdentityProvider::verify(Database& db, std::string_view socialType,
                                                            std::string_view socialId,
                                                            const std::string& accessToken) {
    // An unknown type becomes an empty name and is refused before the token is looked up.
    const std::string provider = socialType == "GOOGLE"     ? "google"
                                 : socialType == "FACEBOOK" ? "facebook"
                                                            : "";
    if (provider.empty() || socialId.empty()) return std::nullopt;
    auto who = db.providerToken(accessToken);
    // A live token is not enough: it must belong to the claimed provider and the claimed id, so
    // one person's token cannot vouch for another's id.
    if (!who || who->provider != provider || who->subject != socialId) return std::nullopt;
    return who;
}

void DevIdentityProvider::routes(httplib::Server& s) {
    // The handlers hold the database, not this object, which may be gone once the routes are added.
    s.Get(R"(/dev-idp/(google|facebook)/authorize)", [](const Request& req, Response& res) {
        const std::string provider = req.matches[1];
        const Ask ask = Ask::of(req);
        if (const std::string why = ask.problem(); !why.empty()) {
            spdlog::info("dev-idp {} authorize refused: {}", provider, why);
            return page(res, 400, "Sign-in request not valid", "<p>" + html(why) + "</p>");
        }
        const std::string action = "/dev-idp/" + provider + "/approve";
        std::string body =
            "<p>Development sign-in for " + html(provider) + " (client " + html(ask.clientId) + ").</p>";
        // Every form on the page repeats the hidden fields, because a browser posts just the
        // fields of the form whose button was pressed.
        for (const Person& p : kPeople)
            body += "<form method=\"post\" action=\"" + action + "\">" + ask.hidden() +
                    "<input type=\"hidden\" name=\"identity\" value=\"" + p.key +
                    "\"><button type=\"submit\" name=\"action\" value=\"approve\">Sign in as " +
                    html(p.name) + " &lt;" + html(p.email) + "&gt;</button></form>";
        // This form sends no "identity", which is how approve knows to read the typed name and
        // e-mail.
        body += "<form method=\"post\" action=\"" + action + "\">" + ask.hidden() +
                "<label>Name <input name=\"name\"></label> <label>E-mail <input name=\"email\" "
                "type=\"email\"></label> <button type=\"submit\" name=\"action\" value=\"approve\">Sign "
                "in</button></form>";
        body += "<form method=\"post\" action=\"" + action + "\">" + ask.hidden() +
                "<button type=\"submit\" name=\"action\" value=\"cancel\">Cancel</button></form>";
        page(res, 200, "Sign in", body);
    });

    s.Post(R"(/dev-idp/(google|facebook)/approve)", [&db = db_](const Request& req, Response& res) {
        const std::string provider = req.matches[1];
        const Ask ask = Ask::of(req);
        if (const std::string why = ask.problem(); !why.empty())
            return page(res, 400, "Sign-in request not valid", "<p>" + html(why) + "</p>");
        // Cancelling also returns to the client, with an error in place of a code, so that its
        // loopback listener gets an answer and need not wait.
        if (param(req, "action") == "cancel") return res.set_redirect(ask.back("error=access_denied"), 302);
        ProviderIdentity who;
        who.provider = provider;
        const std::string key = param(req, "identity");
        for (const Person& p : kPeople)
            if (key == p.key) {
                who.name = p.name;
                who.email = p.email;
            }
        // The typed fields count only when no identity was posted. An identity that is not in the
        // table leaves name and e-mail empty, and the check below refuses it.
        if (key.empty()) {
            who.name = trim(param(req, "name"));
            who.email = lower(trim(param(req, "email")));
        }
        const auto at = who.email.find('@');
        if (who.name.empty() || who.name.size() > 60 || at == std::string::npos || at == 0 ||
            who.email.size() > 120)
            return page(res, 400, "Sign in", "<p>Please choose a person, or give a name and an e-mail.</p>");
        who.subject = subjectOf(provider, who.email);
        ProviderCode c;
        c.identity = who;
        // The token handler compares these three with what it is sent, so the code alone does not
        // earn a token.
        c.clientId = ask.clientId;
        c.redirectUri = ask.redirectUri;
        c.codeChallenge = ask.challenge;
        c.expiresAt = now() + kCodeSeconds;
        const std::string code = PasswordHasher::randomHex(24);
        db.storeProviderCode(code, c);
        spdlog::info("dev-idp {}: {} signed in; code issued", provider, who.subject);
        res.set_redirect(ask.back("code=" + code), 302);
    });

    s.Post(R"(/dev-idp/(google|facebook)/token)", [&db = db_](const Request& req, Response& res) {
        const std::string provider = req.matches[1];
        // This comes before the code is taken, so a request with the wrong grant type does not use
        // the code up.
        if (param(req, "grant_type") != "authorization_code")
            return oauthError(res, 400, "unsupported_grant_type", "grant_type must be authorization_code");
        const std::string verifier = param(req, "code_verifier");
        // The code goes whatever happens next: a second try with it fails too.
        const auto c = db.takeProviderCode(param(req, "code"));
        if (!c || c->identity.provider != provider)
            return oauthError(res, 400, "invalid_grant", "the code is unknown, used or expired");
        if (c->clientId != param(req, "client_id") || c->redirectUri != param(req, "redirect_uri"))
            return oauthError(res, 400, "invalid_grant", "client_id or redirect_uri differ from the request");
        // The client sent just the hash to authorize and reveals the verifier now. A matching hash
        // shows that whoever redeems the code also began the sign-in. A missing verifier reads as
        // empty and fails the length check.
        if (!validVerifier(verifier) || !RequestHash::same(challengeOf(verifier), c->codeChallenge))
            return oauthError(res, 400, "invalid_grant", "code_verifier does not match the code_challenge");
        const std::string token = PasswordHasher::randomHex(32);
        // The identity comes from the stored code, not from this request, so the caller cannot
        // choose whom the token stands for.
        db.storeProviderToken(token, c->identity, now() + kTokenSeconds);
        json::object o;
        o["access_token"] = token;
        o["token_type"] = "Bearer";
        // This is a duration, while "exp" in the claims is a point in time: a token issued at 1000
        // has 3600 here and 4600 there.
        o["expires_in"] = kTokenSeconds;
        if (provider == "google") {
            // Received straight from the token endpoint over TLS, so it is not signed (alg "none").
            json::object header{{"alg", "none"}, {"typ", "JWT"}};
            json::object claims{{"iss", "dev-idp"},
                                {"aud", c->clientId},
                                {"sub", c->identity.subject},
                                {"name", c->identity.name},
                                {"email", c->identity.email},
                                {"email_verified", true},
                                {"picture", c->identity.picture},
                                {"iat", now()},
                                {"exp", now() + kTokenSeconds}};
            // A JWT has three parts divided by dots. The last dot stays although the signature
            // after it is empty, since clients split the text on the dots.
            o["id_token"] =
                base64url(json::serialize(header)) + "." + base64url(json::serialize(claims)) + ".";
        }
        res.set_header("Cache-Control", "no-store");
        res.set_content(json::serialize(o), "application/json");
    });

    s.Get(R"(/dev-idp/google/userinfo)", [&db = db_](const Request& req, Response& res) {
        const auto token = bearer(req);
        // Without a token the lookup is skipped, and the answer is the same 401 as for an unknown
        // token or one from the other provider.
        const auto who = token ? db.providerToken(*token) : std::nullopt;
        if (!who || who->provider != "google") return oauthError(res, 401, "invalid_token", "no live token");
        json::object o{
            {"sub", who->subject}, {"name", who->name}, {"email", who->email}, {"picture", who->picture}};
        res.set_content(json::serialize(o), "application/json");
    });

    s.Get(R"(/dev-idp/graph/me)", [&db = db_](const Request& req, Response& res) {
        const auto token = bearer(req);
        const auto who = token ? db.providerToken(*token) : std::nullopt;
        if (!who || who->provider != "facebook") {
            // Failures here use status 400 and a nested "error" object, the form of Facebook's
            // Graph API, instead of the flat oauthError answer.
            json::object e{
                {"message", "Invalid OAuth access token"}, {"type", "OAuthException"}, {"code", 190}};
            res.status = 400;
            return res.set_content(json::serialize(json::object{{"error", e}}), "application/json");
        }
        std::string fields = req.has_param("fields") ? req.get_param_value("fields") : "id,name";
        // The name is cut at its first space: "Ana Maria Lopez" gives "Ana" and "Maria Lopez".
        // With no space this is npos, so first_name is the whole name and last_name is empty.
        const auto space = who->name.find(' ');
        json::object o;
        std::size_t from = 0;
        while (from <= fields.size()) {
            // After the last field find gives npos, which min turns into the size, so from ends up
            // past the end and the loop stops. For "id,email" from goes 0, 3, 9 with a size of 8.
            // Unknown names are ignored.
            const auto comma = std::min(fields.find(',', from), fields.size());
            const std::string f = trim(fields.substr(from, comma - from));
            from = comma + 1;
            if (f == "id")
                o["id"] = who->subject;
            else if (f == "name")
                o["name"] = who->name;
            else if (f == "first_name")
                o["first_name"] = who->name.substr(0, space);
            else if (f == "last_name")
                o["last_name"] = space == std::string::npos ? std::string() : who->name.substr(space + 1);
            else if (f == "email")
                o["email"] = who->email;
            else if (f == "picture")
                o["picture"] = json::object{{"data", json::object{{"url", who->picture}}}};
        }
        // The id belongs to every successful answer, so "fields=email" returns both id and email.
        o["id"] = who->subject;
        res.set_content(json::serialize(o), "application/json");
    });
}

} // namespace ludo::server
