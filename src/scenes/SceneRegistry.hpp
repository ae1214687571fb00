// The scenes of the game, registered by name with the engine's scene manager.
#pragma once

namespace ludo::engine {
class SceneManager;
}

namespace ludo::scenes {

/// The scene the program loads first.
inline constexpr const char* firstScene = "SplashScreen";

/// Registers the builder of every scene.
void registerAll(engine::SceneManager& scenes);

} // namespace ludo::scenes
