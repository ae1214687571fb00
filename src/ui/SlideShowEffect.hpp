// SlideShowEffect: a picture carousel. Two slots side by side in "Context"; every slideInterval
// seconds of real time the first slot moves to the end, so the upcoming picture shows, and the next
// picture is loaded into the new second slot. Taps report the index of the picture shown on one
// event shared by every carousel.
#pragma once

#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Routine.hpp"
#include "engine/resources/Sprite.hpp"

namespace ludo::engine {
class GameObject;
class Image;
} // namespace ludo::engine

namespace ludo::ui {

class SlideShowEffect : public engine::Component {
public:
    enum class Orientation { VERTICAL = 0, HORIZONTAL = 1 };
    enum class SlideType { IMAGE = 0, BUTTON = 1 };

    /// Raised by every carousel with the index of the picture shown when it was tapped.
    static engine::Event<int> OnClick;

    std::vector<engine::SpritePtr> sprites;
    bool isAutoSlide = true;
    int slideInterval = 3; ///< seconds
    Orientation orientation = Orientation::HORIZONTAL;
    SlideType slideType = SlideType::IMAGE;
    int cIndex = 0; ///< the picture in the second (upcoming) slot

    // The two slots, made when the carousel starts.
    engine::Image* img1 = nullptr;
    engine::Image* img2 = nullptr;

    /// A tap on either picture: OnClick with the index of the one shown.
    void buttonClick();

protected:
    void start() override;
    void onEnable() override;

private:
    void build();
    void loadNextImage();
    void step();
    engine::Routine stepping();
    engine::GameObject* context() const;

    bool started_ = false;
    bool built_ = false;
    engine::RoutineHandle stepper_;
    std::vector<engine::Subscription> clicks_;
};

} // namespace ludo::ui
