/*
 * Parses, checks and writes the JSON trees behind the parameter handles. Text goes through a
 * Boost.JSON parser whose handler counts values as it builds them, and numbers that overflowed a
 * double are turned into null afterwards, when their path can be named. A child put in by
 * reference lives in the links list while the value holds a null in its place, so serialize and
 * materialize walk the value for order and follow the links for content. Both stop at the depth
 * limit, which keeps them finite.
 */
#include "net/PvNode.hpp"

#include <algorithm>
#include <cmath>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value_stack.hpp>

#include "engine/core/Log.hpp"

namespace json = boost::json;

namespace ludo::net {
namespace {

void tooDeep() {
    engine::Log::error("PVS parameter object nested deeper than {} levels; written as null",
                       PvNode::kMaxDepth);
}

} // namespace

std::shared_ptr<PvNode> PvNode::makeObject() {
    auto n = std::make_shared<PvNode>();
    n->value.emplace_object();
    return n;
}

std::shared_ptr<PvNode> PvNode::makeArray() {
    auto n = std::make_shared<PvNode>();
    n->value.emplace_array();
    return n;
}

namespace {

// Builds the value as Boost.JSON's own parser does, and counts what it builds, so that a text of
// many small values is refused before it has grown to its full size in memory.
class BoundedHandler {
public:
    static constexpr std::size_t max_object_size = json::object::max_size();
    static constexpr std::size_t max_array_size = json::array::max_size();
    static constexpr std::size_t max_key_size = json::string::max_size();
    static constexpr std::size_t max_string_size = json::string::max_size();

    // The value stack uses the caller's temp buffer before it allocates, so that buffer has to
    // outlive the handler.
    BoundedHandler(std::size_t maxElements, unsigned char* temp, std::size_t tempSize)
        : st(json::storage_ptr(), temp, tempSize), left_(maxElements) {}

    json::value_stack st;
    bool tooMany = false;
    std::size_t nonFinite = 0;

    bool on_document_begin(json::error_code&) { return true; }
    bool on_document_end(json::error_code&) { return true; }
    // A container is charged when it opens, so deeply or widely opened brackets use up the limit
    // before their contents are built.
    bool on_object_begin(json::error_code& ec) { return counted(ec); }
    bool on_object_end(std::size_t n, json::error_code&) {
        // The n values on top of the stack, pushed since the object began, are folded into one
        // object.
        st.push_object(n);
        return true;
    }
    bool on_array_begin(json::error_code& ec) { return counted(ec); }
    bool on_array_end(std::size_t n, json::error_code&) {
        st.push_array(n);
        return true;
    }
    // A long key or string can arrive in several parts; the stack gathers the characters and joins
    // them to the last part in push_key or push_string.
    bool on_key_part(json::string_view s, std::size_t, json::error_code&) {
        st.push_chars(s);
        return true;
    }
    bool on_key(json::string_view s, std::size_t, json::error_code&) {
        st.push_key(s);
        return true;
    }
    bool on_string_part(json::string_view s, std::size_t, json::error_code&) {
        st.push_chars(s);
        return true;
    }
    bool on_string(json::string_view s, std::size_t, json::error_code& ec) {
        if (!counted(ec)) return false;
        st.push_string(s);
        return true;
    }
    bool on_number_part(json::string_view, json::error_code&) { return true; }
    bool on_int64(std::int64_t i, json::string_view, json::error_code& ec) {
        if (!counted(ec)) return false;
        st.push_int64(i);
        return true;
    }
    bool on_uint64(std::uint64_t u, json::string_view, json::error_code& ec) {
        if (!counted(ec)) return false;
        st.push_uint64(u);
        return true;
    }
    bool on_double(double d, json::string_view, json::error_code& ec) {
        if (!counted(ec)) return false;
        // Kept for now and replaced once the whole value stands, where the member can be named.
        if (!std::isfinite(d)) ++nonFinite;
        st.push_double(d);
        return true;
    }
    bool on_bool(bool b, json::error_code& ec) {
        if (!counted(ec)) return false;
        st.push_bool(b);
        return true;
    }
    bool on_null(json::error_code& ec) {
        if (!counted(ec)) return false;
        st.push_null();
        return true;
    }
    bool on_comment_part(json::string_view, json::error_code&) { return true; }
    bool on_comment(json::string_view, json::error_code&) { return true; }

private:
    // Takes one unit from the budget, or stops the parse when none is left. With a limit of 3,
    // [1,2] passes (the array and two numbers), while [1,2,3] is refused at its last number. Keys
    // are not charged.
    bool counted(json::error_code& ec) {
        if (left_ == 0) {
            // The flag lets parse tell this stop from a syntax error and word the message with the
            // limit.
            tooMany = true;
            ec = make_error_code(boost::system::errc::value_too_large);
            return false;
        }
        --left_;
        return true;
    }

