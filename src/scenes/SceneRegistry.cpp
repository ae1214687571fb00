#include "scenes/SceneRegistry.hpp"

#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "scenes/BoardScene.hpp"
#include "scenes/LobbyScene.hpp"
#include "scenes/SplashScene.hpp"

namespace ludo::scenes {

void registerAll(engine::SceneManager& scenes) {
    scenes.registerScene("SplashScreen", &buildSplashScene);
    scenes.registerScene("LobbyScene", &buildLobbyScene);
    for (const char* board : {"Board", "LocalPlayerBoard", "withComputerPlayerBoard"})
        scenes.registerScene(board, &buildBoardScene);
}

} // namespace ludo::scenes
