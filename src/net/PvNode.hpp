// PvNode: the JSON node behind PvObject and PvArray.
//
// A Boost.JSON object or array plus links to other nodes put into it by reference. Nested parameter
// objects are shared with the caller, so a change made after the put shows in the enclosing text;
// a plain JSON value cannot hold a shared child, so each link sits beside a null placeholder that
// keeps the member's place in the insertion order.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

namespace ludo::net {

class PvNode {
public:
    /// Deepest nesting accepted when parsing and when writing (links may form cycles).
    static constexpr int kMaxDepth = 64;
    /// Most JSON values (objects, arrays and scalars, the outermost included) one parsed text may
    /// hold: a few kilobytes of small values would otherwise cost tens of bytes of memory each.
    static constexpr std::size_t kMaxElements = 100'000;

    struct Link {
        std::string key;     // object member name
        std::size_t index{}; // array position
        std::shared_ptr<PvNode> node;
    };

    boost::json::value value; // an object or an array
    std::vector<Link> links;

    static std::shared_ptr<PvNode> makeObject();
    static std::shared_ptr<PvNode> makeArray();

    /// Parses JSON text with the depth and element bounds; no value on a syntax error, too deep a
    /// nesting or more than `maxElements` values (the parse stops there). A number beyond the range
    /// of a double (1e400) is read as null, after one log line naming the member.
    static std::optional<boost::json::value> parse(std::string_view text, std::string* error = nullptr,
                                                   std::size_t maxElements = kMaxElements);

    /// Replaces every number in `v` that is not finite with null (JSON has no form for them), with
    /// one log line naming the first; `where` says what the value is, for that line.
    static void dropNonFinite(boost::json::value& v, std::string_view where);

    /// Compact JSON text with every link written in place.
    std::string serialize() const;
    void serializeTo(std::string& out, int depth) const;

    /// A plain JSON copy with every link resolved.
    boost::json::value materialize(int depth = 0) const;

    /// Whether `target` is this node or is linked from it at any depth (a put would make a cycle).
    bool reaches(const PvNode* target, int depth = 0) const;

    const Link* linkForKey(std::string_view key) const;
    void dropLinkForKey(std::string_view key);
};

} // namespace ludo::net
