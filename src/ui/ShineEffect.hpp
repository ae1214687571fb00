// ShineEffect: a glint that sweeps across a picture. After a random pause between MinDelay and
// maxDelay seconds it moves `shine` linearly to x = offset (in its parent's space) over `speed`
// seconds, jumps back to x = -offset and waits again, for as long as the glint exists.
#pragma once

#include <cstdint>
#include <random>

#include "engine/core/Component.hpp"
#include "engine/tween/TweenHandle.hpp"

namespace ludo::engine {
class GameObject;
}

namespace ludo::ui {

class ShineEffect : public engine::Component {
public:
    engine::GameObject* shine = nullptr;
    float offset = 0;   ///< where a sweep ends; the next one starts at -offset
    float speed = 1;    ///< seconds per sweep
    float MinDelay = 0; ///< seconds
    float maxDelay = 0; ///< seconds

    /// Makes the random pauses repeatable.
    void seedRandom(std::uint32_t seed) { random_.seed(seed); }
    /// The pause before the sweep now pending or running (seconds).
    double currentDelay() const { return delay_; }

protected:
    void start() override;
    void onDestroy() override;

private:
    void sweep();
    double nextDelay();

    std::mt19937 random_{std::random_device{}()};
    engine::TweenHandle tween_;
    double delay_ = 0;
};

} // namespace ludo::ui
