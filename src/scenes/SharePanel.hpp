// The lobby's sharing and rating screens as scene content: they have no layout of their own (the
// platform's share sheet and review prompt are the visible part), only an object to live on.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::scenes {

/// The share and rating views on one object under `canvas`.
void buildShareViews(engine::GameObject& canvas);

} // namespace ludo::scenes
