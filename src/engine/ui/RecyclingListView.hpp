// RecyclingListView: a vertical list over a ScrollRect that keeps only as many row objects as the
// viewport shows (plus one), and binds them to whichever items are visible as the list scrolls, so a
// long list costs a handful of rows.
//
// The ScrollRect's content is sized to the whole list (top-aligned, pivot at its top); rows are
// instantiated from `rowTemplate` under it on demand, kept in a pool and re-bound with `bindRow`.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Tracked.hpp"

namespace ludo::engine {

class GameObject;
class ScrollRect;

class RecyclingListView : public Component {
public:
    using Bind = std::function<void(GameObject& row, std::size_t index)>;

    float rowHeight = 120;
    float spacing = 0;
    Template rowTemplate;
    Bind bindRow;

    /// Uses `scroll` (on this object or elsewhere) and its content.
    void setScrollRect(ScrollRect* scroll);
    /// The number of items; resizes the content and binds the visible rows again.
    void setItemCount(std::size_t count);
    std::size_t itemCount() const { return count_; }
    /// Binds every visible row again (after the items changed in place).
    void refresh();
    /// Scrolls so that `index` is the first visible row.
    void scrollTo(std::size_t index);

    /// The row object showing `index`, or null when it is not visible.
    GameObject* rowFor(std::size_t index) const;
    /// Row objects made so far (visible or pooled).
    std::size_t rowObjects() const { return rows_.size(); }
    /// The first visible index and one past the last.
    std::pair<std::size_t, std::size_t> visibleRange() const;

protected:
    void lateUpdate() override;
    void onDestroy() override;

private:
    struct Row {
        Weak<GameObject> object;
        std::size_t index = 0;
        bool bound = false;
    };
    float stride() const { return rowHeight + spacing; }
    void layout(bool rebindAll);

    Weak<ScrollRect> scroll_;
    Subscription scrolled_;
    std::vector<Row> rows_;
    std::size_t count_ = 0;
    bool laying_ = false;
};

} // namespace ludo::engine
