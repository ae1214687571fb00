// LoaderView: covers the screen with a short text while a request is under way. It closes itself 15 s
// after every show, the client's only limit on an answer that never comes.
#pragma once

#include <string>

#include "engine/core/Component.hpp"

namespace ludo::engine {
class Text;
}

namespace ludo::ui {

class LoaderView : public engine::Component {
public:
    static LoaderView* instance;
    static constexpr double selfHideSeconds = 15.0;

    LoaderView();
    ~LoaderView() override;

    engine::Text* message = nullptr;

    /// Shows the loader with `msg` and schedules a hide 15 s ahead (each show adds one).
    void show(const std::string& msg);
    /// Hides it at once and cancels every scheduled hide.
    void hide();
};

} // namespace ludo::ui
