// The update and maintenance dialog as scene content, bound to AppSettingView.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::ui {
class AppSettingView;
}

namespace ludo::scenes {

/// The dialog, hidden, as the last child of `canvas`.
ui::AppSettingView& buildAppSettingPanel(engine::GameObject& canvas);

} // namespace ludo::scenes
