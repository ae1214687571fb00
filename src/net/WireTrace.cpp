/*
 * Keeps a record of sent and received commands, with credentials masked before anything is stored.
 * Recording copies the parameter, masks the copy recursively, serializes it and pushes the text
 * with a wall-clock time into a shared entry store. Draining takes the entries out, either as
 * structs or as one JSON array. Nothing is recorded until the trace is enabled.
 */
#include "net/WireTrace.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace json = boost::json;

namespace ludo::net {
namespace {

bool containsNoCase(std::string_view hay, std::string_view needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
               // The cast matters because std::tolower is undefined for negative char values,
               // which bytes of non-ASCII keys can be.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != hay.end();
}

// Keys whose values are credentials wherever they appear: PASSWORD, old_password, new_password,
// the social placeholder password, token, accessToken, ACCESS_TOKEN, SESSION_ID.
bool secretKey(std::string_view key) {
    return containsNoCase(key, "password") || containsNoCase(key, "token") || containsNoCase(key, "session");
}

constexpr int kMaxMaskDepth = 64;

void maskInPlace(json::value& v, int depth) {
    // The root is depth 0, so a value at depth 65 is replaced whole: recursion stays bounded and
    // nothing unexamined is kept.
    if (depth > kMaxMaskDepth) {
        v = WireTrace::kMask;
        return;
    }
    if (v.is_object()) {
        for (auto& kv : v.get_object()) {
            if (secretKey(kv.key())) {
                // Replaces the whole value, even an object or array, so nothing beneath a secret
                // key survives.
                kv.value() = WireTrace::kMask;
            } else {
                maskInPlace(kv.value(), depth + 1);
            }
        }
    } else if (v.is_array()) {
        for (auto& e : v.get_array())
            maskInPlace(e, depth + 1);
    } else if (v.is_double() && !std::isfinite(v.get_double())) {
        v = nullptr; // JSON has no form for it; the record must stay JSON
    }
}

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

WireTrace& WireTrace::process() {
    static WireTrace trace;
    return trace;
}

void WireTrace::setEnabled(bool on) {
    enabled_ = on;
    // Switching off also discards entries not yet drained.
    if (!on) entries_.clear();
}

bool WireTrace::enabled() const {
    return enabled_;
}

json::value WireTrace::masked(std::string_view command, const json::value& param) {
    json::value copy = param;
    maskInPlace(copy, 0);
    // A login by token carries the access token as the user name and an empty password.
    if (command == "_login" && copy.is_object()) {
        auto& obj = copy.get_object();
        // Read from the original param, because the copy's PASSWORD has already been overwritten
        // by the mask.
        const auto* pw = param.is_object() ? param.get_object().if_contains("PASSWORD") : nullptr;
        // A missing or "" password masks USERNAME; with "abc", or a non-string such as null, the
        // name stays readable.
        const bool tokenLogin = !pw || (pw->is_string() && pw->get_string().empty());
        if (tokenLogin && obj.contains("USERNAME")) obj["USERNAME"] = kMask;
    }
    return copy;
}

void WireTrace::record(Direction direction, std::string_view command, const json::value& param) {
    if (!enabled_) return;
    entries_.push({direction, std::string(command), json::serialize(masked(command, param)), nowMs()});
}

std::vector<WireTrace::Entry> WireTrace::drain() {
    return entries_.drain();
}

std::string WireTrace::drainJson() {
    json::array arr;
    for (auto& e : drain()) {
        json::object o;
        o["dir"] = e.direction == Direction::Sent ? "sent" : "received";
        o["cmd"] = e.command;
        json::error_code ec;
        json::value p = json::parse(e.param, ec);
        // Parsing back nests the parameter as JSON rather than as quoted text; if parsing fails,
        // the text itself is kept as a string.
        o["param"] = ec ? json::value(e.param) : std::move(p);
        o["time"] = e.timeMs;
        arr.push_back(std::move(o));
    }
    return json::serialize(arr);
}

std::size_t WireTrace::dropped() const {
    return entries_.dropped();
}

} // namespace ludo::net
