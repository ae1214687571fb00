// The settings pop-up as scene content: switches for sound, music and vibration and the list of
// entries, bound to SettingView. The lobby's copy carries every entry; a board's copy leaves out those
// that lead into the lobby (language, KYC, withdrawals, support chat).
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::ui {
class SettingView;
}

namespace ludo::scenes {

enum class SettingPanelPlace { lobby, board };

/// The settings screen, hidden, as the last child of `canvas`.
ui::SettingView& buildSettingPanel(engine::GameObject& canvas, SettingPanelPlace where);

} // namespace ludo::scenes
