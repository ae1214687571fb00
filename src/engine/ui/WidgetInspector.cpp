/*
 * Turns game objects into JSON in two shapes: describe reports one object in detail, while tree
 * gives names and nesting for a whole subtree and roots gathers one tree per root. describe probes
 * the object for each widget type it knows and adds keys for those it finds, so several components
 * on one object contribute to the same flat result. Floats pass through rounded or color8 first,
 * since standard JSON has no form for NaN or infinity.
 */
#include "engine/ui/WidgetInspector.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"

namespace ludo::engine {

namespace {

// Four decimals keep tween-driven values readable and comparable.
double rounded(float v) {
    // The result stays a double: 0.1f widens to about 0.100000001 and comes out as 0.1. Non-finite
    // input becomes 0.
    return std::isfinite(v) ? std::round(static_cast<double>(v) * 10000.0) / 10000.0 : 0.0;
}

boost::json::object xy(float x, float y) {
    return {{"x", rounded(x)}, {"y", rounded(y)}};
}

boost::json::object color8(Color c) {
    auto to8 = [](float v) {
        // Channels outside 0..1 are clamped and non-finite ones count as 0; 0.5 gives 127.5, which
        // lround takes to 128.
        return static_cast<std::int64_t>(
            std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255));
    };
    return {{"r", to8(c.r)}, {"g", to8(c.g)}, {"b", to8(c.b)}, {"a", to8(c.a)}};
}

} // namespace

boost::json::object WidgetInspector::describe(const GameObject& o) {
    boost::json::object out;
    out["name"] = o.name();
    out["active"] = o.activeSelf();
    out["activeInHierarchy"] = o.activeInHierarchy();
    const Vec3 pos = o.transform().position();
    out["position"] = xy(pos.x, pos.y);
    out["scale"] = xy(o.transform().localScale.x, o.transform().localScale.y);

    const auto* text = o.getComponent<Text>();
    const auto* image = o.getComponent<Image>();
    const auto* field = o.getComponent<InputField>();
    if (field)
        out["text"] = field->text();
    else if (text)
        out["text"] = text->text;
    if (image) {
        if (image->sprite)
            out["sprite"] = image->sprite->name;
        else
            out["sprite"] = nullptr;
        out["fill"] = rounded(image->fillAmount());
    }
    if (image || text) {
        // The cast lets both branches of the conditional bind as a Graphic.
        const Graphic& g = image ? static_cast<const Graphic&>(*image) : *text;
        out["color"] = color8(g.color);
        out["enabled"] = g.enabled();
    }
    if (const auto* s = o.getComponent<Selectable>()) out["interactable"] = s->interactable();
    if (const auto* t = o.getComponent<Toggle>()) out["isOn"] = t->isOn();
    if (const auto* d = o.getComponent<Dropdown>()) {
        out["value"] = d->value();
        boost::json::array options;
        for (const auto& opt : d->options())
            options.emplace_back(opt);
        out["options"] = std::move(options);
    }
    if (const auto* b = o.getComponent<Scrollbar>()) {
        // Shares its key with the drop-down above, so on an object that has both, the scrollbar's
        // value replaces the drop-down's.
        out["value"] = rounded(b->value());
        out["size"] = rounded(b->size());
    }
    if (const auto* sr = o.getComponent<ScrollRect>()) {
        const Vec2 n = sr->normalizedPosition();
        out["normalizedPosition"] = xy(n.x, n.y);
    }
    return out;
}

boost::json::object WidgetInspector::tree(const GameObject& o) {
    boost::json::array children;
    // No filter on the active state here: a child is listed with its own flag, not the one
    // inherited from its parents.
    for (auto& c : o.children())
        children.emplace_back(tree(*c));
    return {{"name", o.name()}, {"active", o.activeSelf()}, {"children", std::move(children)}};
}

boost::json::array WidgetInspector::roots() {
    boost::json::array out;
    for (GameObject* r : EventSystem::rootsInDrawOrder())
        out.emplace_back(tree(*r));
    return out;
}

} // namespace ludo::engine
