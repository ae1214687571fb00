#include "net/PvNode.hpp"

#include <algorithm>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "engine/Log.hpp"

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

std::optional<json::value> PvNode::parse(std::string_view text, std::string* error) {
    json::parse_options opt;
    opt.max_depth = kMaxDepth;
    json::error_code ec;
    json::value v = json::parse(json::string_view(text.data(), text.size()), ec, {}, opt);
    if (ec) {
        if (error) *error = ec.message();
        return std::nullopt;
    }
    return v;
}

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
    std::erase_if(links, [key](const Link& l) { return l.key == key; });
}

std::string PvNode::serialize() const {
    if (links.empty()) return json::serialize(value);
    std::string out;
    serializeTo(out, 0);
    return out;
}

void PvNode::serializeTo(std::string& out, int depth) const {
    if (depth > kMaxDepth) {
        tooDeep();
        out += "null";
        return;
    }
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
            out += json::serialize(kv.key());
            out += ':';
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
            copy.get_object()[l.key] = l.node->materialize(depth + 1);
        } else if (l.index < copy.get_array().size()) {
            copy.get_array()[l.index] = l.node->materialize(depth + 1);
        }
    }
    return copy;
}

} // namespace ludo::net
