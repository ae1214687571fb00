// Component: behaviour attached to a GameObject.
//
// Lifecycle (fixed order): the constructor runs when the object tree is built, whatever the object's
// state (a screen sets its static instance there); awake() once, on the first activation of the
// object; onEnable()/onDisable() on every change of "active in hierarchy and enabled", always in
// pairs; start() once, before the first update(); update() and lateUpdate() every frame while enabled;
// onDestroy() once, after the final onDisable(). Deactivating or destroying the object stops its
// routines and delayed calls.
#pragma once

#include <functional>

#include "engine/core/Routine.hpp"
#include "engine/core/Tracked.hpp"

namespace ludo::engine {

class GameObject;
class Transform;
class Engine;

class Component : public Tracked {
public:
    Component();
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Active in hierarchy and enabled, with onEnable delivered.
    bool isActiveAndEnabled() const { return enabledDelivered_; }

    /// Starts a routine owned by this component; it runs at once up to its first wait.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();
    /// Calls fn after `seconds` of game time (a routine of this component, so it stops with it).
    RoutineHandle invoke(std::function<void()> fn, double seconds);
    void cancelInvokes();

protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

private:
    friend class GameObject;
    friend class Engine;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledDelivered_ = false;
    bool started_ = false;
    bool destroyed_ = false;
};

} // namespace ludo::engine
