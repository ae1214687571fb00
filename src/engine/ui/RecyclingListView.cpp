/*
 * Maps the content's scroll offset to a range of item indices and keeps one active row object for
 * each index in it. Scroll events, lateUpdate and the public calls all end in layout, which frees
 * rows outside the range, reuses or instantiates rows for uncovered indices, and calls bindRow for
 * those, or for all visible rows when asked to rebind. Row positions count down from the content's
 * top, so setItemCount pins its pivot there.
 */
#include "engine/ui/RecyclingListView.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/ScrollRect.hpp"

namespace ludo::engine {

void RecyclingListView::setScrollRect(ScrollRect* scroll) {
    // Dropped first, so the previous ScrollRect no longer drives this list.
    scrolled_.reset();
    scroll_ = Weak<ScrollRect>(scroll);
    if (scroll) scrolled_ = scroll->onValueChanged.add([this](Vec2) { layout(false); });
}

void RecyclingListView::setItemCount(std::size_t count) {
    count_ = count;
    ScrollRect* scroll = scroll_.get();
    GameObject* content = scroll ? scroll->content() : nullptr;
    if (content) {
        Transform& t = content->transform();
        t.pivot = {t.pivot.x, 1.0f};
        // The last item has no gap after it: 10 items of 120 with spacing 10 make 1290. Zero items
        // are handled apart, as the formula would give minus the spacing.
        t.sizeDelta.y = count == 0 ? 0.0f : static_cast<float>(count) * stride() - spacing;
        // Clamps the position to the new height before the visible range is computed from it.
        scroll->refresh();
    }
    layout(true);
}

void RecyclingListView::refresh() {
    layout(true);
}

void RecyclingListView::scrollTo(std::size_t index) {
    ScrollRect* scroll = scroll_.get();
    GameObject* content = scroll ? scroll->content() : nullptr;
    if (!content) return;
    const Transform& view = scroll->viewport().transform();
    const float top = view.sizeDelta.y * (1.0f - view.pivot.y);
    // Viewport coordinates are used as the content's local position, which fits content placed
    // directly under an unscaled viewport. Height 600, pivot 0.5, stride 130 and index 3 give 690.
    content->transform().localPosition.y = top + static_cast<float>(index) * stride();
    scroll->refresh();
    layout(false);
}

std::pair<std::size_t, std::size_t> RecyclingListView::visibleRange() const {
    ScrollRect* scroll = scroll_.get();
    GameObject* content = scroll ? scroll->content() : nullptr;
    if (!content || count_ == 0 || stride() <= 0) return {0, 0};
    const Transform& view = scroll->viewport().transform();
    const float viewHeight = view.sizeDelta.y;
    const float top = viewHeight * (1.0f - view.pivot.y);
    // How far the content's top has moved up past the viewport's top.
    const float offset = std::max(0.0f, content->transform().localPosition.y - top);
    // With offset 250, stride 130 and view height 600, first is 1 and last is 7, so items 1 to 6
    // have at least a part in view.
    const auto first = static_cast<std::size_t>(std::floor(offset / stride()));
    const auto last = static_cast<std::size_t>(std::ceil((offset + viewHeight) / stride()));
    return {std::min(first, count_), std::min(last, count_)};
}

GameObject* RecyclingListView::rowFor(std::size_t index) const {
    // A pooled row keeps its old index, so bound has to be tested too.
    for (const Row& r : rows_)
        if (r.bound && r.index == index)
            if (GameObject* o = r.object.get(); o && o->activeSelf()) return o;
    return nullptr;
}

void RecyclingListView::layout(bool rebindAll) {
    // bindRow or a scroll event can call back into layout; a nested run would change rows_ while
    // it is being walked.
    if (laying_) return;
    ScrollRect* scroll = scroll_.get();
    GameObject* content = scroll ? scroll->content() : nullptr;
    if (!content || !rowTemplate) return;
    laying_ = true;
    // Rows someone destroyed are forgotten.
    std::erase_if(rows_, [](const Row& r) { return r.object.get() == nullptr; });
    const auto [first, last] = visibleRange();
    // Rows now out of view go back to the pool.
    for (Row& r : rows_) {
        if (r.bound && (r.index < first || r.index >= last)) {
            r.bound = false;
            r.object->setActive(false);
        }
    }
    for (std::size_t i = first; i < last; ++i) {
        Row* row = nullptr;
        bool fresh = false;
        for (Row& r : rows_)
            if (r.bound && r.index == i) row = &r;
        if (!row) {
            for (Row& r : rows_)
                if (!r.bound) {
                    row = &r;
                    break;
                }
            if (!row) {
                GameObject& made = Engine::instance().instantiate(rowTemplate, *content);
                // The push may move the vector's storage, so the pointer is taken afterwards.
                rows_.push_back(Row{Weak<GameObject>(made), i, false});
                row = &rows_.back();
            }
            fresh = true;
        }
        GameObject& o = *row->object;
        row->index = i;
        row->bound = true;
        // Puts the row's pivot at mid-slot, so the template is expected to have its pivot at half
        // height. Item 2 at height 120 and spacing 10 lies at -320.
        o.transform().localPosition.y = -(static_cast<float>(i) * stride() + rowHeight / 2);
        if (!o.activeSelf()) o.setActive(true);
        if ((fresh || rebindAll) && bindRow) {
            // A failed row is logged and stays bound, so the other rows still appear and the bind
            // is not retried every frame.
            try {
                bindRow(o, i);
            } catch (const std::exception& e) {
                Log::error("A list row failed to show item {}: {}", i, e.what());
            }
        }
    }
    laying_ = false;
}

void RecyclingListView::lateUpdate() {
    layout(false);
}

void RecyclingListView::onDestroy() {
    // The callback captures this, so it must not outlive the list.
    scrolled_.reset();
}

} // namespace ludo::engine
