// The one JSON reader and writer of every protocol record.
//
// Records are plain structs described with Boost.Describe; members map to JSON members by exact name.
// Reading is tolerant, because the servers evolve independently of the client:
//   - a missing member, or one that is null, keeps the field's default (`Pin.currentPosition` stays -1);
//   - members the record does not know are ignored;
//   - enumerations are read from numbers (enumerator names are accepted too);
//   - a member of the wrong type keeps its default and costs one log line naming the member (never its
//     value: records carry tokens and passwords); so does a number beyond the range of a double
//     (1e400), which JSON can carry but no field can hold: inside a member that keeps any JSON value
//     it becomes null, and nothing is ever written as a non-finite number;
//   - nesting deeper than `maxDepth` is not followed.
// Nothing throws out of `decode`/`encode`; a text that is not JSON, or of the wrong kind at the top, gives
// std::nullopt and one log line.
#pragma once

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/describe/enum_from_string.hpp>
#include <boost/describe/enumerators.hpp>
#include <boost/describe/members.hpp>
#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>

#include "model/Indirect.hpp"

namespace Ludo::model {

namespace detail {

/// Where in the text a value sits, for log lines: a chain of member names and list indices.
struct PathNode {
    const char* name = nullptr; ///< member name, or nullptr for a list element
    std::size_t index = 0;
    const PathNode* parent = nullptr;
};

class ReadContext {
public:
    int depth = 0;

    /// Logs (within a budget per decode) that the value at `at` is not of the expected kind.
    void wrongType(const PathNode* at, const char* expected, const boost::json::value& got);
    /// Replaces every non-finite number inside `v` (the value at `at`) with null, logging the first.
    void dropNonFinite(const PathNode* at, boost::json::value& v);
    /// Enters one level of nesting; false (and one log line) when that would exceed the limit.
    bool enter(const PathNode* at);
    void leave() { --depth; }
    /// Writes the summary line of problems beyond the budget.
    void finish();

private:
    void report(std::string line);
    int reported_ = 0;
    int suppressed_ = 0;
    bool tooDeepReported_ = false;
};

template <class T> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T> struct IsIndirect : std::false_type {};
template <class T> struct IsIndirect<Indirect<T>> : std::true_type {};
template <class> inline constexpr bool kUnsupported = false;

constexpr unsigned kMemberModifiers = boost::describe::mod_public | boost::describe::mod_inherited;

bool readInt(const boost::json::value& v, int& out);
bool readFloat(const boost::json::value& v, float& out);
bool readDouble(const boost::json::value& v, double& out);
/// The shortest decimal form of `f`, as a double, so that 0.1f is written as 0.1.
boost::json::value writeFloat(float f);

// Returns false when `v` is of the wrong kind for T (already logged); the field then keeps its value.
template <class T> bool readValue(const boost::json::value& v, T& out, ReadContext& ctx, const PathNode* at) {
    namespace json = boost::json;
    if (v.is_null()) return true; // none: keep the default
    if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_bool()) return ctx.wrongType(at, "bool", v), false;
        out = v.get_bool();
    } else if constexpr (std::is_same_v<T, int>) {
        if (!readInt(v, out)) return ctx.wrongType(at, "32-bit integer", v), false;
    } else if constexpr (std::is_same_v<T, float>) {
        if (!readFloat(v, out)) return ctx.wrongType(at, "number", v), false;
    } else if constexpr (std::is_same_v<T, double>) {
        if (!readDouble(v, out)) return ctx.wrongType(at, "number", v), false;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) return ctx.wrongType(at, "text", v), false;
        const json::string& s = v.get_string();
        out.assign(s.data(), s.size());
    } else if constexpr (std::is_same_v<T, json::value>) {
        out = v;
        ctx.dropNonFinite(at, out);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(boost::describe::has_describe_enumerators<T>::value, "describe the enumeration");
        static_assert(std::is_same_v<std::underlying_type_t<T>, int>);
        int n = 0;
        if (readInt(v, n)) {
            // Unknown numbers are kept: a newer server may add values, which then match no case.
            out = static_cast<T>(n);
        } else if (!(v.is_string() && boost::describe::enum_from_string(v.get_string().c_str(), out))) {
            return ctx.wrongType(at, "enumeration number", v), false;
        }
    } else if constexpr (IsVector<T>::value) {
        if (!v.is_array()) return ctx.wrongType(at, "list", v), false;
        if (!ctx.enter(at)) return true;
        const json::array& a = v.get_array();
        out.clear();
        out.reserve(a.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            PathNode node{nullptr, i, at};
            // A bad element stays a default element, so positions in the list keep their meaning.
            readValue(a[i], out.emplace_back(), ctx, &node);
        }
        ctx.leave();
    } else if constexpr (IsIndirect<T>::value) {
        if (!v.is_object()) return ctx.wrongType(at, "object", v), false;
        return readValue(v, out.emplace(), ctx, at);
    } else if constexpr (boost::describe::has_describe_members<T>::value) {
        if (!v.is_object()) return ctx.wrongType(at, "object", v), false;
        if (!ctx.enter(at)) return true;
        const json::object& o = v.get_object();
        boost::mp11::mp_for_each<boost::describe::describe_members<T, kMemberModifiers>>([&](auto D) {
            if (const json::value* m = o.if_contains(D.name)) {
                PathNode node{D.name, 0, at};
                readValue(*m, out.*D.pointer, ctx, &node);
            }
        });
        ctx.leave();
    } else {
        static_assert(kUnsupported<T>, "no JSON mapping for this member type");
    }
    return true;
}