    std::size_t left_;
};

// Replaces non-finite numbers with null; fills `first` with the path of the first one met.
std::size_t replaceNonFinite(json::value& v, std::string& path, std::string& first, int depth) {
    if (v.is_double()) {
        if (std::isfinite(v.get_double())) return 0;
        // Later hits leave the first path alone, so the log line names the earliest one in
        // document order.
        if (first.empty()) first = path.empty() ? "(top level)" : path;
        v = nullptr;
        return 1;
    }
    if (depth > PvNode::kMaxDepth) return 0;
    std::size_t n = 0;
    // Remembers the parent's path length so that each child can append its own part and be cut off
    // again. For {"a":{"b":[1,1e400]}} the path grows from a to a.b to a.b[1], which is what gets
    // reported.
    const std::size_t mark = path.size();
    if (v.is_object()) {
        for (auto& kv : v.get_object()) {
            // Other scalars cannot hold a non-finite number, so no path is built for them.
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

} // namespace

void PvNode::dropNonFinite(json::value& v, std::string_view where) {
    std::string path;
    std::string first;
    const std::size_t n = replaceNonFinite(v, path, first, 0);
    if (n == 0) return;
    if (n == 1) {
        engine::Log::warn("PVS {} member {}: number beyond the range of a double; read as null", where,
                          first);
    } else {
        engine::Log::warn("PVS {} member {} and {} more: numbers beyond the range of a double; read as null",
                          where, first, n - 1);
    }
}

std::optional<json::value> PvNode::parse(std::string_view text, std::string* error, std::size_t maxElements) {
    json::parse_options opt;
    opt.max_depth = kMaxDepth;
    unsigned char temp[4096];
    json::basic_parser<BoundedHandler> p(opt, maxElements, temp, sizeof temp);
    // The stack has to be reset before it can take the pieces of a new value.
    p.handler().st.reset();
    json::error_code ec;
    // The false says that no more input follows, so text that breaks off early is an error here
    // and not a wait for the rest.
    const std::size_t used = p.write_some(false, text.data(), text.size(), ec);
    // The parser stops after one complete value without complaint; unread bytes, as in {} x, are
    // made an error here.
    if (!ec && used < text.size()) ec = json::error::extra_data;
    if (ec) {
        if (error) {
            *error =
                p.handler().tooMany ? "more than " + std::to_string(maxElements) + " values" : ec.message();
        }
        return std::nullopt;
    }
    json::value v = p.handler().st.release();
    if (p.handler().nonFinite > 0) dropNonFinite(v, "message");
    return v;
}

// Walks the links depth first. The put methods call it on the incoming child with their own node
// as target, before they change anything.
bool PvNode::reaches(const PvNode* target, int depth) const {
    if (this == target) return true;
    if (depth > kMaxDepth) return true; // too deep to tell: treat as a cycle
    for (const auto& l : links) {
        if (l.node->reaches(target, depth + 1)) return true;
    }
    return false;
}

const PvNode::Link* PvNode::linkForKey(std::string_view key) const {
    for (const auto& l : links) {
        if (l.key == key) return &l;
    }
    return nullptr;
}

void PvNode::dropLinkForKey(std::string_view key) {
    // Called ahead of each put, so that a key never has two links, or a link beside a real value.
    std::erase_if(links, [key](const Link& l) { return l.key == key; });
}

std::string PvNode::serialize() const {
    if (links.empty()) return json::serialize(value);
    std::string out;
    serializeTo(out, 0);
    return out;
}

// The depth counts hops over links, not nesting inside a plain value: the starting node is 0, a
// node 64 links down is still written, and one at 65 becomes null.
void PvNode::serializeTo(std::string& out, int depth) const {
    if (depth > kMaxDepth) {
        tooDeep();
        out += "null";
        return;
    }
    // Without links there are no placeholders to fill, so the library can write the whole value in
    // one go.
    if (links.empty()) {
        out += json::serialize(value);
        return;
    }
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& kv : value.get_object()) {
            if (!first) out += ',';
            first = false;
            // Going through the serializer adds the quotes and escapes the key where needed.
            out += json::serialize(kv.key());
            out += ':';
            // The link is tried first because the stored member is only a placeholder; looking it
            // up while walking the members keeps the insertion order.
            if (const Link* l = linkForKey(kv.key())) {
                l->node->serializeTo(out, depth + 1);
            } else {
                out += json::serialize(kv.value());
            }
        }
        out += '}';
        return;
    }
    const auto& arr = value.get_array();
    out += '[';
    for (std::size_t i = 0; i < arr.size(); ++i) {
        if (i) out += ',';
        // Links of an array have an empty key and are matched by position.
        auto it = std::find_if(links.begin(), links.end(),
                               [i](const Link& l) { return l.key.empty() && l.index == i; });
        if (it != links.end()) {
            it->node->serializeTo(out, depth + 1);
        } else {
            out += json::serialize(arr[i]);
        }
    }
    out += ']';
}

json::value PvNode::materialize(int depth) const {
    if (depth > kMaxDepth) {
        tooDeep();
        return nullptr;
    }
    json::value copy = value;
    for (const auto& l : links) {
        if (copy.is_object()) {
            // The key is already there as a placeholder, so the assignment replaces the null in
            // place and the member keeps its position.
            copy.get_object()[l.key] = l.node->materialize(depth + 1);
        } else if (l.index < copy.get_array().size()) {
            copy.get_array()[l.index] = l.node->materialize(depth + 1);
        }
    }
    return copy;
}

} // namespace ludo::net
