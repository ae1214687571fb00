/*
 * Maps names to scene builders and replaces the active scene in two steps: loadSceneAsync only
 * records a name, and processPendingLoad later tears down the old scene, builds the new one and
 * makes it live. A second scene, live from construction, holds the roots that must outlast loads.
 */
#include "engine/core/SceneManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"

namespace ludo::engine {

SceneManager::SceneManager() : kept_(std::make_unique<Scene>("DontDestroyOnLoad")) {
    kept_->goLive();
}

SceneManager::~SceneManager() {
    shutdown();
}

void SceneManager::shutdown() {
    if (active_) {
        active_->teardown();
        active_.reset();
    }
    // Emptied but not freed, so find still works afterwards and the destructor can run shutdown
    // again.
    if (kept_) kept_->teardown();
}

void SceneManager::registerScene(std::string name, Builder builder) {
    // Registering a name again replaces its builder.
    builders_[std::move(name)] = std::move(builder);
}

bool SceneManager::hasScene(std::string_view name) const {
    return builders_.find(name) != builders_.end();
}

void SceneManager::loadSceneAsync(std::string name) {
    // Builders are never removed, so this check lets processPendingLoad use its lookup result
    // without testing it.
    if (!hasScene(name)) {
        Log::error("loadSceneAsync: no scene named '{}' is registered", name);
        return;
    }
    pending_ = std::move(name);
}

const std::string& SceneManager::activeSceneName() const {
    static const std::string none;
    return active_ ? active_->name() : none;
}

void SceneManager::dontDestroyOnLoad(GameObject& object) {
    // Only roots can move between scenes, so the whole tree around the object goes along.
    GameObject& r = object.root();
    Scene* home = r.scene();
    if (home == kept_.get()) return;
    if (!home) {
        Log::error("dontDestroyOnLoad: '{}' belongs to no scene", r.name());
        return;
    }
    auto owned = home->removeRoot(r);
    if (owned) kept_->adoptRoot(std::move(owned));
}

GameObject* SceneManager::find(std::string_view path) const {
    if (active_)
        if (auto* o = active_->find(path)) return o;
    return kept_->find(path);
}

bool SceneManager::processPendingLoad() {
    if (!pending_) return false;
    const std::string name = std::move(*pending_);
    // Cleared before any callback runs, so a load requested during teardown or building stays
    // pending for the next call.
    pending_.reset();
    if (active_) {
        active_->teardown();
        active_.reset();
    }
    active_ = std::make_unique<Scene>(name);
    auto it = builders_.find(name);
    if (Engine::exists()) Engine::instance().beginBuild();
    try {
        it->second(*active_);
    } catch (const std::exception& e) {
        // A scene whose builder threw keeps what was built so far, and still goes live and raises
        // sceneLoaded.
        Log::error("building scene '{}' failed: {}", name, e.what());
    }
    if (Engine::exists()) Engine::instance().endBuild();
    active_->goLive();
    // Objects made kept while the scene was built may have been waiting for their callbacks.
    for (std::size_t i = 0; i < kept_->roots().size(); ++i)
        kept_->roots()[i]->refreshActivity();
    sceneLoaded.raise(name);
    return true;
}

} // namespace ludo::engine
