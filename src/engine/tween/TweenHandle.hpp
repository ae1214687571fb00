// TweenHandle: names one tween of the running engine by id. Cheap to copy and safe to keep: once the
// tween has ended, been killed, or the engine is gone, every call does nothing.
//
//   TweenHandle h = Tweens::scale(panel.transform(), 1.0f, 0.3)
//                       .setEase(Ease::OutBack)
//                       .onComplete([this] { panel.setActive(false); });
//   h.kill();                    // stop where it is
//   h.kill(KillMode::Complete);  // or jump to the end, running onComplete
//
// Timing settings (delay, loops, clock) are fixed once the tween is part of a sequence.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/tween/Ease.hpp"
#include "engine/tween/Tween.hpp"

namespace ludo::engine {

class Tracked;

class TweenHandle {
public:
    using Callback = std::function<void()>;

    TweenHandle() = default;
    explicit TweenHandle(std::uint64_t id) : id_(id) {}

    std::uint64_t id() const { return id_; }
    /// Whether it names a tween at all (made, perhaps over since).
    explicit operator bool() const { return id_ != 0; }
    friend bool operator==(TweenHandle, TweenHandle) = default;

    /// Running or waiting out its delay (also while inside a running sequence).
    bool isActive() const;
    /// Seconds played since it began counting, delay included; 0 when gone.
    double elapsed() const;

    TweenHandle& setEase(Ease ease);
    TweenHandle& setDelay(double seconds);
    /// `count` cycles (-1: without end), each restarting or alternating direction.
    TweenHandle& setLoops(int count, LoopType type = LoopType::Restart);
    /// Game time times the tween time scale (default), or real time, which ignores both scales.
    TweenHandle& setUpdate(TweenTime clock);
    /// Marks a slow, decorative animation (a glint, a pulse, a pop-up): it steps at the decorative
    /// rate of the frame clock rather than every frame.
    TweenHandle& setDecorative(bool on = true);
    /// Binds it to `target`: found by kill-by-target, and ended (without callbacks) when it is destroyed.
    TweenHandle& setTarget(const Tracked& target);

    /// After the delay, before the first value is written.
    TweenHandle& onStart(Callback cb);
    /// After every value written.
    TweenHandle& onUpdate(Callback cb);
    /// At the end of every cycle (the last one included).
    TweenHandle& onStepComplete(Callback cb);
    /// When it reaches its end (not on a plain kill).
    TweenHandle& onComplete(Callback cb);
    /// When it leaves the engine: completed or killed, but not when its target was destroyed.
    TweenHandle& onKill(Callback cb);

    void kill(KillMode mode = KillMode::Stop) const;
    void complete() const { kill(KillMode::Complete); }

protected:
    /// The live tween, or nullptr.
    Tween* get() const;

private:
    std::uint64_t id_ = 0;
};

} // namespace ludo::engine
