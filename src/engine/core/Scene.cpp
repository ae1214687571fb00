/*
 * Owns the root objects of a scene and takes them from construction to teardown. The list and each
 * root's scene_ pointer change together: createRoot and adoptRoot set it, removeRoot clears it and
 * passes ownership out.
 */
#include "engine/core/Scene.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"

namespace ludo::engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    roots_.clear();
}

GameObject& Scene::createRoot(std::string name) {
    auto o = std::make_unique<GameObject>(std::move(name));
    o->scene_ = this;
    GameObject& ref = *o;
    roots_.push_back(std::move(o));
    return ref;
}

void Scene::adoptRoot(std::unique_ptr<GameObject> root) {
    root->scene_ = this;
    root->parent_ = nullptr;
    roots_.push_back(std::move(root));
}

std::unique_ptr<GameObject> Scene::removeRoot(GameObject& root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &root; });
    if (it == roots_.end()) return nullptr;
    auto out = std::move(*it);
    roots_.erase(it);
    out->scene_ = nullptr;
    return out;
}

GameObject* Scene::find(std::string_view path) const {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    if (path.empty()) return nullptr;
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r.get();
        // For "/Canvas/Panel/Close" the root must be named "Canvas" and is asked for
        // "Panel/Close". Roots may share a name, so a miss moves on to the next.
        if (auto* f = r->find(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

void Scene::goLive() {
    live_ = true;
    // Walks by index and rereads the size, because callbacks may add roots.
    for (std::size_t i = 0; i < roots_.size(); ++i)
        roots_[i]->refreshActivity();
}

void Scene::teardown() {
    live_ = false;
    for (std::size_t i = roots_.size(); i-- > 0;) {
        // Callbacks may remove roots, so the index is checked again. All roots are disabled, last
        // to first, before the first is told of its destruction.
        if (i < roots_.size()) roots_[i]->deliverDisable();
    }
    for (std::size_t i = roots_.size(); i-- > 0;) {
        if (i < roots_.size()) roots_[i]->deliverDestroy();
    }
    roots_.clear();
}

} // namespace ludo::engine
