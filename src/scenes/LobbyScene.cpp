/*
 * Assembles the whole lobby scene under one canvas, with the lobby built first because several
 * later builders take it or are stored in its fields. Most panels add themselves to the canvas and
 * their returned views are dropped here, so the canvas tree is what keeps them. The order of calls
 * is also the order of siblings, with the shared message and loader views at the end.
 */
#include "scenes/LobbyScene.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "lobby/LobbyView.hpp"
#include "scenes/AppSettingPanel.hpp"
#include "scenes/ChangePasswordPanel.hpp"
#include "scenes/DailyBonusPanel.hpp"
#include "scenes/DialogPrefabs.hpp"
#include "scenes/ForgotPasswordPanel.hpp"
#include "scenes/KycPanel.hpp"
#include "scenes/LanguagePanel.hpp"
#include "scenes/LeaderBoardPanel.hpp"
#include "scenes/LobbyExitPanel.hpp"
#include "scenes/LobbyPanel.hpp"
#include "scenes/LocalPlayerForSinglePanel.hpp"
#include "scenes/LoginPanel.hpp"
#include "scenes/PlayerNotFoundPanel.hpp"
#include "scenes/PrivateTablePanel.hpp"
#include "scenes/ProfilePanel.hpp"
#include "scenes/RewardVideoPanel.hpp"
#include "scenes/SceneKit.hpp"
#include "scenes/SelectionPanel.hpp"
#include "scenes/SettingPanel.hpp"
#include "scenes/SharePanel.hpp"
#include "scenes/SignUpPanel.hpp"
#include "scenes/SupportChatPanel.hpp"
#include "scenes/WalletPanels.hpp"

namespace ludo::scenes {

using engine::Color;
using engine::GameObject;
using Key = ui::TextLocalization::Key;
using namespace kit;

void buildLobbyScene(engine::Scene& scene) {
    ensureRunObjects(scene);
    GameObject& canvas = place(scene.createRoot("LobbyCanvas"), 0, 0, 1080, 1920);
    image(canvas, "", {.color = kNavy});
    // The rays are wider than the canvas, -700 to 700 against -540 to 540, and are added before
    // the lobby so that they come ahead of it among the siblings.
    decor(child(canvas, "Rays", 0, 380, 1400, 1400), "Ui/rays", Color{1, 1, 1, 0.35f});

    lobby::LobbyView& lobby = buildLobbyPanel(canvas);
    // The six flags are matched by position and all are bools, so swapping two still compiles and
    // quietly gives another panel. The four calls share one builder and differ only in these
    // values.
    lobby.selectColorAndPlayerPanel =
        &buildSelectionPanel(canvas, {"selectColorAndPlayerPanel", "Play Online", Key::online_multiplayer,
                                      true, false, false, true, true, false});
    lobby.PrivateTablePlayerSeclectPanel =
        &buildSelectionPanel(canvas, {"PrivateTablePlayerSeclectPanel", "Play with Friends",
                                      Key::play_with_friend, false, false, false, false, false, true});
    lobby.withComputerPlayerSeclectPanel =
        &buildSelectionPanel(canvas, {"withComputerPlayerSeclectPanel", "Vs Computer", Key::vs_computer, true,
                                      true, false, false, false, false});
    lobby.localPlayerSeclectPanel =
        &buildSelectionPanel(canvas, {"localPlayerSeclectPanel", "Pass & Play", Key::local_multiplayer, false,
                                      false, true, false, false, false});
    buildPrivateTablePanel(canvas);
    buildLocalPlayerForSinglePanel(canvas);
    buildLobbyExitPanel(canvas, lobby);
    buildSettingPanel(canvas, SettingPanelPlace::lobby);
    buildAppSettingPanel(canvas);
    buildLanguagePanel(canvas);
    // The login panel is an argument here, so it is built before the sign-up panel, which receives
    // it.
    buildSignUpPanel(canvas, buildLoginPanel(canvas, lobby), lobby);
    buildForgotPasswordPanel(canvas);
    buildChangePasswordPanel(canvas);
    // This one hangs under the lobby rather than the canvas, so deactivating the lobby hides it
    // too.
    buildRewardVideoWidget(lobby.gameObject());
    buildDailyBonusPanel(canvas);
    buildLeaderBoardPanel(canvas);
    buildSupportChatPanel(canvas);
    buildProfilePanel(canvas);
    buildKycPanel(canvas);
    buildAddCashPanel(canvas);
    buildWithdrawalPanel(canvas);
    buildWebViewPanel(canvas);

    // Add new screens above this point, so that these shared dialogs keep their place after them.
    buildShareViews(canvas);
    buildRequirePlayerNotFoundView(canvas);
    buildInformationView(canvas);
    buildMessageView(canvas);
    buildLoaderView(canvas);
}

} // namespace ludo::scenes
