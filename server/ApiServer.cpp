/*
 * Serves the client's HTTP API over TLS: settings, push tokens, the leaderboard, pictures,
 * one-time codes, identity and bank records, withdrawals and a development payment page. The
 * constructor sets the limits and registers the handlers; start() binds, deepens the accept queue
 * and runs the accept loop on its own thread, and stop() ends that loop and joins it. A typical
 * handler checks the request's hash or fixed token, finds the account behind the access token,
 * checks the fields, calls the database and answers in JSON. A check that fails has already
 * written its answer, so the handler just returns. Handlers run on pool workers and share the
 * database, the configuration and two callbacks; a changed picture, contact or balance is stored
 * before profileChanged_ is told.
 */
#include "server/ApiServer.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <fstream>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <httplib.h>
#include <spdlog/spdlog.h>

#include "server/DevIdentityProvider.hpp"
#include "server/PasswordHasher.hpp"
#include "server/PasswordReset.hpp"
#include "server/Replies.hpp"
#include "server/RequestHash.hpp"
#include "server/StrictNumber.hpp"
#include "server/WorkerPool.hpp"

namespace ludo::server {

namespace json = boost::json;
using httplib::Request;
using httplib::Response;

// The library's server with a deeper queue of connections not yet accepted: its own is five deep, so
// a burst of connections makes the next ones wait for the peer's SYN to be sent again (a second).
class HttpsServer final : public httplib::SSLServer {
public:
    using httplib::SSLServer::SSLServer;
    // Needs the socket that the bind calls create, so start() calls it after binding and before
    // the accept loop. A failure is only logged: the server then runs on with the shorter queue.
    void widenBacklog(int depth) {
        // listen() again on a listening socket only changes the queue's depth.
        if (::listen(svr_sock_, depth) != 0) spdlog::warn("HTTPS server: cannot deepen the accept queue");
    }
};

namespace {

// The same floor the client checks before it sends a request.
constexpr double kMinimumWithdrawal = 200;

// 4,194,304 bytes, the "4 MB" named in the picture refusals. Change the number and those texts
// together.
constexpr std::size_t kMaxUploadBytes = 4u << 20;
constexpr std::size_t kMaxPushTokenBytes = 4096;
constexpr int kAcceptBacklog = 1024;

// The HTTP status stays 200 unless the caller gives another, so refusals such as a wrong code or a
// low balance travel as 200 with a false status in the body.
void reply(Response& res, const json::object& body, int status = 200) {
    res.status = status;
    res.set_content(json::serialize(body), "application/json");
}

// The "code" in the body follows the boolean alone, 200 or 400, and says nothing about the HTTP
// status, which reply() sets. Without data the key is still there, holding null.
json::object apiBase(bool status, std::string_view message, json::value data = nullptr) {
    json::object o = Replies::result(status, message);
    o["code"] = status ? 200 : 400;
    o["data"] = std::move(data);
    return o;
}

// Writes the HTTP status over apiBase's 400, so that the body and the response line agree: a 401
// says 401 in both.
void refuse(Response& res, int status, std::string_view message) {
    json::object o = apiBase(false, message);
    o["code"] = status;
    reply(res, o, status);
}

// Looks among the query and form parameters first, then among the multipart parts, so a handler
// need not know how the client encoded its form. A missing field comes back as an empty string,
// which callers cannot tell from one sent empty.
std::string field(const Request& req, const std::string& name) {
    if (req.has_param(name)) return req.get_param_value(name);
    if (req.has_file(name)) return req.get_file_value(name).content;
    return {};
}

// For " 12 " the first kept character is at 1 and the last at 2, so two characters are taken from
// 1. Text of nothing but blanks has no first character and returns early, before the arithmetic on
// positions.
std::string trim(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Judges by the leading bytes, not by the file name or content type the client claims. The
// extension is written only when the answer is true, and it becomes part of the stored file's
// name, which the download routes match as jpg or png.
bool looksLikePicture(const std::string& bytes, std::string& extension) {
    if (bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xff &&
        static_cast<unsigned char>(bytes[1]) == 0xd8 && static_cast<unsigned char>(bytes[2]) == 0xff) {
        extension = "jpg";
        return true;
    }
    // The eight signature bytes hold no zero byte, so comparing against the literal as a C string
    // covers them all.
    if (bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        extension = "png";
        return true;
    }
    return false;
}

// Uses the parser's error code rather than its exception, so a damaged stored text gives the
// fallback instead of a failed request. Valid JSON of another kind, such as a bare number, is
// returned as it is; callers still have to test for an object.
json::value parseOr(const std::string& text, json::value fallback) {
    boost::system::error_code ec;
    json::value v = json::parse(text, ec);
    return ec ? fallback : v;
}

} // namespace

// Both callbacks may be empty: each use tests them first. An unusable certificate or key throws
// here, before anything is bound.
ApiServer::ApiServer(const ServerConfig& config, Database& db, const TlsIdentity& tls,
                     std::function<void(std::int64_t)> profileChanged,
                     std::function<std::uint16_t()> gamePort)
    : config_(config), db_(db), profileChanged_(std::move(profileChanged)), gamePort_(std::move(gamePort)),
      server_(std::make_unique<HttpsServer>(tls.certFile().c_str(), tls.keyFile().c_str())) {
    if (!server_->is_valid()) throw std::runtime_error("HTTPS server: certificate or key not usable");
    // The limit is on the whole body, so 64 KiB are added for the multipart boundaries and the
    // other fields: 4,259,840 bytes in all. A picture slightly over 4 MB therefore still reaches
    // its handler and gets the worded refusal, while a larger body is turned away by the library.
    server_->set_payload_max_length(kMaxUploadBytes + 64 * 1024);
    // The read timeout also bounds the TLS handshake, so a peer that connects and stays silent holds
    // its worker that long and no longer.
    server_->set_read_timeout(std::max(1, config_.apiReadTimeoutSeconds), 0);
    // As with the other timeouts and the worker count, max() raises a setting of zero or less to
    // one.
    server_->set_write_timeout(std::max(1, config_.apiWriteTimeoutSeconds), 0);
    server_->set_keep_alive_timeout(std::max(1, config_.apiKeepAliveSeconds));
    server_->set_keep_alive_max_count(100);
    const auto workers = static_cast<std::size_t>(std::max(1, config_.apiMaxWorkers));
    // The library calls this when it begins to listen and owns the pool it is given, hence the
    // bare new. The count is captured by value because the constructor's local is gone by then.
    server_->new_task_queue = [workers] { return new WorkerPool(workers); };
    // Uploaded pictures are served back to clients; this header tells a browser to keep to the
    // declared content type instead of guessing one from the bytes.
    server_->set_default_headers({{"X-Content-Type-Options", "nosniff"}});
    // Catches whatever a handler throws, so a handler can let database errors pass through. The
    // exception is thrown again here because an exception_ptr gives its text in no other way; one
    // not derived from std::exception is logged as "unknown error".
    server_->set_exception_handler([](const Request& req, Response& res, std::exception_ptr failure) {
        std::string what = "unknown error";
        try {
            if (failure) std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        // The cause (often a database error) stays in the log; the client learns only that it failed.
        spdlog::error("api {} {} failed: {}", req.method, req.path, what);
        refuse(res, 500, "Something went wrong. Please try again later");
    });
    server_->set_logger([](const Request& req, const Response& res) {
        // The path only: queries can carry the API key.
        spdlog::info("api {} {} -> {}", req.method, req.path, res.status);
    });
    // The handlers are registered before start() creates the accept thread, so the workers only
    // read the route table.
    routes(*server_);
}

// The accept thread and the handlers use this object through a captured pointer, so the thread
// must be joined before the members are destroyed.
ApiServer::~ApiServer() {
    stop();
}

// Binding happens on the caller's thread, so a port already in use is thrown to the caller, and
// port_ is known when start() returns. With apiPort 0 the system picks a free port and port_ holds
// the one it chose; the picture addresses are built from port_, not from the setting.
void ApiServer::start() {
    if (config_.apiPort == 0) {
        const int p = server_->bind_to_any_port(config_.bindAddress);
        if (p <= 0) throw std::runtime_error("HTTPS server: cannot bind");
        port_ = static_cast<std::uint16_t>(p);
    } else {
        if (!server_->bind_to_port(config_.bindAddress, config_.apiPort))
            throw std::runtime_error("HTTPS server: cannot bind port " + std::to_string(config_.apiPort));
        port_ = config_.apiPort;
    }
    server_->widenBacklog(kAcceptBacklog);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    spdlog::info("HTTP API listening on https://{}:{}/", config_.bindAddress, port_);
}

// stop() on the server makes listen_after_bind() return, which lets the join finish; the other
// order would wait for a loop nobody ended. joinable() skips the join if start() made no thread or
// an earlier stop() has joined it, so the destructor may follow an explicit stop().
void ApiServer::stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

// Recomputes the hash over the request's fields with the shared key: from the raw target for a
// GET, from the parsed parameters otherwise. When it returns false the 401 is already written and
// the caller must only return.
bool ApiServer::hashed(const Request& req, Response& res) const {
    std::optional<RequestHash::Fields> fields;
    if (req.method == "GET") {
        fields = RequestHash::queryFields(req.target);
    } else {
        fields.emplace();
        for (const auto& [k, v] : req.params)
            if (!fields->emplace(k, v).second) {
                // A name sent twice has no single value to hash, so the whole request is refused:
                // "id=1&id=2" stops at the second id. Handlers behind this check can therefore
                // count on one value for each parameter name.
                fields.reset();
                break;
            }
    }
    if (fields) {
        const std::string expected = RequestHash::of(config_.requestHashKey, *fields);
        // The same hash must arrive in both headers; one that matches without the other is
        // refused.
        if (RequestHash::same(req.get_header_value("Token-Hash"), expected) &&
            RequestHash::same(req.get_header_value("Authorization"), expected))
            return true;
    }
    spdlog::warn("api {} {}: request hash missing or wrong; refused", req.method, req.path);
    refuse(res, 401, "Unauthorized");
    return false;
}

// The check for requests that carry a fixed token instead of a hash, the picture uploads among
// them. The "key" parameter is looked at only if the route asks for it and the token matched. As
// with hashed(), false means that the 401 is already written.
bool ApiServer::plain(const Request& req, Response& res, bool withApiKey) const {
    bool ok = RequestHash::same(req.get_header_value("Authorization"), config_.authorizationToken);
    if (ok && withApiKey) ok = RequestHash::same(req.get_param_value("key"), config_.apiKey);
    if (!ok) {
        spdlog::warn("api {} {}: authorisation missing or wrong; refused", req.method, req.path);
        refuse(res, 401, "Unauthorized");
    }
    return ok;
}

// Returns the account, or writes the "session has expired" answer and returns nothing, so callers
// test the result and return. The field's name can be given because one route uses "token" for
// something else.
std::optional<Account> ApiServer::tokenAccount(const Request& req, Response& res,
                                               const std::string& name) const {
    auto a = db_.accountByToken(field(req, name));
    if (!a) reply(res, apiBase(false, "Your session has expired. Please login again"));
    return a;
}

// Each pattern here begins with ".*", so the API answers under any path prefix, and handlers that
// hand out addresses reuse the prefix they were called with. The library takes the first
// registered pattern that matches, so the identity provider's routes, when enabled, come before
// the ones below.
void ApiServer::routes(httplib::Server& s) {
    if (config_.devIdentityProvider) DevIdentityProvider(db_).routes(s);
    s.Get(R"(.*/api/v1/appsetting)", [this](const Request& req, Response& res) {
        if (!hashed(req, res)) return;
        json::object server;
        server["id"] = 1;
        server["name"] = "Ludo";
        server["code"] = "ludo";
        server["host"] = config_.advertisedHost;
        // Asked for at each request, so the answer follows the callback's current port; the
        // configured port is used only when no callback was given.
        server["tcp"] = gamePort_ ? gamePort_() : config_.gamePort;
        server["udp"] = 0;
        server["ws"] = 0;
        server["wss"] = 0;
        server["maintenance"] = false;
        server["status"] = true;
        json::object data;
        data["id"] = 1;
        data["bot"] = config_.bots;
        data["minVersion"] = config_.minVersion;
        data["maxVersion"] = config_.maxVersion;
        data["message"] = config_.maintenanceMessage;
        data["apkUrl"] = config_.apkUrl;
        data["maintenance"] = config_.maintenance;
        data["servers"] = json::array{server};
        json::object o = Replies::result(true, "");
        o["data"] = std::move(data);
        reply(res, o);
    });

    s.Get(R"(.*/api/v1/ludoquillappsetting)", [this](const Request& req, Response& res) {
        if (!plain(req, res, true)) return;
        json::object data;
        data["id"] = 1;
        data["bot"] = config_.bots;
        data["minVersion"] = config_.minVersion;
        data["maxVersion"] = config_.maxVersion;
        data["message"] = config_.maintenanceMessage;
        data["apkUrl"] = config_.apkUrl;
        data["maintenance"] = config_.maintenance;
        // The key stays, with an empty array, so this answer has the same shape as that of
        // appsetting but names no server.
        data["servers"] = json::array{};
        json::object o = Replies::result(true, "");
        o["data"] = std::move(data);
        reply(res, o);
    });

    s.Get(R"(.*/api/v1/ludoquilladmanage)", [this](const Request& req, Response& res) {
        if (!plain(req, res, true)) return;
        json::object data;
        data["id"] = 1;
        data["bannerAd"] = "dev-banner";
        data["interstitialAd"] = "dev-interstitial";
        data["rewardedAd"] = "dev-rewarded";
        // Kind 1 is the platform's advert network: only then do clients show (and earn from) adverts.
        data["adtype"] = config_.rewardedVideos ? 1 : 0;
        json::object o = Replies::result(true, "");
        o["data"] = std::move(data);
        reply(res, o);
    });

    s.Get(R"(.*/privacy-policy\.php)", [](const Request&, Response& res) {
        res.set_content("<html><body><h1>Privacy policy</h1><p>A development server keeps only what the "
                        "game needs.</p></body></html>",
                        "text/html");
    });

    s.Post(R"(.*/api/v1/installreferrer)", [this](const Request& req, Response& res) {
        if (!hashed(req, res)) return;
        json::object fields;
        // Keeps every parameter the client sent as one JSON text, whatever its name. No value
        // overwrites another, since hashed() has refused repeated names.
        for (const auto& [k, v] : req.params)
            fields[k] = v;
        db_.recordInstall(field(req, "deviceId"), json::serialize(fields));
        reply(res, apiBase(true, "Install recorded"));
    });

    // "token" here is the push token itself, so the access token comes in "user.token"; the push token
    // is stored for the account that token belongs to, never for a name taken on trust.
    s.Post(R"(.*/api/v1/fcm)", [this](const Request& req, Response& res) {
        if (!hashed(req, res)) return;
        auto a = tokenAccount(req, res, "user.token");
        if (!a) return;
        const std::string userName = field(req, "user.userName");
        // The name is optional: an absent one passes, and one that differs from the token's
        // account is refused.
        if (!userName.empty() && userName != a->userName) {
            spdlog::warn("api push token: the user name is not that of account {}; refused", a->id);
            return reply(res, apiBase(false, "This push token is for another player"));
        }
        const std::string pushToken = field(req, "token");
        if (pushToken.empty() || pushToken.size() > kMaxPushTokenBytes)
            return reply(res, apiBase(false, "No push token received"));
        db_.setPushToken(a->userName, pushToken);
        reply(res, apiBase(true, "Push token stored"));
    });

    s.Post(R"(.*/api/v1/forgotpassword)", [this](const Request& req, Response& res) {
        if (!hashed(req, res)) return;
        // The reply is the same whatever the request does with the address, so it does not tell
        // the caller whether an account uses it.
        PasswordReset::request(db_, trim(field(req, "email")));
        reply(res, apiBase(true, PasswordReset::kAnswer));
    });

    // The running board is this UTC week's standings, the last board those at the end of the week
    // before (Database::rollLeaderboard); "cPeriod" and "lPeriod" name the two weeks.
    s.Post(R"(.*/api/v1/leaderboard)", [this](const Request& req, Response& res) {
        if (!hashed(req, res)) return;
        // Comes before the reads below, so that the period's name and both boards are taken after
        // a change of week has been dealt with, not some before and some after.
        db_.rollLeaderboard();
        const std::string period = db_.currentPeriod();
        auto rows = [](const std::vector<Account>& accounts) {
            json::array out;
            for (const Account& a : accounts) {
                json::object item;
                item["id"] = a.id;
                item["full_name"] = a.fullName;
                item["amount"] = a.totalAmount;
                item["image"] = a.image;
                out.push_back(std::move(item));
            }
            return out;
        };
        const Database::LastBoard last = db_.lastLeaders();
        json::object data;
        data["cLdr"] = rows(db_.leaders(Database::kLeaderboardRows));
        data["lLdr"] = rows(last.rows);
        data["cPeriod"] = period;
        data["lPeriod"] = last.period;
        json::object o = Replies::result(true, "");
        o["data"] = std::move(data);
        reply(res, o);
    });

    s.Post(R"(.*/api/v1/profileimageupdate)", [this](const Request& req, Response& res) {
        if (!plain(req, res, false)) return;
        auto a = tokenAccount(req, res);
        if (!a) return;
        if (!req.has_file("file")) return reply(res, apiBase(false, "No picture received"));
        const std::string& bytes = req.get_file_value("file").content;
        std::string extension;
        if (bytes.size() > kMaxUploadBytes || !looksLikePicture(bytes, extension))
            return reply(res, apiBase(false, "Please choose a JPEG or PNG picture of at most 4 MB"));
        // The error is not tested here: if the folder cannot be made, the stream below does not
        // open, its write does nothing, and the test of the stream gives the refusal.
        std::error_code ec;
        std::filesystem::create_directories(config_.uploadDir, ec);
        // Account 42 gets "42-", random hex digits and the extension. A new name for each upload
        // means a new address, so a cached copy of the old picture cannot stand in for the new
        // one. The name must keep to the characters that the download route's pattern allows.
        const std::string name = std::to_string(a->id) + "-" + PasswordHasher::randomHex(8) + "." + extension;
        std::ofstream out(std::filesystem::path(config_.uploadDir) / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return reply(res, apiBase(false, "The picture could not be stored"));
        // Keeps what stands before "api/v1/": a call to "/game/api/v1/profileimageupdate" gives
        // the base "/game/", and the picture's address then ends in "/game/upload/image/" and its
        // name, which the route below answers.
        const std::string base = req.path.substr(0, req.path.find("api/v1/profileimageupdate"));
        const std::string url =
            "https://" + config_.advertisedHost + ":" + std::to_string(port_) + base + "upload/image/" + name;
        // Stored before the callback runs, so whoever it tells can read the new address. The other
        // handlers that call profileChanged_ keep the same order.
        db_.setImage(a->id, url);
        if (profileChanged_) profileChanged_(a->id);
        json::object o = Replies::result(true, "Picture updated");
        o["data"] = url;
        reply(res, o);
    });

    // The name may hold no slash and only the one dot before the extension, so it stays a single
    // entry of the upload folder. Group 1 is the whole name and group 2 the extension, which picks
    // the content type.
    s.Get(R"(.*/upload/image/([A-Za-z0-9_-]+\.(jpg|png)))", [this](const Request& req, Response& res) {
        const std::string name = req.matches[1];
        // Identity photos are their owner's alone (older ones were stored here too).
        if (name.rfind("kyc-", 0) == 0) return refuse(res, 404, "Not found");
        std::ifstream in(std::filesystem::path(config_.uploadDir) / name, std::ios::binary);
        if (!in) return refuse(res, 404, "Not found");
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        res.set_content(std::move(bytes), req.matches[2] == "png" ? "image/png" : "image/jpeg");
    });

    // Builds the sending handler for one kind of contact and the form field that carries it. The
    // pointers are captured as they are and used long after routes() has returned, so pass string
    // literals, not the text of a temporary string.
    auto otpSend = [this](const char* kind, const char* targetField) {
        return [this, kind, targetField](const Request& req, Response& res) {
            if (!hashed(req, res)) return;
            auto a = tokenAccount(req, res);
            if (!a) return;
            const std::string target = trim(field(req, targetField));
            const bool email = std::string_view(kind) == "email";
            // An e-mail address needs an "@"; a mobile number must be exactly ten characters after
            // trimming, so a country prefix such as "+91" makes it too long.
            if (email ? target.find('@') == std::string::npos : target.size() != 10)
                return reply(res, apiBase(false, email ? "Please enter valid email id!"
                                                       : "Please enter valid mobile no.!"));
            // Two values are made: the code goes back in this reply and names the attempt, while
            // the one-time code is left out of it. Verification needs both. The target is stored
            // with them, so that the contact marked later is the one this code was made for.
            const std::string code = PasswordHasher::randomHex(8);
            const std::string otp = PasswordHasher::randomDigits(6);
            db_.storeOtp(a->id, kind, code, otp, target);
            // Development stand-in for the e-mail or text message.
            spdlog::info("one-time code for user {} ({} {}): {}", a->id, kind, target, otp);
            reply(res, apiBase(true, "A code has been sent", json::string(code)));
        };
    };
    // Counterpart of otpSend; the kinds must be the same strings in both, as the database finds
    // the stored code by them.
    auto otpVerify = [this](const char* kind) {
        return [this, kind](const Request& req, Response& res) {
            if (!hashed(req, res)) return;
            auto a = tokenAccount(req, res);
            if (!a) return;
            const auto checked = db_.checkOtp(a->id, kind, field(req, "code"), trim(field(req, "otp")));
            if (checked.check == Database::OtpCheck::Locked) {
                spdlog::info("one-time code refused for user {}: too many wrong codes", a->id);
                return reply(res, apiBase(false, "Too many wrong codes. Please try again in an hour"));
            }
            if (checked.check == Database::OtpCheck::Wrong)
                return reply(res, apiBase(false, "The code is wrong or has expired"));
            // The target comes from the stored record, not from this request, so a client cannot
            // have a code sent to one address and get another marked as verified.
            if (std::string_view(kind) == "email")
                db_.setEmailVerified(a->id, checked.target);
            else
                db_.setMobileVerified(a->id, checked.target);
            if (profileChanged_) profileChanged_(a->id);
            reply(res, apiBase(true, "Verified"));
        };
    };
    s.Post(R"(.*/api/v1/verification-email-otp-send)", otpSend("email", "emailid"));
    s.Post(R"(.*/api/v1/verification-mobile-otp-send)", otpSend("mobile", "mobileNo"));
    s.Post(R"(.*/api/v1/verification-email-otp/handler)", otpVerify("email"));
    s.Post(R"(.*/api/v1/verification-mobile-otp/handler)", otpVerify("mobile"));

    // Builds the listing handler for one kind of record. The stored JSON is the base of each item;
    // id, status and remark are then written over it from the record's own columns, which win over
    // stored keys of the same name.
    auto kycList = [this](const char* kind) {
        return [this, kind](const Request& req, Response& res) {
            if (!hashed(req, res)) return;
            auto a = tokenAccount(req, res);
            if (!a) return;
            json::array data;
            const std::string base = req.path.substr(
                0, req.path.find(kind == std::string_view("id") ? "api/v1/getkycid" : "api/v1/getkycbank"));
            for (const KycRecord& k : db_.kyc(a->id, kind)) {
                json::value fields = parseOr(k.fields, json::object{});
                json::object o = fields.is_object() ? fields.as_object() : json::object{};
                o["id"] = k.id;
                // The status is kept as text and sent as a number: "2" gives 2, and a text that is
                // not a whole number from 0 to 9 gives 0.
                o["status"] = StrictNumber::integer(k.status, 0, 9).value_or(0);
                o["remark"] = k.remark;
                // The photo's address; it answers only its owner's access token.
                const json::value* image = o.if_contains("image");
                // Copied into its own string first, because the pointer refers to the very value
                // that the next assignment replaces. A missing image, or one that is not a string,
                // becomes an empty address.
                const std::string name = image && image->is_string() ? std::string(image->get_string()) : "";
                o["image"] = name.empty() ? std::string()
                                          : "https://" + config_.advertisedHost + ":" +
                                                std::to_string(port_) + base + "api/v1/kyc-photo/" + name;
                data.push_back(std::move(o));
            }
            reply(res, apiBase(true, "", std::move(data)));
        };
    };
    s.Post(R"(.*/api/v1/getkycid)", kycList("id"));
    s.Post(R"(.*/api/v1/getkycbank)", kycList("bank"));

    // Builds the submitting handler for one kind of record: collects the fields into one JSON
    // object, adds the name of a new or kept photo, and lets saveKyc decide whether the record may
    // be written.
    auto kycSubmit = [this](const char* kind) {
        return [this, kind](const Request& req, Response& res) {
            if (!plain(req, res, false)) return;
            auto a = tokenAccount(req, res);
            if (!a) return;
            std::optional<std::int64_t> id;
            // No id means a submission that names no record; an id that is not a whole number from
            // 1 up gets the same answer as one that saveKyc does not find.
            if (const std::string given = trim(field(req, "id")); !given.empty()) {
                id = StrictNumber::integer(given, 1, INT64_MAX);
                if (!id) return reply(res, apiBase(false, "This record is not yours"));
            }
            json::object fields;
            if (std::string_view(kind) == "bank") {
                const std::string acHolderName = trim(field(req, "acHolderName"));
                const std::string accountNumber = trim(field(req, "accountNumber"));
                const std::string ifsc = trim(field(req, "ifsc"));
                if (acHolderName.empty() || accountNumber.empty() || ifsc.empty())
                    return reply(res, apiBase(false, "Please fill in every field"));
                json::object bank;
                const auto bankId = StrictNumber::integer(field(req, "bank.id"), 0, 10000);
                if (!bankId) return reply(res, apiBase(false, "Please choose your bank"));
                bank["id"] = *bankId;
                bank["bankName"] = "";
                fields["bank"] = std::move(bank);
                fields["acHolderName"] = acHolderName;
                fields["accountNumber"] = accountNumber;
                fields["ifsc"] = ifsc;
                fields["branchName"] = "";
            } else {
                const std::string nameOnId = trim(field(req, "nameOnId"));
                const std::string number = trim(field(req, "number"));
                if (nameOnId.empty() || number.empty())
                    return reply(res, apiBase(false, "Please fill in every field"));
                json::object card;
                card["id"] = 1;
                card["cardName"] = "PAN";
                fields["idCard"] = std::move(card);
                fields["nameOnId"] = nameOnId;
                fields["number"] = number;
                fields["dobOnId"] = trim(field(req, "dobOnId"));
            }
            // Set first, so the key is there even if neither branch below finds a photo.
            fields["image"] = "";
            if (req.has_file("file")) {
                const std::string& bytes = req.get_file_value("file").content;
                std::string extension;
                if (bytes.size() > kMaxUploadBytes || !looksLikePicture(bytes, extension))
                    return reply(res, apiBase(false, "Please choose a JPEG or PNG picture of at most 4 MB"));
                // A folder apart from the profile pictures. Only the kyc-photo route reads from
                // it, after checking the owner.
                const auto folder = std::filesystem::path(config_.uploadDir) / "kyc";
                std::error_code ec;
                std::filesystem::create_directories(folder, ec);
                // The account's id in the name is what the kyc-photo route later compares with the
                // caller, so the form of this name and that check belong together.
                const std::string name =
                    "kyc-" + std::to_string(a->id) + "-" + PasswordHasher::randomHex(8) + "." + extension;
                std::ofstream out(folder / name, std::ios::binary);
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                if (!out) return reply(res, apiBase(false, "The picture could not be stored"));
                fields["image"] = name;
            } else {
                // A correction without a new photo keeps the one already held.
                const auto held = db_.kyc(a->id, kind);
                // With an id, only that record's photo is taken over; without one, that of the
                // first record listed. The loop ends at the first candidate even if it holds no
                // photo, and "image" then stays empty.
                for (const KycRecord& k : held) {
                    if (id && k.id != *id) continue;
                    json::value old = parseOr(k.fields, json::object{});
                    if (const json::value* image =
                            old.is_object() ? old.as_object().if_contains("image") : nullptr;
                        image && image->is_string())
                        fields["image"] = *image;
                    break;
                }
            }
            switch (db_.saveKyc(a->id, kind, id, json::serialize(fields))) {
            case Database::KycSave::Saved:
                return reply(res, apiBase(true, "Submitted for review"));
            case Database::KycSave::NotFound:
                return reply(res, apiBase(false, "This record is not yours"));
            case Database::KycSave::Approved:
                return reply(res, apiBase(false, "Your details are approved already"));
            }
        };
    };
    // The pattern follows the names kycSubmit makes: prefix, account id, lower-case hex digits,
    // extension. A change to one needs the same change to the other.
    s.Get(R"(.*/api/v1/kyc-photo/(kyc-[0-9]+-[0-9a-f]+\.(jpg|png)))",
          [this](const Request& req, Response& res) {
              if (!plain(req, res, false)) return;
              const auto a = db_.accountByToken(req.get_header_value("Token"));
              // The dash after the id in the comparison below matters: account 1 looks for
              // "kyc-1-", which "kyc-12-..." does not begin with. An unknown token, another
              // player's photo and a missing file all get the same 404, so the answer does not
              // show which names exist.
              const std::string name = req.matches[1];
              // Only the owner, named in the file's name by the server itself, gets the picture.
              if (!a || name.rfind("kyc-" + std::to_string(a->id) + "-", 0) != 0)
                  return refuse(res, 404, "Not found");
              std::ifstream in(std::filesystem::path(config_.uploadDir) / "kyc" / name, std::ios::binary);
              if (!in) return refuse(res, 404, "Not found");
              std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
              res.set_header("Cache-Control", "private, no-store");
              res.set_content(std::move(bytes), req.matches[2] == "png" ? "image/png" : "image/jpeg");
          });
    s.Post(R"(.*/api/v1/kycid/handler)", kycSubmit("id"));
    s.Post(R"(.*/api/v1/kycbank/handler)", kycSubmit("bank"));

    auto withdrawJson = [](const Withdrawal& w) {
        json::object o;
        o["id"] = w.id;
        o["amount"] = w.amount;
        o["status"] = w.status;
        // Stored in UTC; the "Z" says so to every reader.
        o["createdAt"] = w.createdAt + "Z";
        o["remark"] = w.remark;
        return o;
    };
    s.Post(R"(.*/api/v1/withdraw-req-list)", [this, withdrawJson](const Request& req, Response& res) {
        if (!hashed(req, res)) return;
        auto a = tokenAccount(req, res);
        if (!a) return;
        // Holds at most twenty entries, the first twenty in the order the database returns them.
        json::array data;
        for (const Withdrawal& w : db_.withdrawals(a->id))
            if (data.size() < 20) data.push_back(withdrawJson(w));
        reply(res, apiBase(true, "", std::move(data)));
    });
    s.Post(R"(.*/api/v1/make-withdraw-req)", [this, withdrawJson](const Request& req, Response& res) {
        if (!hashed(req, res)) return;
        auto a = tokenAccount(req, res);
        if (!a) return;
        const std::string typed = field(req, "amount");
        // The count of decimals is taken from the typed text, as the parsed number no longer shows
        // it. In "250.5" the point is at 3, so 5 - 3 - 1 = 1 decimal passes; "250.125" has 7 - 3 -
        // 1 = 3 and is refused.
        const auto point = typed.find('.');
        const auto amount = StrictNumber::decimal(typed, 0.01, 1e7);
        if (!amount || (point != std::string::npos && typed.size() - point - 1 > 2))
            return reply(res, apiBase(false, "Please enter a valid amount"));
        // Kept apart from the check above so that a valid but small amount gets the message about
        // the minimum: 199.99 is refused here, 200 passes.
        if (*amount < kMinimumWithdrawal)
            return reply(res, apiBase(false, "Please enter minimum \u20b9200!"));
        auto w = db_.addWithdrawal(a->id, *amount);
        if (!w) return reply(res, apiBase(false, "Your balance is too low"));
        if (profileChanged_) profileChanged_(a->id);
        reply(res, apiBase(true, "Withdrawal requested", withdrawJson(*w)));
    });
    s.Post(R"(.*/api/v1/cancel-withdraw-req)", [this](const Request& req, Response& res) {
        if (!hashed(req, res)) return;
        auto a = tokenAccount(req, res);
        if (!a) return;
        const auto id = StrictNumber::integer(field(req, "id"), 1, INT64_MAX);
        // The account's id goes along with the request's id, so the database can tell whose
        // request it is. A malformed id gets the same answer as one that cannot be cancelled.
        if (!id || !db_.cancelWithdrawal(a->id, *id))
            return reply(res, apiBase(false, "This request cannot be cancelled"));
        if (profileChanged_) profileChanged_(a->id);
        reply(res, apiBase(true, "Withdrawal cancelled"));
    });

    // The payment page of the development operator. It knows the player only by the "ua" cookie
    // that the client's web view sets for this host; Pay credits the deposit at once.
    auto paymentAmount = [](const Request& req) {
        return StrictNumber::decimal(req.matches[1].str(), 1, 1e6);
    };
    // Walks the "name=value" pairs between semicolons. In "a=1; ua=T" the first pair is passed
    // over, the second is trimmed to "ua=T" and the token is "T". An empty "ua=" is skipped, and
    // the first one with a value decides, whether or not it belongs to an account.
    auto cookieAccount = [this](const Request& req) -> std::optional<Account> {
        const std::string cookies = req.get_header_value("Cookie");
        std::size_t at = 0;
        while (at < cookies.size()) {
            std::size_t end = cookies.find(';', at);
            if (end == std::string::npos) end = cookies.size();
            const std::string pair = trim(cookies.substr(at, end - at));
            if (pair.rfind("ua=", 0) == 0 && pair.size() > 3) return db_.accountByToken(pair.substr(3));
            at = end + 1;
        }
        return std::nullopt;
    };
    // Title and body go into the markup exactly as given, so callers pass only fixed text and
    // amounts made by amountText. "no-store" keeps a page that depends on the session and the
    // payment out of caches.
    auto page = [](Response& res, int status, const std::string& title, const std::string& body) {
        res.status = status;
        res.set_header("Cache-Control", "no-store");
        res.set_content(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
            "<title>" +
                title +
                "</title><style>"
                "body{font-family:sans-serif;background:#f4f6fb;color:#1b2440;margin:0;padding:32px;"
                "text-align:center}h1{font-size:40px}p{font-size:28px}"
                "button,a.b{font-size:36px;padding:24px 64px;border:0;border-radius:16px;margin:16px;"
                "display:inline-block;text-decoration:none}"
                "#pay{background:#2db04f;color:#fff}a.b{background:#e8413c;color:#fff}"
                "</style></head><body>" +
                body + "</body></html>",
            "text/html; charset=utf-8");
    };
    // to_chars gives the shortest text that reads back as the same number and ignores the locale,
    // so 99.5 is always "99.5" with a point, never a comma.
    auto amountText = [](double amount) {
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, amount);
        return ec == std::errc() ? std::string(buffer, end) : std::string("0");
    };
    // The default copy capture takes the helper lambdas above into the handler, which outlives
    // this function's locals; capturing them by reference would leave them dangling.
    s.Get(R"(.*/payment/cashfree/([^/]+))", [=](const Request& req, Response& res) {
        const auto amount = paymentAmount(req);
        if (!amount) return page(res, 404, "Not found", "<h1>No such amount</h1>");
        const auto a = cookieAccount(req);
        if (!a)
            return page(res, 401, "Sign in",
                        "<h1>Please sign in again</h1><p>Your session has expired.</p>"
                        "<a class=\"b\" href=\"add-cash-failed://signed-out\">Close</a>");
        const std::string text = amountText(*amount);
        // The form's action is relative to the page: from ".../cashfree/250" the action "250/pay"
        // leads to ".../cashfree/250/pay", the route below, whatever prefix stands in front.
        page(res, 200, "Add cash",
             "<h1>Add cash (development)</h1><p>Amount: <b id=\"amount\">&#8377;" + text +
                 "</b></p><form method=\"post\" action=\"" + text +
                 "/pay\"><button id=\"pay\" type=\"submit\" autofocus>Pay</button></form>"
                 "<a class=\"b\" id=\"cancel\" href=\"add-cash-failed://cancelled\">Cancel</a>");
    });
    s.Post(R"(.*/payment/cashfree/([^/]+)/pay)", [=, this](const Request& req, Response& res) {
        const auto amount = paymentAmount(req);
        if (!amount) return page(res, 404, "Not found", "<h1>No such amount</h1>");
        const auto a = cookieAccount(req);
        if (!a) return page(res, 401, "Sign in", "<h1>Please sign in again</h1>");
        // The deposit is made only on this POST, so opening or reloading the payment page above
        // credits nothing. The success page is sent only after the database has accepted the
        // deposit.
        if (!db_.addDeposit(a->id, *amount)) return page(res, 500, "Failed", "<h1>The payment failed</h1>");
        if (profileChanged_) profileChanged_(a->id);
        // The same address is used twice below: the script goes there at once, and the link serves
        // where scripts do not run.
        const std::string done = "add-cash-success://paid?amount=" + amountText(*amount);
        page(res, 200, "Paid",
             "<h1>Paid &#8377;" + amountText(*amount) + "</h1><p><a href=\"" + done +
                 "\">Done</a></p><script>location.href=\"" + done + "\";</script>");
    });
}

} // namespace ludo::server
