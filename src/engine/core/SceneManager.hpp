// SceneManager: a registry of scene builders by name, the active scene, and the kept objects.
//
// loadSceneAsync(name) completes at the end of the current frame (before the next one begins): the
// old scene's objects are disabled and destroyed, then the new scene is built and goes live. Objects
// handed to dontDestroyOnLoad live in a separate kept scene that is never torn down by a load.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.hpp"
#include "engine/core/Scene.hpp"

namespace ludo::engine {

class GameObject;

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    SceneManager();
    ~SceneManager();

    void registerScene(std::string name, Builder builder);
    bool hasScene(std::string_view name) const;
    /// Requests a load; an unknown name is logged and ignored. A later request in the same frame wins.
    void loadSceneAsync(std::string name);
    bool loadPending() const { return pending_.has_value(); }

    /// The name of the active scene ("" before the first load).
    const std::string& activeSceneName() const;
    Scene* activeScene() const { return active_.get(); }
    Scene& keptScene() { return *kept_; }
    /// Moves the root of `object` into the kept scene.
    void dontDestroyOnLoad(GameObject& object);

    /// Active scene first, then the kept objects.
    GameObject* find(std::string_view path) const;

    /// Raised after a scene has been built and gone live, with its name.
    Event<const std::string&> sceneLoaded;

    /// Engine: completes a pending load. Returns whether a scene was loaded.
    bool processPendingLoad();
    /// Engine: tears everything down (at exit).
    void shutdown();

private:
    std::map<std::string, Builder, std::less<>> builders_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> kept_;
    std::optional<std::string> pending_;
};

} // namespace ludo::engine
