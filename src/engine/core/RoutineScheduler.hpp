// Runs the routines of every component: resumes those whose wait is over in the routine phase of the
// frame, and those waiting for the end of the frame in the end-of-frame phase.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Routine.hpp"

namespace ludo::engine {

struct Time;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Takes the routine and runs it at once up to its first wait.
    RoutineHandle start(Component* owner, Routine routine, bool isInvoke = false);
    void stop(RoutineHandle handle);
    void stopOwner(const Component* owner, bool invokesOnly = false);
    bool isRunning(RoutineHandle handle) const;

    void runDue();
    void runEndOfFrame();
    std::size_t count() const;

    // Used by the awaiters of the running routine.
    void recordWait(std::coroutine_handle<> at, const WaitFor& wait);
    void markCurrentDone();
    static RoutineScheduler* current() { return current_; }

private:
    struct Entry {
        std::uint64_t id = 0;
        const Component* owner = nullptr;
        std::coroutine_handle<> top;
        std::coroutine_handle<> resumeAt;
        WaitKind kind = WaitKind::None;
        double until = 0;
        std::function<bool()> predicate;
        std::uint64_t waitFrame = 0;
        std::uint64_t waitSeq = 0;
        bool isInvoke = false;
        bool running = false;
        bool done = false;
        bool cancelled = false;
    };

    void resume(Entry& e);
    void finish(Entry& e);
    void compact();
    bool due(const Entry& e, std::uint64_t phaseSeq, bool endOfFrame) const;

    const Time& time_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::uint64_t nextId_ = 0;
    std::uint64_t waitSeq_ = 0;
    Entry* running_ = nullptr;
    int phaseDepth_ = 0;
    static thread_local RoutineScheduler* current_;
};

} // namespace ludo::engine
