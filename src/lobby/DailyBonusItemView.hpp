// DailyBonusItemView: one day of the daily bonus ladder: its amount and the panel that lights up on
// today's day.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

namespace ludo::engine {
class Image;
class Text;
} // namespace ludo::engine

namespace ludo::lobby {

class DailyBonusItemView : public engine::Component {
public:
    engine::Text* chipsText = nullptr;
    engine::Image* dailyBonusPanel = nullptr;
    /// The panel's colour on every day but today's.
    engine::Color normalColor = engine::Color::white();
    /// The amount's colour on every day but today's, and on today's opaque white panel.
    engine::Color normalTextColor = engine::Color::white();
    engine::Color todayTextColor = engine::Color::black();
};

} // namespace ludo::lobby
