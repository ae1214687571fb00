/*
 * Reads and writes the named members of a JSON object held in a shared node. Plain values go
 * straight into the node's JSON, while nested objects and arrays are linked so that both handles
 * see later changes. The getters never fail: a missing member or one of the wrong kind gives zero,
 * an empty text or an empty container. A link takes precedence over the stored member in every
 * lookup, which is why each put drops the key's old link before it writes.
 */
#include "net/PvObject.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include <boost/json/serialize.hpp>

#include "engine/core/Log.hpp"
#include "net/PvArray.hpp"
#include "net/PvNode.hpp"

namespace json = boost::json;

namespace ludo::net {
namespace {

json::string_view sv(std::string_view s) {
    return {s.data(), s.size()};
}

// Cuts the fraction off first and tests the range afterwards: 2147483647.9 gives 2147483647 and
// -2.7 gives -2, while 2147483648.0 gives no value. Without the test the cast would be undefined
// for such numbers.
std::optional<std::int32_t> toInt32(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    const double t = std::trunc(d);
    if (t < std::numeric_limits<std::int32_t>::min() || t > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(t);
}

} // namespace

PvObject::PvObject() : node_(PvNode::makeObject()) {}

PvObject::PvObject(std::shared_ptr<PvNode> node) : node_(std::move(node)) {}

PvObject::PvObject(std::string_view message) : node_(PvNode::makeObject()) {
    std::string why;
    if (auto parsed = tryParse(message, &why)) {
        node_ = std::move(parsed->node_);
    } else {
        engine::Log::error("PVS parameter text is not a JSON object: {}", why);
    }
}

std::optional<PvObject> PvObject::tryParse(std::string_view message, std::string* error) {
    auto v = PvNode::parse(message, error);
    if (!v) return std::nullopt;
    if (!v->is_object()) {
        if (error) *error = "the top-level value is not an object";
        return std::nullopt;
    }
    auto node = std::make_shared<PvNode>();
    node->value = std::move(*v);
    return PvObject(std::move(node));
}

PvObject PvObject::fromJson(json::object value) {
    auto node = std::make_shared<PvNode>();
    node->value = std::move(value);
    // A value assembled in code has not been through the parser's check for infinities and NaN, so
    // it is checked here.
    PvNode::dropNonFinite(node->value, "parameter");
    return PvObject(std::move(node));
}

void PvObject::PutInt(std::string_view key, std::int32_t value) {
    // A leftover link would hide the new number from the getters and from the written text.
    node_->dropLinkForKey(key);
    node_->value.get_object()[sv(key)] = value;
}

void PvObject::PutDouble(std::string_view key, double value) {
    node_->dropLinkForKey(key);
    if (!std::isfinite(value)) {
        // JSON has no form for these; the member stays, as none.
        engine::Log::warn("PVS parameter \"{}\" is not a finite number; put as null", key);
        node_->value.get_object()[sv(key)] = nullptr;
        return;
    }
    node_->value.get_object()[sv(key)] = value;
}

void PvObject::PutUtfString(std::string_view key, std::string_view value) {
    node_->dropLinkForKey(key);
    node_->value.get_object()[sv(key)] = sv(value);
}

void PvObject::PutPvObject(std::string_view key, const PvObject& value) {
    // Tested before any change, so a refused put leaves the old member as it was. This also
    // refuses putting an object into itself.
    if (value.node_->reaches(node_.get())) {
        engine::Log::error("PVS parameter object not put under \"{}\": it contains this object", key);
        return;
    }
    node_->dropLinkForKey(key);
    // An existing key keeps its place in the order; a new one goes to the end.
    node_->value.get_object()[sv(key)] = nullptr;
    node_->links.push_back({std::string(key), 0, value.node_});
}

void PvObject::PutPvArray(std::string_view key, const PvArray& value) {
    if (value.node_->reaches(node_.get())) {
        engine::Log::error("PVS parameter array not put under \"{}\": it contains this object", key);
        return;
    }
    node_->dropLinkForKey(key);
    node_->value.get_object()[sv(key)] = nullptr;
    node_->links.push_back({std::string(key), 0, value.node_});
}

const json::value* PvObject::member(std::string_view key) const {
    // The stored value of a linked key is only a placeholder. Callers that can handle nested nodes
    // ask for the link themselves; GetInt and GetDouble see the member as missing.
    if (node_->linkForKey(key)) return nullptr;
    return node_->value.get_object().if_contains(sv(key));
}

std::int32_t PvObject::GetInt(std::string_view key) const {
    const json::value* v = member(key);
    if (!v) return 0;
    switch (v->kind()) {
    case json::kind::int64: {
        const auto i = v->get_int64();
        // An integer that does not fit gives 0 and is not clamped: 3000000000 reads as 0.
        if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
            return 0;
        return static_cast<std::int32_t>(i);
    }
    case json::kind::uint64: {
        const auto u = v->get_uint64();
        // An unsigned value cannot be too small, so only the upper bound is tested.
        return u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                   ? 0
                   : static_cast<std::int32_t>(u);
    }
    case json::kind::double_:
        return toInt32(v->get_double()).value_or(0);
    case json::kind::bool_:
        return v->get_bool() ? 1 : 0;
    case json::kind::string: {
        // Some replies carry numbers as texts.
        const auto& s = v->get_string();
        std::int32_t out = 0;
        const auto* end = s.data() + s.size();
        auto [p, ec] = std::from_chars(s.data(), end, out);
        // The whole text has to be a number that fits: "12" gives 12, while "12a", " 12" and
        // "99999999999" give 0.
        return (ec == std::errc() && p == end) ? out : 0;
    }
    default:
        return 0;
    }
}

double PvObject::GetDouble(std::string_view key) const {
    const json::value* v = member(key);
    if (!v) return 0.0;
    if (v->is_number()) return v->to_number<double>();
    return 0.0;
}

std::string PvObject::GetUtfString(std::string_view key) const {
    if (const auto* l = node_->linkForKey(key)) return l->node->serialize();
    const json::value* v = member(key);
    if (!v || v->is_null()) return {};
    if (v->is_string()) return std::string(v->get_string());
    return json::serialize(*v);
}

PvArray PvObject::GetPvArray(std::string_view key) const {
    // The result gets a node of its own, and materialize also copies linked children, so changes
    // to the returned array do not come back here.
    auto node = PvNode::makeArray();
    if (const auto* l = node_->linkForKey(key)) {
        if (l->node->value.is_array()) node->value = l->node->materialize();
    } else if (const json::value* v = member(key); v && v->is_array()) {
        node->value = *v;
    }
    return PvArray(std::move(node));
}

PvObject PvObject::GetPvObject(std::string_view key) const {
    // A linked object is returned as the same node, so writing through the result changes this
    // object's text too. A member that came from parsed text is copied instead.
    if (const auto* l = node_->linkForKey(key)) {
        if (l->node->value.is_object()) return PvObject(l->node);
    } else if (const json::value* v = member(key); v && v->is_object()) {
        return fromJson(v->get_object());
    }
    return PvObject();
}

bool PvObject::ContainsKey(std::string_view key) const {
    // Placeholders and null members count as present, so a linked key is found here as well.
    return node_->value.get_object().contains(sv(key));
}

json::value PvObject::toJson() const {
    return node_->materialize();
}

std::string PvObject::ToString() const {
    return node_->serialize();
}

} // namespace ludo::net
