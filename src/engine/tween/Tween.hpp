// Tween: one running value animation or sequence, as the tween engine stores it. Screens never touch
// this type; they hold a TweenHandle and build tweens through Tweens.
//
// Timeline: an optional delay, then `loops` cycles of `duration` (restart or yoyo; -1 loops without
// end). The start value is read when the delay is over. A sequence is a tween whose content is other
// tweens and callbacks placed at times; its children read their start values when the playhead first
// reaches them, so consecutive steps on one property chain naturally.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/Ease.hpp"

namespace ludo::engine {

class Tracked;

enum class LoopType { Restart, Yoyo };
/// Which clock drives a tween: game time times the tween time scale, or real time (ignores both scales).
enum class TweenTime { Scaled, Unscaled };
/// What killing does: stop where it is, or jump to the end first (with the end's callbacks).
enum class KillMode { Stop, Complete };
/// What a value driver is asked to do.
enum class Drive { Capture, Apply };
/// Whether a seek runs callbacks (rewinds of a restarting sequence do not).
enum class Notify { Yes, No };

class Tween {
public:
    using Callback = std::function<void()>;
    /// Capture: read the start value. Apply: write the value at the eased progress (0 start, 1 end).
    using Driver = std::function<void(Drive, double)>;

    /// Playheads land on a boundary within this margin, so that a sum of frame steps equal to a
    /// duration in exact arithmetic reaches it in that frame despite rounding.
    static constexpr double kTimeEpsilon = 1e-6;

    enum class Kind { Value, Sequence };
    explicit Tween(Kind k) : kind(k) {}
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    struct Item {
        double at = 0;                ///< start time inside the sequence
        std::unique_ptr<Tween> tween; ///< a child tween, or
        Callback callback;            ///< a callback (when tween is null)
        double local = -1;            ///< the child position last applied; -1 before the first
        bool fired = false;           ///< callback already run in this pass
    };

    // Settings.
    std::uint64_t id = 0;
    Kind kind;
    double duration = 0; ///< one cycle; for a sequence, the end of its last item
    double delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1; ///< -1: without end
    LoopType loopType = LoopType::Restart;
    TweenTime time = TweenTime::Scaled;
    /// Steps only on the frames where decorative animations step (Time::decorativeFrame), taking the
    /// time gathered since; the timeline and its end stay the same.
    bool decorative = false;
    Callback onStart, onUpdate, onStepComplete, onComplete, onKill;
    Driver driver;

    // Target: identity for kill-by-target and a liveness token (a destroyed target ends the tween).
    const Tracked* targetKey = nullptr;
    std::weak_ptr<void> targetLife;
    bool hasTarget = false;

    // Sequence content, ordered by start time (ties keep the order of adding).
    std::vector<Item> items;
    double lastItemAt = 0; ///< where join() places its tween
    double lastPosition = 0;

    // Run state.
    Tween* parent = nullptr;     ///< the sequence holding this one
    std::uint64_t bornFrame = 0; ///< frame of creation; time counts from the next frame
    double elapsed = 0;
    double pending = 0; ///< decorative: time gathered since its last step
    int completedLoops = 0;
    bool started = false;
    bool done = false;
    bool killed = false;
    bool busy = false;              ///< inside its own step (callbacks may run)
    bool completeRequested = false; ///< complete() from inside its own callbacks, done after the step

    bool endless() const { return loops < 0; }
    /// Delay plus every cycle; infinite for endless loops.
    double span() const;
    /// Own and children's targets all alive.
    bool alive() const;
    /// Whether it or one of its children animates `key`.
    bool animates(const Tracked* key) const;
    /// Stopped by a kill, its own or its sequence's.
    bool stopped() const { return killed || (parent && parent->stopped()); }
    Tween* findNested(std::uint64_t wanted);
    /// Runs the callback in `slot`, logging what it throws. It is moved out while it runs, so a
    /// callback may replace itself safely; a replacement made meanwhile wins.
    static void invoke(Callback& slot);

    /// Moves the playhead to `position` (seconds since creation, delay included) and applies the value,
    /// running the callbacks passed on the way.
    void seek(double position, Notify notify = Notify::Yes);
    /// Jumps to the end (the end of the current cycle when endless) and runs onComplete.
    void finish();
    /// Places a child (sequence only).
    void insert(double at, std::unique_ptr<Tween> child);
    void insertCallback(double at, Callback cb);

private:
    bool forwardIn(int loop) const { return loopType == LoopType::Restart || loop % 2 == 0; }
    void render(double t, Notify notify);
    void goTo(double q, Notify notify);
    /// The first start or end of an item after `from` and before `to`, or `to`.
    double nextBoundary(double from, double to) const;
    /// Plays forwards to q with no start or end strictly in between.
    void playTo(double q, Notify notify);
    void rewind();
    /// Runs a callback; false when that stopped this tween.
    bool call(Callback& cb, Notify notify);
};

} // namespace ludo::engine
