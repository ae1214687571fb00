// TouchAreas: a finger covers more than a small button. After a scene is built, every control whose
// drawn, tap-catching area is less than `minTouch` logical pixels across in either direction gets an
// invisible child that catches taps over that much around its centre; what is drawn stays as it is.
#pragma once

namespace ludo::engine {
class GameObject;
class Scene;
} // namespace ludo::engine

namespace ludo::scenes {

/// 48 dp in the 1080 x 1920 canvas.
inline constexpr float minTouch = 144.0f;

/// Widens the tap areas of every control at or under `root` (shown or hidden). Running it again adds
/// nothing.
void widenTouchAreas(engine::GameObject& root);
/// The same for every root of `scene`.
void widenTouchAreas(engine::Scene& scene);

} // namespace ludo::scenes
