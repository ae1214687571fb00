#include "scenes/SceneRegistry.hpp"

#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "scenes/BoardScene.hpp"
#include "scenes/LobbyScene.hpp"
#include "scenes/SplashScene.hpp"
#include "scenes/TouchAreas.hpp"

namespace ludo::scenes {

namespace {
/// A builder whose scene, once built, has tap areas a finger can hit (the kept objects too).
engine::SceneManager::Builder touchable(void (*build)(engine::Scene&), engine::SceneManager& scenes) {
    return [build, &scenes](engine::Scene& scene) {
        build(scene);
        widenTouchAreas(scene);
        widenTouchAreas(scenes.keptScene());
    };
}
} // namespace

void registerAll(engine::SceneManager& scenes) {
    scenes.registerScene("SplashScreen", touchable(&buildSplashScene, scenes));
    scenes.registerScene("LobbyScene", touchable(&buildLobbyScene, scenes));
    for (const char* board : {"Board", "LocalPlayerBoard", "withComputerPlayerBoard"})
        scenes.registerScene(board, touchable(&buildBoardScene, scenes));
}

} // namespace ludo::scenes
