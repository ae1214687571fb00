// The start-up scene ("SplashScreen"): the session hub with its log viewer, and the start-up screen.
#pragma once

namespace ludo::engine {
class Scene;
}

namespace ludo::scenes {

/// Builds the start-up scene's object tree into `scene`.
void buildSplashScene(engine::Scene& scene);

} // namespace ludo::scenes
