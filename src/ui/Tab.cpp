#include "ui/Tab.hpp"

#include "engine/GameObject.hpp"

namespace ludo::ui {

const std::string& Tab::name() const {
    return gameObject().name();
}

} // namespace ludo::ui
