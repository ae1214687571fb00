/*
 * Does the type-independent half of reading and writing records as JSON: number conversion, log
 * lines for bad members, parsing and serializing. Reading starts at parse(); the header's
 * templates then walk the value with one ReadContext, which carries the nesting depth and log
 * budget, and call the number readers below. Writing ends in serialize(), which looks for
 * non-finite numbers before making text. Log lines leave through a single hook, so it has to be
 * set before decoding for them to be seen.
 */
#include "model/RecordCodec.hpp"

#include <cmath>
#include <utility>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace Ludo::model {
namespace {

// A function-local static is built on first use, so the hook can be set or called from another
// file's static initializers without depending on their order.
RecordCodec::LogHook& hook() {
    static RecordCodec::LogHook h;
    return h;
}

// Enough detail to find a fault in a reply without flooding the log from one bad text.
constexpr int kReportBudget = 5;

const char* kindName(const boost::json::value& v) {
    switch (v.kind()) {
    case boost::json::kind::null:
        return "null";
    case boost::json::kind::bool_:
        return "bool";
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
        return "number";
    case boost::json::kind::double_:
        // Without its own wording, 1e400 in a float member would log "expected number, got
        // number".
        return std::isfinite(v.get_double()) ? "number" : "a number beyond the range of a double";
    case boost::json::kind::string:
        return "text";
    case boost::json::kind::array:
        return "list";
    case boost::json::kind::object:
        return "object";
    }
    return "value";
}

// Nodes link from leaf to root, so the chain is collected and then walked backwards. Names are
// joined by dots and indices attached bare: PLAYER, then 2, then pins gives PLAYER[2].pins.
std::string pathText(const detail::PathNode* at) {
    if (!at) return "(top level)";
    std::vector<const detail::PathNode*> chain;
    for (; at; at = at->parent)
        chain.push_back(at);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->name) {
            if (!out.empty()) out += '.';
            out += (*it)->name;
        } else {
            out += '[' + std::to_string((*it)->index) + ']';
        }
    }
    return out;
}

// Replaces non-finite numbers in `v` with null; `path` is where `v` sits, `first` receives the path of
// the first one replaced.
std::size_t replaceNonFinite(boost::json::value& v, std::string& path, std::string& first, int depth) {
    if (v.is_double()) {
        if (std::isfinite(v.get_double())) return 0;
        if (first.empty()) first = path.empty() ? "(top level)" : path;
        v = nullptr;
        return 1;
    }
    if (depth > RecordCodec::maxDepth) return 0;
    std::size_t n = 0;
    // One buffer serves the whole walk: each child appends its own step and the resize to this
    // mark removes it, so siblings start from the same prefix.
    const std::size_t mark = path.size();
    if (v.is_object()) {
        for (auto& kv : v.get_object()) {
            if (!kv.value().is_structured() && !kv.value().is_double()) continue;
            if (!path.empty()) path += '.';
            path.append(kv.key().data(), kv.key().size());
            n += replaceNonFinite(kv.value(), path, first, depth + 1);
            path.resize(mark);
        }
    } else if (v.is_array()) {
        auto& arr = v.get_array();
        for (std::size_t i = 0; i < arr.size(); ++i) {
            if (!arr[i].is_structured() && !arr[i].is_double()) continue;
            path += '[' + std::to_string(i) + ']';
            n += replaceNonFinite(arr[i], path, first, depth + 1);
            path.resize(mark);
        }
    }
    return n;
}

// Uses the same depth cut-off as replaceNonFinite, so when this returns true the replacement finds
// at least one number and `first` is filled.
bool hasNonFinite(const boost::json::value& v, int depth) {
    if (v.is_double()) return !std::isfinite(v.get_double());
    if (depth > RecordCodec::maxDepth) return false;
    if (v.is_object()) {
        for (const auto& kv : v.get_object()) {
            if (hasNonFinite(kv.value(), depth + 1)) return true;
        }
    } else if (v.is_array()) {
        for (const auto& e : v.get_array()) {
            if (hasNonFinite(e, depth + 1)) return true;
        }
    }
    return false;
}

std::string nonFiniteLine(const std::string& first, std::size_t n, const char* outcome) {
    std::string line = "Record member " + first;
    if (n > 1) line += " and " + std::to_string(n - 1) + " more";
    return line + ": number beyond the range of a double; " + outcome;
}

} // namespace

