// The daily bonus pop-up as scene content, bound to DailyBonusView: seven day items, the claim button.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::lobby {
class DailyBonusView;
}

namespace ludo::scenes {

/// The daily bonus pop-up ("DailyBonusView"), hidden, as the next child of `canvas`.
lobby::DailyBonusView& buildDailyBonusPanel(engine::GameObject& canvas);

} // namespace ludo::scenes
