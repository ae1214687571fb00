// Scene: the root objects of one loaded scene (or of the kept objects that survive loads).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ludo::engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    GameObject& createRoot(std::string name);
    void adoptRoot(std::unique_ptr<GameObject> root);
    std::unique_ptr<GameObject> removeRoot(GameObject& root);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    /// "Root/Child/..." from one of the roots, or nullptr.
    GameObject* find(std::string_view path) const;

    /// Objects of a live scene receive their lifecycle callbacks; a scene under construction is not live.
    bool live() const { return live_; }
    void goLive();
    /// Delivers onDisable then onDestroy to every object, then frees them.
    void teardown();

private:
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    bool live_ = false;
};

} // namespace ludo::engine
