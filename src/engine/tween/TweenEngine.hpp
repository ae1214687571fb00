// TweenEngine: runs the value animations once per frame, after the routines.
//
// A tween counts time from the frame after the one it was made in, as routine waits do, so a 0.5 s
// tween and a 0.5 s wait started together end in the same frame. Game-time tweens advance by the
// frame's scaled time times `timeScale`; real-time ones by the unscaled frame time. A tween whose
// target is destroyed ends at its next step, silently. Callbacks may start, kill and complete tweens,
// this one included. Screens use Tweens (builders) and TweenHandle rather than this class.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/tween/Tween.hpp"
#include "engine/tween/TweenHandle.hpp"

namespace ludo::engine {

struct Time;
class Tracked;

class TweenEngine {
public:
    /// `clock` (the engine's frame clock) tells which frame a tween was made in; without one, each
    /// update() counts as a frame.
    explicit TweenEngine(const Time* clock = nullptr);
    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    /// The tween engine handles and builders talk to (the newest made); nullptr when none exists.
    static TweenEngine* current();

    /// Extra factor on game time for every tween not marked real-time (the animation time scale).
    double timeScale = 1.0;

    /// Advances every running tween by one frame.
    void update(double scaledDelta, double unscaledDelta);

    /// Takes a new tween, gives it an id and returns its handle.
    TweenHandle add(std::unique_ptr<Tween> tween);
    /// The live tween named by `h` (also inside a running sequence), or nullptr.
    Tween* find(TweenHandle h) const;
    /// Moves a top-level tween that has not started into `sequence` at `at` seconds. Refused (false,
    /// with a log line) when either is gone, the sequence has started, or the child is taken.
    bool adopt(TweenHandle sequence, TweenHandle child, double at);

    void kill(TweenHandle h, KillMode mode = KillMode::Stop);
    /// Kills every tween bound to `target`, and every sequence with a child bound to it; returns how
    /// many. Tweens started by the callbacks of this call are left alone.
    int kill(const Tracked& target, KillMode mode = KillMode::Stop);
    void killAll(KillMode mode = KillMode::Stop);
    /// Whether any live tween (or sequence child) is bound to `target`.
    bool isTweening(const Tracked& target) const;
    /// Live top-level tweens and sequences.
    std::size_t size() const;

private:
    std::uint64_t frameNow() const;
    Tween* findTop(std::uint64_t id) const;
    void step(Tween& t, double dt);
    void killOne(Tween& t, KillMode mode);
    void finishNow(Tween& t);
    void retire(Tween& t);
    void compact();

    const Time* clock_;
    std::vector<std::unique_ptr<Tween>> tweens_; ///< top level; null slots were adopted by sequences
    std::uint64_t frames_ = 0;                   ///< update() calls, when there is no clock
    bool updating_ = false;
    static TweenEngine* current_;
};

} // namespace ludo::engine
