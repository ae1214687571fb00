/*
 * Assembles the free-coins widget from SceneKit helpers and hands the view pointers to its button
 * and clock text, so the view reaches both without searching the tree.
 */
#include "scenes/RewardVideoPanel.hpp"

#include "engine/ui/Button.hpp"
#include "lobby/rewardVideoOnLobbyView.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::Color;
using engine::GameObject;
using namespace kit;

lobby::rewardVideoOnLobbyView& buildRewardVideoWidget(GameObject& lobby) {
    GameObject& root = child(lobby, "rewardVideoOnLobbyView", 380, 470, 250, 420);
    auto& view = root.addComponent<lobby::rewardVideoOnLobbyView>();

    // The explicit glyph side of 100 replaces roundButton's default, which would be 200 * 0.55 =
    // 110.
    engine::Button& button = roundButton(root, "getCoinsButton", "Icons/video", 0, 0, 200, kGold, 100);
    button.setInteractable(false);
    view.getCoinsButton = &button;
    text(child(root, "Caption", 0, -140, 240, 60), "Free Coins", 38, {.color = kGold, .bold = true});

    GameObject& badge = child(root, "ClockBadge", 0, 145, 240, 70);
    image(badge, "", {.color = Color{0, 0, 0, 0.6f}, .taps = false}).setCornerRadii(35, 35, 35, 35);
    decor(child(badge, "Icon", -88, 0, 44, 44), "Icons/timer");
    view.rewardText = &text(child(badge, "rewardText", 22, 0, 180, 60), "", 40, {.bold = true});
    // A string wider than the 180-unit box runs on in one line instead of wrapping.
    view.rewardText->horizontalOverflow = engine::HorizontalWrapMode::Overflow;

    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
