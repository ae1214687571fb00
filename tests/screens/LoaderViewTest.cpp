/*
 * Checks that the loader can be reached and shown while its object is inactive, and that it hides
 * itself 15 seconds after the first show unless a hide comes before that. The fixture builds a
 * bare loader with a message text and switches it off; the tests then step game time to points
 * measured from `start`, so `start` must be set before `until` is called.
 */
#include "ui/LoaderView.hpp"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/ui/Text.hpp"
#include "screens/ScreenFixture.hpp"

namespace {

using ludo::testsupport::ScreenFixture;
using ludo::ui::LoaderView;

class LoaderViewTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        auto& canvas = engine_->createObject("Canvas");
        auto& root = canvas.createChild("LoaderView");
        loader = &root.addComponent<LoaderView>();
        loader->message = &root.createChild("message").addComponent<ludo::engine::Text>();
        root.setActive(false);
        engine_->runFrames(1);
    }
    bool shown() const { return loader->gameObject().activeSelf(); }
    /// Runs until `t` seconds of game time since the test began.
    void until(double t) { engine_->advance(t - (engine_->time().time - start)); }

    LoaderView* loader = nullptr;
    double start = 0;
};

TEST_F(LoaderViewTest, ReachableWhileHiddenAndShowsItsText) {
    EXPECT_EQ(LoaderView::instance, loader);
    start = engine_->time().time;
    LoaderView::instance->show("Please Wait");
    EXPECT_TRUE(shown());
    EXPECT_EQ(loader->message->text, "Please Wait");
}

TEST_F(LoaderViewTest, SchedulesOfTheSelfHide) {
    struct Step {
        double at;
        std::function<void(LoaderView&)> act; ///< null: only look
        bool shownAfter;
    };
    auto show = [](LoaderView& l) { l.show("Please Wait"); };
    auto hide = [](LoaderView& l) { l.hide(); };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases{
        {"no hide: gone after 15 s", {{0, show, true}, {14.9, nullptr, true}, {15.05, nullptr, false}}},
        {"hide then a new show: a fresh 15 s",
         {{0, show, true},
          {5, hide, false},
          {6, show, true},
          {15.05, nullptr, true},
          {20.9, nullptr, true},
          {21.05, nullptr, false}}},
        {"two shows 10 s apart: 15 s after the first",
         {{0, show, true}, {10, show, true}, {14.9, nullptr, true}, {15.05, nullptr, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one loader, so hiding it first ends a schedule left by the case before,
        // and `start` is taken again.
        loader->hide();
        start = engine_->time().time;
        for (const auto& s : c.steps) {
            // In the second case the step to 15.05 runs 9.05 s on from the one at 6: past the
            // first show's limit, but inside the second's, which ends at 21.
            until(s.at);
            if (s.act) s.act(*loader);
            EXPECT_EQ(shown(), s.shownAfter) << "at " << s.at << " s";
        }
    }
}

} // namespace
