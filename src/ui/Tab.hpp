// Tab: marks a tab button of a tab bar. The tab's name is the name of its object.
#pragma once

#include <string>

#include "engine/core/Component.hpp"

namespace ludo::ui {

class Tab : public engine::Component {
public:
    const std::string& name() const;
};

} // namespace ludo::ui
