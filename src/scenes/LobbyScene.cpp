#include "scenes/LobbyScene.hpp"

#include "engine/Scene.hpp"

namespace ludo::scenes {

void buildLobbyScene(engine::Scene& /*scene*/) {}

} // namespace ludo::scenes
