/*
 * Holds the selected object through a weak reference and empties all four input queues whenever
 * input is processed.
 */
#include "engine/EventSystem.hpp"

#include "engine/GameObject.hpp"

namespace ludo::engine {

GameObject* EventSystem::currentSelectedGameObject() const {
    return selected_.get();
}
void EventSystem::setSelectedGameObject(GameObject* o) {
    selected_ = Weak<GameObject>(o);
}

void EventSystem::processInput() {
    pointers_.clear();
    wheels_.clear();
    texts_.clear();
    keys_.clear();
}

} // namespace ludo::engine
