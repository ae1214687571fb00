/*
 * Keeps a JSON array in a shared node, where an object appended by reference is stored as a null
 * placeholder plus a link that carries its position. Reading by index looks at the links first and
 * then at the plain value, and text output leaves it to the node to write linked objects in their
 * placeholders' places.
 */
#include "net/PvArray.hpp"

#include "engine/core/Log.hpp"
#include "net/PvNode.hpp"
#include "net/PvObject.hpp"

namespace json = boost::json;

namespace ludo::net {

PvArray::PvArray() : node_(PvNode::makeArray()) {}

PvArray::PvArray(std::shared_ptr<PvNode> node) : node_(std::move(node)) {}

PvArray::PvArray(std::string_view message) : node_(PvNode::makeArray()) {
    std::string why;
    if (auto parsed = tryParse(message, &why)) {
        node_ = std::move(parsed->node_);
    } else {
        engine::Log::error("PVS parameter text is not a JSON array: {}", why);
    }
}

std::optional<PvArray> PvArray::tryParse(std::string_view message, std::string* error) {
    auto v = PvNode::parse(message, error);
    if (!v) return std::nullopt;
    if (!v->is_array()) {
        if (error) *error = "the top-level value is not an array";
        return std::nullopt;
    }
    auto node = std::make_shared<PvNode>();
    node->value = std::move(*v);
    return PvArray(std::move(node));
}

void PvArray::PutPvObject(const PvObject& value) {
    if (value.node_->reaches(node_.get())) {
        engine::Log::error("PVS parameter object not appended: it contains this array");
        return;
    }
    auto& arr = node_->value.get_array();
    arr.emplace_back(nullptr);
    // The placeholder is already in, so the position is size minus one: appending to two elements
    // gives size 3 and index 2.
    node_->links.push_back({std::string(), arr.size() - 1, value.node_});
}

std::size_t PvArray::size() const {
    return node_->value.get_array().size();
}

PvObject PvArray::GetPvObject(std::size_t i) const {
    for (const auto& l : node_->links) {
        if (l.index == i && l.node->value.is_object()) return PvObject(l.node);
    }
    const auto& arr = node_->value.get_array();
    // An element that came from parsed text is copied here, so changes to the returned object do
    // not reach this array.
    if (i < arr.size() && arr[i].is_object()) return PvObject::fromJson(arr[i].get_object());
    return PvObject();
}

json::value PvArray::toJson() const {
    return node_->materialize();
}

std::string PvArray::ToString() const {
    return node_->serialize();
}

} // namespace ludo::net