template <class T> boost::json::value writeValue(const T& in) {
    namespace json = boost::json;
    if constexpr (std::is_same_v<T, bool>) {
        return json::value(in);
    } else if constexpr (std::is_same_v<T, int>) {
        return json::value(static_cast<std::int64_t>(in));
    } else if constexpr (std::is_same_v<T, float>) {
        return writeFloat(in);
    } else if constexpr (std::is_same_v<T, double>) {
        return std::isfinite(in) ? json::value(in) : json::value(nullptr);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return json::value(json::string_view(in.data(), in.size()));
    } else if constexpr (std::is_same_v<T, json::value>) {
        return in;
    } else if constexpr (std::is_enum_v<T>) {
        return json::value(static_cast<std::int64_t>(static_cast<std::underlying_type_t<T>>(in)));
    } else if constexpr (IsVector<T>::value) {
        json::array a;
        a.reserve(in.size());
        for (const auto& e : in)
            a.push_back(writeValue(e));
        return a;
    } else if constexpr (IsIndirect<T>::value) {
        return in ? writeValue(*in) : json::value(nullptr);
    } else if constexpr (boost::describe::has_describe_members<T>::value) {
        json::object o;
        boost::mp11::mp_for_each<boost::describe::describe_members<T, kMemberModifiers>>(
            [&](auto D) { o[D.name] = writeValue(in.*D.pointer); });
        return o;
    } else {
        static_assert(kUnsupported<T>, "no JSON mapping for this member type");
    }
}

} // namespace detail

class RecordCodec {
public:
    /// Receives each log line of the reader (the application routes it to the platform log).
    using LogHook = std::function<void(std::string_view)>;
    static void setLogHook(LogHook hook);
    static void log(std::string_view line);

    /// Deepest nesting of objects and lists that is read.
    static constexpr int maxDepth = 64;

    /// Parses `text` and reads it as a T (a record, or a list of records).
    template <class T> static std::optional<T> decode(std::string_view text) noexcept {
        try {
            std::optional<boost::json::value> v = parse(text);
            if (!v) return std::nullopt;
            return fromJson<T>(*v);
        } catch (...) {
            log("Record text could not be read (out of memory)");
            return std::nullopt;
        }
    }

    /// Reads an already parsed value as a T.
    template <class T> static std::optional<T> fromJson(const boost::json::value& value) noexcept {
        try {
            if (value.is_null()) {
                log("Record text is null; nothing to read");
                return std::nullopt;
            }
            detail::ReadContext ctx;
            T out{};
            bool ok = detail::readValue(value, out, ctx, nullptr);
            ctx.finish();
            if (!ok) return std::nullopt;
            return out;
        } catch (...) {
            log("Record could not be read (out of memory)");
            return std::nullopt;
        }
    }

    /// The record as a JSON value: every member, enumerations as numbers, an empty nested record as null.
    template <class T> static boost::json::value toJson(const T& record) {
        return detail::writeValue(record);
    }

    /// The record as compact JSON text; empty only when memory runs out.
    template <class T> static std::string encode(const T& record) noexcept {
        try {
            return serialize(toJson(record));
        } catch (...) {
            log("Record could not be written (out of memory)");
            return {};
        }
    }

private:
    static std::optional<boost::json::value> parse(std::string_view text);
    static std::string serialize(const boost::json::value& value);
};

} // namespace Ludo::model
