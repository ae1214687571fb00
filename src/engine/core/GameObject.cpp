/*
 * Implements the object tree: ownership, lookup and the delivery of component callbacks. A parent
 * owns its children and a scene owns its roots, so only a root's scene pointer counts and queries
 * climb to the root first. Changes to the tree or to the active flag end in refreshActivity(),
 * which compares the wanted state with what each component has been told. While a template is
 * being built that step is skipped, and the engine runs it once the tree is complete.
 */
#include "engine/core/GameObject.hpp"

#include <algorithm>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"

namespace ludo::engine {

namespace {
bool buildingNow() {
    return Engine::exists() && Engine::instance().building();
}
} // namespace

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    // Children first, then the components in reverse order of their addition.
    children_.clear();
    while (!components_.empty())
        components_.pop_back();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

// A tree whose root belongs to no scene is not live, so its components get no awake() or
// onEnable().
bool GameObject::live() const {
    const GameObject* r = this;
    while (r->parent_)
        r = r->parent_;
    return r->scene_ && r->scene_->live();
}

Scene* GameObject::scene() const {
    const GameObject* r = this;
    while (r->parent_)
        r = r->parent_;
    return r->scene_;
}

GameObject& GameObject::root() {
    GameObject* r = this;
    while (r->parent_)
        r = r->parent_;
    return *r;
}

void GameObject::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    if (!buildingNow()) refreshActivity();
}

GameObject& GameObject::createChild(std::string name) {
    auto child = std::make_unique<GameObject>(std::move(name));
    child->parent_ = this;
    GameObject& ref = *child;
    children_.push_back(std::move(child));
    return ref;
}

// Hands ownership to the caller, and dropping the result destroys the object. No callbacks are
// delivered here; setParent() and runDestroys() see to those.
std::unique_ptr<GameObject> GameObject::detach() {
    if (parent_) {
        auto& list = parent_->children_;
        auto it = std::find_if(list.begin(), list.end(), [this](auto& c) { return c.get() == this; });
        if (it == list.end()) return nullptr;
        auto self = std::move(*it);
        list.erase(it);
        parent_ = nullptr;
        return self;
    }
    if (scene_) {
        Scene* s = scene_;
        auto self = s->removeRoot(*this);
        scene_ = nullptr;
        return self;
    }
    return nullptr;
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Without this test the object would end up inside its own subtree, with nothing outside
    // owning it.
    if (newParent && (newParent == this || newParent->isChildOf(*this))) {
        Log::error("setParent: '{}' cannot become a child of its own descendant '{}'", name_,
                   newParent->name_);
        return;
    }
    // Scene and world pose are read before detach(), which clears the links they are derived from.
    Scene* home = scene();
    if (!newParent && !home) {
        Log::error("setParent: '{}' has no scene to become a root of", name_);
        return;
    }
    const Vec3 worldPos = transform_.position();
    const float worldRot = transform_.rotation();
    const Vec3 worldScale = transform_.lossyScale();
    auto self = detach();
    if (!self) {
        Log::error("setParent: '{}' is not owned by a parent or a scene", name_);
        return;
    }
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(std::move(self));
    } else {
        home->adoptRoot(std::move(self));
    }
    if (worldPositionStays) {
        transform_.setPosition(worldPos);
        transform_.setRotation(worldRot);
        const Vec3 ps = parent_ ? parent_->transform_.lossyScale() : Vec3{1, 1, 1};
        // Local scale is world scale divided by the new parent's: world 2 under a parent of 4
        // gives 0.5. On an axis where the parent's scale is 0, the world value is kept.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        transform_.localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    if (!buildingNow()) refreshActivity();
}

