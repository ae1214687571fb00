// A vertical scroll list for the panels: a viewport that catches drags, a content column that grows
// with its rows (pinned at the top), and a thin scrollbar at the right edge.
#pragma once

#include <string_view>

#include "engine/core/GameObject.hpp"
#include "engine/ui/ContentSizeFitter.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/VerticalLayoutGroup.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes::kit {

struct ScrollList {
    engine::ScrollRect& scroll;
    engine::GameObject& content;
    engine::Scrollbar& bar;
};

inline ScrollList scrollList(engine::GameObject& parent, std::string_view name, float x, float y, float width,
                             float height, float spacing = 12) {
    engine::GameObject& view = child(parent, name, x, y, width, height);
    image(view, "", {.color = engine::Color{0, 0, 0, 0.2f}});
    auto& scroll = view.addComponent<engine::ScrollRect>();
    scroll.horizontal = false;
    engine::GameObject& content = child(view, "Container", 0, height / 2, width - 30, 0);
    content.transform().pivot = {0.5f, 1.0f};
    auto& column = content.addComponent<engine::VerticalLayoutGroup>();
    column.spacing = spacing;
    column.padding = {10, 10, 10, 10};
    column.childAlignment = engine::TextAnchor::UpperCenter;
    content.addComponent<engine::ContentSizeFitter>().verticalFit = engine::FitMode::PreferredSize;
    scroll.setContent(&content);
    engine::GameObject& barObject =
        child(parent, std::string(name) + "Bar", x + width / 2 - 8, y, 12, height);
    // The track takes taps (a drag on it scrolls the list); the scene widens it to a finger's width.
    image(barObject, "", {.color = engine::Color{1, 1, 1, 0.1f}});
    auto& bar = barObject.addComponent<engine::Scrollbar>();
    bar.setDirection(engine::ScrollbarDirection::BottomToTop);
    engine::GameObject& handle = child(barObject, "Handle", 0, 0, 12, height);
    decor(handle, "", engine::Color{1, 1, 1, 0.45f});
    bar.setHandleRect(&handle);
    scroll.setVerticalScrollbar(&bar);
    return {scroll, content, bar};
}

} // namespace ludo::scenes::kit
