/*
 * Links the suspension points of a coroutine to the scheduler that is resuming it: waits are
 * recorded there, and a finished routine either hands control to its awaiting caller or marks its
 * entry done.
 */
#include "engine/core/Routine.hpp"

#include <exception>

#include "engine/core/Log.hpp"
#include "engine/core/RoutineScheduler.hpp"

namespace ludo::engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    if (auto c = h.promise().continuation) return c;
    if (auto* s = RoutineScheduler::current()) s->markCurrentDone();
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error("routine ended by an exception: {}", e.what());
    } catch (...) {
        // Nothing is rethrown, so a caller awaiting this routine resumes as if it had ended
        // normally.
        Log::error("routine ended by an unknown exception");
    }
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> caller) noexcept {
    h_.promise().continuation = caller;
    return h_;
}

void WaitFor::await_suspend(std::coroutine_handle<> h) const {
    if (auto* s = RoutineScheduler::current()) s->recordWait(h, *this);
}

} // namespace ludo::engine