int GameObject::siblingIndex() const {
    if (!parent_) {
        if (!scene_) return 0;
        auto& roots = scene_->roots();
        for (std::size_t i = 0; i < roots.size(); ++i)
            if (roots[i].get() == this) return static_cast<int>(i);
        return 0;
    }
    auto& list = parent_->children_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

// The index is the final position, counted after removal: moving A to 2 in A B C D gives B C A D.
// Out-of-range values are clamped, and roots are left where they are.
void GameObject::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& list = parent_->children_;
    const int from = siblingIndex();
    const int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == to) return;
    auto self = std::move(list[from]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(self));
}

void GameObject::setAsLastSibling() {
    if (parent_) setSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}
void GameObject::setAsFirstSibling() {
    setSiblingIndex(0);
}

// Empty segments are skipped, so "a//b/" equals "a/b" and an empty path returns this object. The
// first child with a matching name is taken without backtracking: if it lacks the next segment the
// result is null, even when a later sibling of the same name has it. Inactive objects are found
// too.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (auto& c : cur->children_) {
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

// Depth first, so a match inside an earlier child wins over a later direct child.
GameObject* GameObject::findDeep(std::string_view name) const {
    for (auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (auto* f = c->findDeep(name)) return f;
    }
    return nullptr;
}

std::string GameObject::path() const {
    if (!parent_) return name_;
    return parent_->path() + "/" + name_;
}

bool GameObject::isChildOf(const GameObject& other) const {
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

// On a live, active object, awake() and onEnable() run before this returns.
void GameObject::attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    components_.push_back(std::move(c));
    if (!buildingNow()) refreshActivity();
}

// Brings the callbacks in line with the current state, own components before children. Each
// callback may deactivate, move or destroy the object, so the condition is worked out again after
// each one and the walk turns into a disable when it fails. Loops use indices because callbacks
// may add components or children and so reallocate the vectors.
void GameObject::refreshActivity() {
    auto wanted = [this] { return !destroying_ && live() && activeInHierarchy(); };
    if (!wanted()) {
        deliverDisable();
        return;
    }
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (!c.awoken_) {
            // Flags are set before the callbacks, so a nested refresh does not deliver them again.
            // awake() also runs for a component that is disabled; onEnable() waits until it is
            // enabled.
            c.awoken_ = true;
            c.awake();
            if (!wanted()) return deliverDisable();
        }
        if (c.enabled_ && !c.enabledDelivered_) {
            c.enabledDelivered_ = true;
            c.onEnable();
            if (!wanted()) return deliverDisable();
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        children_[i]->refreshActivity();
        if (!wanted()) return deliverDisable();
    }
}

// Runs in the reverse of activation order: children first, then components from last to first.
// Repeating it is harmless, since onDisable() goes only to components whose onEnable() was
// delivered.
void GameObject::deliverDisable() {
    for (std::size_t i = children_.size(); i-- > 0;) {
        // An onDisable() handler may have removed siblings, so the index is checked again.
        if (i < children_.size()) children_[i]->deliverDisable();
    }
    for (std::size_t i = components_.size(); i-- > 0;) {
        Component& c = *components_[i];
        // A deactivated object's routines and delayed calls stop with it.
        if (Engine::exists()) Engine::instance().routines().stopOwner(&c);
        if (c.enabledDelivered_) {
            c.enabledDelivered_ = false;
            c.onDisable();
        }
    }
}

// runDestroys() calls deliverDisable() first, which puts the final onDisable() ahead of
// onDestroy(). A component that never woke gets no onDestroy().
void GameObject::deliverDestroy() {
    for (std::size_t i = children_.size(); i-- > 0;)
        children_[i]->deliverDestroy();
    for (std::size_t i = components_.size(); i-- > 0;) {
        Component& c = *components_[i];
        if (c.destroyed_) continue;
        c.destroyed_ = true;
        if (c.awoken_) c.onDestroy();
    }
}

// Only queues the object; its memory stays valid until the destroy phase of a frame.
void GameObject::destroy() {
    if (destroying_) return;
    if (Engine::exists()) Engine::instance().scheduleDestroy(*this);
}

} // namespace ludo::engine
