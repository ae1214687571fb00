// Sequence: a handle to a tween made of other tweens and callbacks placed on one timeline. Build it in
// the frame it is made; it starts counting in the next one, like any tween.
//
//   Sequence s = Tweens::sequence();
//   s.append(Tweens::scale(popUp, 0.8f, 0.125))
//       .append(Tweens::scale(popUp, 1.2f, 0.125))
//       .append(Tweens::scale(popUp, 1.0f, 0.125))
//       .appendCallback([this] { ready = true; });
//
// Added tweens belong to the sequence from then on: kill the sequence, not them. Each child reads its
// start value when the playhead first reaches it. Sequences are linear in time unless given an ease.
#pragma once

#include "engine/tween/TweenHandle.hpp"

namespace ludo::engine {

class Sequence : public TweenHandle {
public:
    Sequence() = default;
    explicit Sequence(std::uint64_t id) : TweenHandle(id) {}

    /// Places `t` at the end of the content so far.
    Sequence& append(TweenHandle t);
    /// Places `t` where the item added last starts, to play alongside it.
    Sequence& join(TweenHandle t);
    /// Places `t` at `at` seconds from the start.
    Sequence& insert(double at, TweenHandle t);
    /// Extends the content by `seconds` of nothing.
    Sequence& appendInterval(double seconds);
    /// Runs `cb` when the playhead reaches the end of the content so far.
    Sequence& appendCallback(Callback cb);
    Sequence& insertCallback(double at, Callback cb);

    /// Length of one cycle of the content; 0 when gone.
    double duration() const;

private:
    /// The sequence while it may still be built, or nullptr (with a log line).
    Tween* building(const char* what) const;
};

} // namespace ludo::engine
