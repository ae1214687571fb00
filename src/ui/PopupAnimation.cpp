/*
 * Runs the scale tweens that open and close pop-up panels, and the fade of the shade behind them.
 * Before a new tween starts on a panel or shade, those already on it are killed, so the latest
 * call wins. When there is a panel to shrink, the dialog is deactivated only after the shrink has
 * finished.
 */
#include "ui/PopupAnimation.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Image.hpp"

namespace ludo::ui {

using engine::Sequence;
using engine::Tweens;

namespace {

// Fades a shade to `alpha`, stopping a fade still running.
void fadeShade(engine::Image* shade, float alpha, double seconds) {
    if (!shade) return;
    Tweens::kill(*shade);
    (void)Tweens::fade(
        *shade, [shade] { return shade->color; }, [shade](engine::Color c) { shade->color = c; }, alpha,
        seconds);
}

} // namespace

Sequence PopupAnimation::popIn(engine::GameObject& popUp, std::function<void()> done) {
    Tweens::kill(popUp.transform());
    Sequence s = Tweens::sequence();
    // From scale 0 the path is 0 to 0.8 to 1.2 to 1, in 3 x 0.125 = 0.375 s.
    s.append(Tweens::scale(popUp.transform(), 0.8f, stepSeconds))
        .append(Tweens::scale(popUp.transform(), 1.2f, stepSeconds))
        .append(Tweens::scale(popUp.transform(), 1.0f, stepSeconds));
    if (done) s.appendCallback(std::move(done));
    s.setDecorative();
    return s;
}

Sequence PopupAnimation::popOut(engine::GameObject& popUp, engine::GameObject& dialog,
                                std::function<void()> done) {
    Tweens::kill(popUp.transform());
    // Held weakly because the dialog may be destroyed before the two steps, 0.25 s in all, have
    // run; the callback then skips the hiding.
    engine::Weak<engine::GameObject> target(dialog);
    Sequence s = Tweens::sequence();
    s.append(Tweens::scale(popUp.transform(), 1.0f, stepSeconds))
        .append(Tweens::scale(popUp.transform(), 0.0f, stepSeconds))
        .appendCallback([target, done = std::move(done)] {
            if (auto* o = target.get()) o->setActive(false);
            if (done) done();
        });
    s.setDecorative();
    return s;
}

void PopupAnimation::shrinkAway(engine::GameObject* popUp, engine::GameObject& dialog, double seconds,
                                engine::Image* shade) {
    fadeShade(shade, 0.0f, seconds);
    if (!popUp) {
        dialog.setActive(false);
        return;
    }
    Tweens::kill(popUp->transform());
    engine::Weak<engine::GameObject> target(dialog);
    (void)Tweens::scale(popUp->transform(), 0.0f, seconds).onComplete([target] {
        if (auto* o = target.get()) o->setActive(false);
    });
}

void PopupAnimation::growIn(engine::Image* shade, float alpha, engine::GameObject* popUp, double seconds) {
    if (shade) {
        // Clear black is set before the fade, so reopening over a half-faded shade starts from
        // alpha 0.
        shade->color = engine::Color{0, 0, 0, 0};
        fadeShade(shade, alpha, seconds);
    }
    if (popUp) {
        // No start scale is set: the panel grows from its present one, which is 0 after a
        // completed shrinkAway.
        Tweens::kill(popUp->transform());
        (void)Tweens::scale(popUp->transform(), 1.0f, seconds);
    }
}

} // namespace ludo::ui
