#include "engine/ui/Text.hpp"

namespace ludo::engine {

// Labels rarely take taps; a label over a button must not swallow the button's hits.
Text::Text() {
    raycastTarget = false;
}

Text::Text(std::string initial) : Text() {
    text = std::move(initial);
}

} // namespace ludo::engine
