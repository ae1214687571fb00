/*
 * Checks that the table information popup takes its numbers from the board when it is shown,
 * writes them in plain form and fades its shade in and out. The fixture builds a board and a
 * hidden view by hand. Texts are read right after show(), while shade and scale are read only
 * after the clock has moved 0.3 seconds.
 */
#include "ui/InformationView.hpp"

#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "match/BoardView.hpp"
#include "screens/ScreenFixture.hpp"

namespace {

using ludo::engine::GameObject;
using ludo::engine::Text;
using ludo::testsupport::ScreenFixture;
using ludo::ui::InformationView;

class InformationViewTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        board = &engine_->createObject("Board").addComponent<ludo::match::BoardView>();
        GameObject& root = engine_->createObject("InformationView");
        view = &root.addComponent<InformationView>();
        view->background = &root.addComponent<ludo::engine::Image>();
        view->popUp = &root.createChild("popUp");
        auto text = [&](const char* name, const char* initial) {
            auto& t = view->popUp->createChild(name).addComponent<Text>();
            t.text = initial;
            return &t;
        };
        view->gameName = text("gameName", "Classic");
        view->entryAmount = text("entryAmount", "");
        view->winAmount = text("winAmount", "");
        view->minplayer = text("minplayer", "");
        view->Maxplayer = text("Maxplayer", "");
        // Starting from scale 0 means the full size seen later can only come from the animation of
        // show().
        view->popUp->transform().setLocalScale(0.0f);
        root.setActive(false);
        // maxAmount is the number that entryAmount displays.
        board->gamePlayer.GAME.maxAmount = 10;
        board->gamePlayer.GAME.winAmount = 17.5f;
        board->gamePlayer.GAME.minPlayer = 2;
        board->gamePlayer.GAME.maxPlayer = 4;
        engine_->runFrames(1);
    }
    ludo::match::BoardView* board = nullptr;
    InformationView* view = nullptr;
};

TEST_F(InformationViewTest, ShowsTheTablesNumbersInPlainFormAndFadesTheShadeIn) {
    view->show();
    EXPECT_EQ(view->entryAmount->text, "10");
    EXPECT_EQ(view->winAmount->text, "17.5");
    EXPECT_EQ(view->minplayer->text, "2");
    EXPECT_EQ(view->Maxplayer->text, "4");
    EXPECT_EQ(view->gameName->text, "Classic") << "a normal table keeps its name";
    EXPECT_FLOAT_EQ(view->background->color.a, 0.0f);
    engine_->advance(0.3);
    EXPECT_NEAR(view->background->color.a, 0.7f, 1e-4f);
    EXPECT_NEAR(view->popUp->transform().localScale.x, 1.0f, 1e-4f);

    view->closeButton();
    engine_->advance(0.3);
    // One more frame after the fade leaves room for the view to switch itself off.
    engine_->runFrames(1);
    EXPECT_FALSE(view->gameObject().activeSelf());
    EXPECT_NEAR(view->background->color.a, 0.0f, 1e-4f);
}

TEST_F(InformationViewTest, AFriendsTableIsNamedPlayWithFriends) {
    // Has to be stored before show(), which picks the name. The other test stores no category and
    // keeps the name given in SetUp.
    ludo::engine::Prefs::instance().setInt("roomCategory", 1);
    view->show();
    EXPECT_EQ(view->gameName->text, "Play With Friends");
}

} // namespace
