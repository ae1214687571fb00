#include "scenes/SceneRegistry.hpp"

#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"

namespace ludo::scenes {

void registerAll(engine::SceneManager& scenes) {
    // The start-up screen fills this scene once it exists; until then it is empty.
    scenes.registerScene("SplashScreen", [](engine::Scene&) {});
}

} // namespace ludo::scenes
