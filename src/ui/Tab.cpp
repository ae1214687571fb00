/*
 * Passes on the owning object's name by reference, keeping no copy.
 */
#include "ui/Tab.hpp"

#include "engine/core/GameObject.hpp"

namespace ludo::ui {

const std::string& Tab::name() const {
    return gameObject().name();
}

} // namespace ludo::ui
