// ChatBox: one message row of the support chat: the bubble ("LeftBox") with the message and its time.
#pragma once

#include "engine/core/Component.hpp"

namespace ludo::engine {
class HorizontalLayoutGroup;
class Image;
class Text;
} // namespace ludo::engine

namespace ludo::lobby {

class ChatBox : public engine::Component {
public:
    engine::HorizontalLayoutGroup* layout = nullptr; ///< places the bubble left or right in the row
    engine::Image* LeftBox = nullptr;
    engine::Text* MessageText = nullptr;
    engine::Text* TimeText = nullptr;
};

} // namespace ludo::lobby
