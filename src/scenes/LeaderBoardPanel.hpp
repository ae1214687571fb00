// The leaderboard pop-up as scene content, bound to LeaderBoardView: the two period tabs, the list
// and its row template.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::lobby {
class LeaderBoardView;
}

namespace ludo::scenes {

/// The leaderboard ("LeaderBoardView"), hidden, as the next child of `canvas`.
lobby::LeaderBoardView& buildLeaderBoardPanel(engine::GameObject& canvas);

/// One row of the leaderboard, built under `parent` (the template of the list).
engine::GameObject& buildLeaderBoardRow(engine::GameObject& parent);

} // namespace ludo::scenes
