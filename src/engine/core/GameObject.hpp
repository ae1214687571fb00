// GameObject: a named node of the scene tree with a transform and components.
//
// Parents own their children; the order of the children is the draw order (the last is drawn on
// top). destroy() is deferred to the end of the frame. Paths are names joined by "/".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/core/Transform.hpp"

namespace ludo::engine {

class Scene;

namespace detail {
/// The object a component under construction belongs to (read by Component's constructor).
inline thread_local GameObject* constructingOwner = nullptr;
} // namespace detail

class GameObject : public Tracked {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Activity.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool on);

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    Scene* scene() const;
    GameObject& root();
    /// Creates a child at the end of the children (drawn on top of its siblings).
    GameObject& createChild(std::string name);
    /// Moves this object under `newParent` (nullptr: a root of its scene). With worldPositionStays
    /// the world position, rotation and scale are kept; otherwise the local values are.
    void setParent(GameObject* newParent, bool worldPositionStays = false);
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsLastSibling();
    void setAsFirstSibling();
    /// A descendant by relative path ("Panel/Close"), or nullptr.
    GameObject* find(std::string_view path) const;
    /// The first descendant (depth first) with this name, or nullptr.
    GameObject* findDeep(std::string_view name) const;
    /// Names from the root down, joined by "/".
    std::string path() const;
    bool isChildOf(const GameObject& other) const;

    // Components.
    template <class T, class... A> T& addComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        GameObject* prev = detail::constructingOwner;
        detail::constructingOwner = this;
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        detail::constructingOwner = prev;
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive);
        return out;
    }
    template <class T> T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Schedules this object (and its children) for destruction at the end of the frame.
    void destroy();
    bool destroying() const { return destroying_; }

private:
    friend class Scene;
    friend class SceneManager;
    friend class Engine;
    friend class Component;

    void attach(std::unique_ptr<Component> c);
    template <class T> void collect(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_)
            ch->template collect<T>(out, includeInactive);
    }
    std::unique_ptr<GameObject> detach();
    /// Brings every component's callbacks in line with the current activity (recursively).
    void refreshActivity();
    void deliverDisable();
    void deliverDestroy();
    bool live() const;

    std::string name_;
    Transform transform_;
    bool active_ = true;
    bool destroying_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr; ///< set on roots only
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace ludo::engine
