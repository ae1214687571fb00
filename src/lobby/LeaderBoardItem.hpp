// LeaderBoardItem: one row of the leaderboard: rank, name, amount and picture over its background.
#pragma once

#include "engine/core/Component.hpp"

namespace ludo::engine {
class Image;
class Text;
} // namespace ludo::engine

namespace ludo::lobby {

class LeaderBoardItem : public engine::Component {
public:
    engine::Text* rank = nullptr;
    engine::Text* name = nullptr;
    engine::Text* amount = nullptr;
    engine::Image* pic = nullptr;
    engine::Image* background = nullptr;
};

} // namespace ludo::lobby