namespace detail {

void ReadContext::report(std::string line) {
    if (reported_ >= kReportBudget) {
        ++suppressed_;
        return;
    }
    ++reported_;
    RecordCodec::log(line);
}

void ReadContext::wrongType(const PathNode* at, const char* expected, const boost::json::value& got) {
    report("Record member " + pathText(at) + ": expected " + expected + ", got " + kindName(got) +
           "; the default is kept");
}

void ReadContext::dropNonFinite(const PathNode* at, boost::json::value& v) {
    // The root starts with an empty path, not pathText's "(top level)", because child steps are
    // appended to it; a member would otherwise be logged as "(top level).x".
    std::string path = at ? pathText(at) : std::string();
    std::string first;
    const std::size_t n = replaceNonFinite(v, path, first, depth);
    if (n > 0) report(nonFiniteLine(first, n, "read as null"));
}

// A true result must be paired with leave(); a false one leaves depth unchanged and must not be.
// With the limit at 64, entry at depth 63 succeeds and entry at 64 is refused.
bool ReadContext::enter(const PathNode* at) {
    if (depth >= RecordCodec::maxDepth) {
        if (!tooDeepReported_) {
            tooDeepReported_ = true;
            report("Record member " + pathText(at) + ": nested deeper than " +
                   std::to_string(RecordCodec::maxDepth) + " levels; not read");
        }
        return false;
    }
    ++depth;
    return true;
}

void ReadContext::finish() {
    if (suppressed_ > 0)
        RecordCodec::log("Record had " + std::to_string(suppressed_) + " further members of the wrong type");
}

// Here and in the other readers, a false result leaves `out` untouched, which is how the field
// keeps its default.
bool readInt(const boost::json::value& v, int& out) {
    if (v.is_int64()) {
        std::int64_t x = v.get_int64();
        if (x < INT_MIN || x > INT_MAX) return false;
        out = static_cast<int>(x);
        return true;
    }
    if (v.is_uint64()) {
        std::uint64_t x = v.get_uint64();
        if (x > static_cast<std::uint64_t>(INT_MAX)) return false;
        out = static_cast<int>(x);
        return true;
    }
    if (v.is_double()) {
        // A whole number written with a fraction or exponent ("3.0", "1e2") is still that number.
        double d = v.get_double();
        // The negated range test also refuses NaN, which fails both comparisons. It has to precede
        // the cast, which is undefined for values outside int. 1e2 gives 100; 2.5 is refused.
        if (!(d >= INT_MIN && d <= INT_MAX) || std::trunc(d) != d) return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

bool readFloat(const boost::json::value& v, float& out) {
    if (v.is_int64()) {
        out = static_cast<float>(v.get_int64());
        return true;
    }
    if (v.is_uint64()) {
        out = static_cast<float>(v.get_uint64());
        return true;
    }
    if (v.is_double()) {
        // Out of float's range the conversion would be undefined.
        double d = v.get_double();
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
        out = static_cast<float>(d);
        return true;
    }
    return false;
}

bool readDouble(const boost::json::value& v, double& out) {
    if (v.is_int64()) {
        out = static_cast<double>(v.get_int64());
        return true;
    }
    if (v.is_uint64()) {
        out = static_cast<double>(v.get_uint64());
        return true;
    }
    if (v.is_double() && std::isfinite(v.get_double())) {
        out = v.get_double();
        return true;
    }
    return false;
}

boost::json::value writeFloat(float f) {
    if (!std::isfinite(f)) return nullptr; // JSON has no form for these
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    // Plain widening is only the fallback: it would print 0.1f as 0.10000000149011612, so the
    // shortest text is parsed back over it.
    double d = f;
    if (ec == std::errc()) std::from_chars(buf, end, d);
    return d;
}

} // namespace detail

void RecordCodec::setLogHook(LogHook h) {
    hook() = std::move(h);
}

void RecordCodec::log(std::string_view line) {
    if (auto& h = hook()) h(line);
}

std::optional<boost::json::value> RecordCodec::parse(std::string_view text) {
    boost::json::parse_options options;
    // The parser's own default depth is lower (32); left alone, it would refuse texts that the
    // reader accepts.
    options.max_depth = maxDepth;
    // With an error code, bad syntax is reported here instead of thrown; running out of memory
    // still throws and is caught in decode().
    boost::system::error_code ec;
    boost::json::value v = boost::json::parse(text, ec, {}, options);
    if (ec) {
        log("Record text is not valid JSON (" + ec.message() + "); " + std::to_string(text.size()) +
            " bytes ignored");
        return std::nullopt;
    }
    return v;
}

std::string RecordCodec::serialize(const boost::json::value& value) {
    // Boost.JSON would write a non-finite number as a bare word no JSON reader accepts.
    if (!hasNonFinite(value, 0)) return boost::json::serialize(value);
    boost::json::value copy = value;
    std::string path;
    std::string first;
    const std::size_t n = replaceNonFinite(copy, path, first, 0);
    log(nonFiniteLine(first, n, "written as null"));
    return boost::json::serialize(copy);
}

} // namespace Ludo::model
