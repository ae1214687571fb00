#include "ui/ShineEffect.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/tween/Tweens.hpp"

namespace ludo::ui {

void ShineEffect::start() {
    sweep();
}

void ShineEffect::onDestroy() {
    tween_.kill();
}

double ShineEffect::nextDelay() {
    // Either bound may be the larger one, as the layout gives them.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double d = MinDelay + (static_cast<double>(maxDelay) - MinDelay) * unit(random_);
    return std::max(0.0, d);
}

void ShineEffect::sweep() {
    if (!shine) return;
    delay_ = nextDelay();
    // The pause is the tween's own delay, so the glint keeps going while its object is hidden, like
    // any other animation; only destroying the glint or this effect ends it.
    engine::Weak<ShineEffect> self(this);
    tween_ = engine::Tweens::localMoveX(shine->transform(), offset, speed)
                 .setEase(engine::Ease::Linear)
                 .setDelay(delay_)
                 .setDecorative()
                 .onComplete([self] {
                     ShineEffect* me = self.get();
                     if (!me || !me->shine) return;
                     me->shine->transform().localPosition.x = -me->offset;
                     me->sweep();
                 });
}

} // namespace ludo::ui
