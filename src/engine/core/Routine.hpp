// Routines: C++20 coroutines run by the frame loop on behalf of a component.
//
//   Routine blink(Image& img) {
//       for (;;) { img.color.a = 0; co_await waitSeconds(0.5); img.color.a = 1; co_await nextFrame(); }
//   }
//   auto h = startRoutine(blink(image));   // runs at once up to the first wait
//
// Waits: waitSeconds (game time, follows the time scale), waitRealtime (unscaled), nextFrame,
// endOfFrame, waitUntil(predicate). A Routine may co_await another Routine, which runs inline and
// resumes the caller when it ends. Stopping (by handle, all of an owner, or by the owner's
// deactivation or destruction) is safe from inside the routine itself.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace ludo::engine {

class Component;

struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation; ///< the awaiting routine, if nested
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }

    // Awaiting a routine runs it inline as part of the caller.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept;
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle h) : h_(h) {}
    void destroy() {
        if (h_) std::exchange(h_, {}).destroy();
    }
    Handle h_;
};

enum class WaitKind { None, GameTime, RealTime, NextFrame, EndOfFrame, Until };

/// The awaitable of every wait; the scheduler reads what the current routine waits for.
struct WaitFor {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

inline WaitFor waitSeconds(double s) {
    return {WaitKind::GameTime, s, {}};
}
inline WaitFor waitRealtime(double s) {
    return {WaitKind::RealTime, s, {}};
}
inline WaitFor nextFrame() {
    return {WaitKind::NextFrame, 0, {}};
}
inline WaitFor endOfFrame() {
    return {WaitKind::EndOfFrame, 0, {}};
}
/// Resumes in the first routine phase (from the next frame on) where pred() holds.
/// When the predicate owns something (a shared_ptr, a string), await a named WaitFor rather than a
/// temporary: GCC 12 destroys the temporaries of a co_await expression twice when the routine is
/// stopped while it waits.
inline WaitFor waitUntil(std::function<bool()> pred) {
    return {WaitKind::Until, 0, std::move(pred)};
}

} // namespace ludo::engine
