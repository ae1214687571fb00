/*
 * Builds the daily bonus pop-up: a header, seven day items in a grid and a claim button, all bound
 * to the DailyBonusView on the root. One helper makes each day item, so the wide seventh differs
 * from the others only in its size, place and coin image. The items are stored by day minus one.
 * Amounts are left empty here, and the root is hidden at the end.
 */
#include "scenes/DailyBonusPanel.hpp"

#include <string>

#include "engine/ui/Button.hpp"
#include "lobby/DailyBonusItemView.hpp"
#include "lobby/DailyBonusView.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::Color;
using engine::GameObject;
using lobby::DailyBonusItemView;
using namespace kit;

namespace {

/// The days other than today: a faint panel; today's turns opaque white.
const Color kDayPanel{1, 1, 1, 0.18f};

// Builds one day item centred at x, y. The label and the amount are placed from the item's height,
// so any size works: with height 290 they sit at 103 and -101. Both sets of text colours are
// stored on the item, but the amount is drawn in the normal one at first.
DailyBonusItemView& dayItem(GameObject& parent, int day, float x, float y, float width, float height) {
    GameObject& o = child(parent, "Day" + std::to_string(day), x, y, width, height);
    auto& item = o.addComponent<DailyBonusItemView>();
    item.normalColor = kDayPanel;
    item.dailyBonusPanel = &decor(o, "", kDayPanel);
    item.dailyBonusPanel->setCornerRadii(28, 28, 28, 28);
    text(child(o, "DayLabel", 0, height / 2 - 42, width - 20, 56), "Day " + std::to_string(day), 40,
         {.color = Color::rgba8(232, 150, 20), .bold = true});
    decor(child(o, "Coins", 0, 0, 100, 100), day == lobby::DailyBonusView::kDays ? "Ui/coins" : "Ui/coin");
    item.chipsText = &text(child(o, "chipsText", 0, -height / 2 + 44, width - 20, 60), "", 44,
                           {.color = Color::white(), .bold = true});
    item.normalTextColor = Color::white();
    item.todayTextColor = kInk;
    return item;
}

} // namespace

lobby::DailyBonusView& buildDailyBonusPanel(GameObject& canvas) {
    GameObject& root = canvas.createChild("DailyBonusView");
    shade(root, 0.7f);
    auto& view = root.addComponent<lobby::DailyBonusView>();

    GameObject& popUp = child(root, "popUp", 0, 0, 980, 1380);
    image(popUp, "Ui/panel");
    // Zero scale keeps the pop-up unseen until it is enlarged through view.popUp; activating the
    // root alone shows just the shade.
    popUp.transform().setLocalScale(0.0f);
    view.popUp = &popUp;

    GameObject& header = child(popUp, "Header", 0, 600, 900, 150);
    image(header, "Ui/header");
    text(child(header, "Title", 0, 4, 600, 100), "Daily Bonus", 56, {.bold = true});
    view.closeButton = &roundButton(header, "closeButton", "Icons/close", 380, 0, 144, kRed, 64);
    localize(*header.find("Title"), ui::TextLocalization::Key::daily_bonus);

    // Days 1 to 6 in two rows of three, the big seventh day under them.
    constexpr float w = 270, h = 290, gap = 20;
    for (int i = 0; i < 6; ++i) {
        // Subtracting 1 centres the three columns at -290, 0 and 290. For i = 4 the item is Day5,
        // at x = 0 and y = 360 - 310 = 50.
        const float x = (static_cast<float>(i % 3) - 1) * (w + gap);
        const float y = 360 - static_cast<float>(i / 3) * (h + gap);
        view.dailyBonusItemView[i] = &dayItem(popUp, i + 1, x, y, w, h);
    }
    // The seventh item spans all three columns: 3 * 270 + 2 * 20 = 850 wide, in the third row at y
    // = -260.
    DailyBonusItemView& seventh = dayItem(popUp, 7, 0, 360 - 2 * (h + gap), 3 * w + 2 * gap, h);
    view.dailyBonusItemView[6] = &seventh;
    // The lookup result is used without a null check, so this name must match the child created in
    // dayItem.
    view.dayText = seventh.gameObject().find("DayLabel")->getComponent<engine::Text>();

    view.claimReward = &labelButton(popUp, "claimReward", "Ui/button-green", "Claim", 0, -545, 560, 150,
                                    {.icon = "Icons/gift", .fontSize = 50});

    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
