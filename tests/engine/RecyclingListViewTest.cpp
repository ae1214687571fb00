// The recycling list: a long list keeps only the rows its viewport shows, and rows taken off one end
// come back bound to the items entering at the other.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/RecyclingListView.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"

using namespace ludo::engine;

namespace {

// Rows are 90 high with a gap of 10, so item i starts at i * 100 below the top of the content, and
// the tests compute their positions from that. The list calls back into this fixture: rowTemplate
// builds a row, bindRow copies items[i] into its label.
struct RecyclingListViewTest : ::testing::Test {
    Engine engine;
    GameObject& canvas = engine.createObject("Canvas");
    GameObject* view = nullptr;
    GameObject* content = nullptr;
    ScrollRect* scroll = nullptr;
    RecyclingListView* list = nullptr;
    std::vector<std::string> items;
    int made = 0;
    int binds = 0;

    void SetUp() override {
        view = &canvas.createChild("List");
        view->transform().sizeDelta = {400, 350}; // three and a half rows of 100
        scroll = &view->addComponent<ScrollRect>();
        scroll->horizontal = false;
        content = &view->createChild("Content");
        // 175 is half the view's height of 350; with the pivot on the content's top edge, the list
        // grows downward from there.
        content->transform().localPosition = {0, 175, 0};
        content->transform().sizeDelta = {400, 0};
        content->transform().pivot = {0.5f, 1.0f};
        scroll->setContent(content);
        list = &view->addComponent<RecyclingListView>();
        list->setScrollRect(scroll);
        list->rowHeight = 90;
        list->spacing = 10;
        list->rowTemplate = [this](GameObject& parent) -> GameObject& {
            GameObject& row = parent.createChild("Row" + std::to_string(made++));
            row.transform().sizeDelta = {400, 90};
            row.createChild("Label").addComponent<Text>("");
            return row;
        };
        list->bindRow = [this](GameObject& row, std::size_t i) {
            ++binds;
            row.find("Label")->getComponent<Text>()->text = items.at(i);
        };
    }
    // Fills items before telling the list the count, because binding a row reads items.
    void fill(int n) {
        items.clear();
        for (int i = 0; i < n; ++i)
            items.push_back("item " + std::to_string(i));
        list->setItemCount(items.size());
    }
    std::string label(std::size_t index) {
        GameObject* row = list->rowFor(index);
        return row ? row->find("Label")->getComponent<Text>()->text : std::string("<not shown>");
    }
    // Rows put away stay children of the content but inactive, so the number of children alone
    // would not tell.
    int activeRows() {
        int n = 0;
        for (const auto& c : content->children())
            if (c->activeSelf()) ++n;
        return n;
    }
};

TEST_F(RecyclingListViewTest, AThousandItemsScrollThroughFiveRowsBoundToWhatIsVisible) {
    fill(1000);
    EXPECT_FLOAT_EQ(content->transform().sizeDelta.y, 1000 * 100 - 10);
    // The end is exclusive. The view covers 0 to 350, and row 3, from 300 to 390, shows in part.
    EXPECT_EQ(list->visibleRange(), (std::pair<std::size_t, std::size_t>{0, 4}));
    EXPECT_EQ(label(0), "item 0");
    EXPECT_EQ(label(3), "item 3");
    EXPECT_EQ(label(4), "<not shown>");
    // Row 2 starts at 200 and its position is its middle, 45 further down: -245.
    EXPECT_FLOAT_EQ(list->rowFor(2)->transform().localPosition.y, -(2 * 100 + 45));

    std::set<const GameObject*> seen;
    for (int step = 0; step < 300; ++step) {
        // 300 steps of 333 make 99,900, more than the 99,640 the content can travel (99,990 less
        // the view's 350), so the sweep crosses the whole list.
        scroll->scrollBy({0, 333}); // as a drag would, a little over three rows a step
        engine.frame(1.0 / 60);
        const auto [first, last] = list->visibleRange();
        ASSERT_LT(first, last);
        for (std::size_t i = first; i < last; ++i)
            ASSERT_EQ(label(i), "item " + std::to_string(i)) << "step " << step;
        for (const auto& c : content->children())
            seen.insert(c.get());
    }
    // Five is the most the view can touch: scrolled to 60 it covers 60 to 410, from row 0 through
    // the first pixels of row 4.
    EXPECT_LE(list->rowObjects(), 5u) << "rows are reused, not made per item";
    EXPECT_EQ(seen.size(), list->rowObjects());
    EXPECT_LE(activeRows(), 5);
    // At the very end the last item is shown.
    scroll->setVerticalNormalizedPosition(0);
    engine.frame(1.0 / 60);
    EXPECT_EQ(label(999), "item 999");
    EXPECT_EQ(list->visibleRange().second, 1000u);
}

TEST_F(RecyclingListViewTest, NewItemsRebindTheRowsAndAnEmptyListHidesThemAll) {
    fill(10);
    ASSERT_EQ(label(1), "item 1");
    items = {"a", "b"};
    list->setItemCount(2);
    EXPECT_EQ(label(0), "a");
    EXPECT_EQ(label(1), "b");
    EXPECT_EQ(activeRows(), 2) << "rows past the end are put away";
    items.clear();
    list->setItemCount(0);
    EXPECT_EQ(activeRows(), 0);
    // Zero items need their own case: the formula count * 100 - 10 would give -10.
    EXPECT_FLOAT_EQ(content->transform().sizeDelta.y, 0);
    // The same items changed in place show once refreshed.
    items = {"x"};
    list->setItemCount(1);
    items[0] = "y";
    list->refresh();
    EXPECT_EQ(label(0), "y");
    EXPECT_LE(list->rowObjects(), 4u);
}

TEST_F(RecyclingListViewTest, ScrollToShowsTheIndexFirstAndARowThatThrowsIsLoggedNotFatal) {
    fill(50);
    list->scrollTo(20);
    // Offset 2000 is the start of row 20; row 19 ended at 1990, so it is no longer in the range.
    EXPECT_EQ(list->visibleRange().first, 20u);
    EXPECT_EQ(label(20), "item 20");
    list->bindRow = [](GameObject&, std::size_t) { throw std::runtime_error("bad row"); };
    EXPECT_NO_THROW(list->refresh());
}

} // namespace
