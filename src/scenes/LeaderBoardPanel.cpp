/*
 * Builds the leaderboard pop-up and the row it is filled with. The view gets the scroll list's
 * content object as the parent for rows and a factory that builds one row, so rows are made on
 * demand and none exists after the build. A row carries its own LeaderBoardItem, whose pointers
 * lead to the texts and picture to fill in.
 */
#include "scenes/LeaderBoardPanel.hpp"

#include "engine/ui/Button.hpp"
#include "lobby/LeaderBoardItem.hpp"
#include "lobby/LeaderBoardView.hpp"
#include "lobby/LobbyView.hpp"
#include "scenes/SceneKit.hpp"
#include "scenes/ScrollList.hpp"

namespace ludo::scenes {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using namespace kit;

namespace {
constexpr float kRowWidth = 860;
constexpr float kRowHeight = 150;
} // namespace

// Rank, name and amount start empty and the picture starts as the lobby's default one, so a fresh
// row shows no player until its item is filled.
GameObject& buildLeaderBoardRow(GameObject& parent) {
    GameObject& row = child(parent, "LeaderBoardItem", 0, 0, kRowWidth, kRowHeight);
    auto& item = row.addComponent<lobby::LeaderBoardItem>();
    item.background = &decor(row, "", Color{1, 1, 1, 0.08f});
    item.background->setCornerRadii(24, 24, 24, 24);
    item.rank = &text(child(row, "rank", -370, 0, 100, 70), "", 46, {.color = kGold, .bold = true});
    GameObject& pic = child(row, "pic", -250, 0, 110, 110);
    item.pic = &decor(pic, lobby::LobbyView::defaultPicture);
    // A radius of 55 is half of the 110 wide picture, which makes it round; change both together.
    item.pic->setCornerRadii(55, 55, 55, 55);
    item.name = &text(child(row, "name", -10, 0, 340, 70), "", 42, {.alignment = TextAnchor::MiddleLeft});
    decor(child(row, "Coin", 200, 0, 56, 56), "Ui/coin");
    item.amount = &text(child(row, "amount", 330, 0, 190, 70), "", 42,
                        {.alignment = TextAnchor::MiddleLeft, .color = kGold, .bold = true});
    // Long amounts and names run on past their boxes instead of wrapping, as the row has height
    // for one line only.
    item.amount->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    item.name->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    return row;
}

lobby::LeaderBoardView& buildLeaderBoardPanel(GameObject& canvas) {
    GameObject& root = canvas.createChild("LeaderBoardView");
    shade(root, 0.7f);
    auto& view = root.addComponent<lobby::LeaderBoardView>();

    GameObject& popUp = child(root, "popUp", 0, 0, 980, 1560);
    image(popUp, "Ui/panel");
    popUp.transform().setLocalScale(0.0f);
    view.popUp = &popUp;

    GameObject& header = child(popUp, "Header", 0, 690, 900, 150);
    image(header, "Ui/header");
    text(child(header, "Title", 0, 4, 600, 100), "Leaderboard", 56, {.bold = true});
    view.closeBtn = &roundButton(header, "closeButton", "Icons/close", 380, 0, 144, kRed, 64);

    // The running period is this week, the last one the week before (the operator's periods).
    view.runningTab = &labelButton(popUp, "runningTab", "Ui/button-blue", "This Week", -215, 520, 420, 144,
                                   {.icon = "Icons/trophy"});
    view.lastTab = &labelButton(popUp, "lastTab", "Ui/button-orange", "Last Week", 215, 520, 420, 144,
                                {.icon = "Icons/leaderboard"});

    ScrollList list = scrollList(popUp, "List", 0, -120, 900, 1100);
    // The content object, not the list itself, is the parent, so that rows scroll with it.
    view.parent = &list.content;
    // The lambda captures nothing, so it does not depend on this call's locals. Each row is built
    // at 0, 0, so its place in the list must be set elsewhere.
    view.itemPrefeb = [](GameObject& parent) -> GameObject& { return buildLeaderBoardRow(parent); };

    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
