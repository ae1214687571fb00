/*
 * Owns the coroutine frames of started routines and resumes each one when its wait is over. A
 * resumed routine runs until its next wait, which reaches recordWait through current_ and stores
 * the resume point and end condition on the entry in running_. Each phase handles only waits
 * recorded before it began. Stopped or ended entries are flagged first and erased later by
 * compact, once no loop depends on their positions.
 */
#include "engine/core/RoutineScheduler.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

namespace ludo::engine {

thread_local RoutineScheduler* RoutineScheduler::current_ = nullptr;

namespace {
// Waits end when the clock reaches their end time within this margin, so that a sum of frame steps
// equal to the wait in exact arithmetic ends it in that frame despite rounding.
constexpr double kTimeEpsilon = 1e-6;
} // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_) {
        if (e->top) e->top.destroy();
    }
}

RoutineHandle RoutineScheduler::start(Component* owner, Routine routine, bool isInvoke) {
    if (!routine.valid()) return {};
    auto entry = std::make_unique<Entry>();
    entry->id = ++nextId_;
    entry->owner = owner;
    entry->top = routine.release();
    entry->resumeAt = entry->top;
    entry->isInvoke = isInvoke;
    entry->waitFrame = time_.frameCount;
    // Entries are held by pointer, so this reference stays valid when the routine starts others
    // and the vector grows.
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    const RoutineHandle handle{e.id};
    resume(e);
    // A routine that ended or was stopped before its first wait leaves nothing to refer to, so the
    // caller gets an empty handle.
    if (e.done || e.cancelled) {
        finish(e);
        if (phaseDepth_ == 0 && !running_) compact();
        return {};
    }
    return handle;
}

void RoutineScheduler::resume(Entry& e) {
    // Resumes nest when a running routine starts another, so the outer scheduler and entry are
    // saved and put back afterwards.
    auto* prevSched = current_;
    auto* prevEntry = running_;
    current_ = this;
    running_ = &e;
    e.running = true;
    // Cleared so that a routine that suspends without recording a wait is never due.
    e.kind = WaitKind::None;
    e.resumeAt.resume();
    e.running = false;
    running_ = prevEntry;
    current_ = prevSched;
}

void RoutineScheduler::recordWait(std::coroutine_handle<> at, const WaitFor& wait) {
    if (!running_) return;
    Entry& e = *running_;
    // This may be the handle of a nested routine, so it can differ from top: the inner one is
    // resumed, while top is the one destroyed.
    e.resumeAt = at;
    e.kind = wait.kind;
    e.waitFrame = time_.frameCount;
    e.waitSeq = ++waitSeq_;
    e.predicate = wait.predicate;
    switch (wait.kind) {
    case WaitKind::GameTime:
        // At time 10, waitSeconds(0.5) stores 10.5, and due accepts any time from 10.499999 on.
        e.until = time_.time + wait.seconds;
        break;
    case WaitKind::RealTime:
        e.until = time_.realtime + wait.seconds;
        break;
    default:
        e.until = 0;
        break;
    }
}

void RoutineScheduler::markCurrentDone() {
    if (running_) running_->done = true;
}

void RoutineScheduler::finish(Entry& e) {
    if (e.top) {
        // The handle is cleared before the frame is destroyed, so a destructor in the frame that
        // stops this routine again cannot destroy it twice.
        auto top = std::exchange(e.top, {});
        top.destroy();
    }
    e.done = true;
}

void RoutineScheduler::stop(RoutineHandle handle) {
    for (auto& e : entries_) {
        if (e->id != handle.id || e->done) continue;
        e->cancelled = true;
        // A running coroutine's frame cannot be destroyed beneath it. The cancelled flag makes the
        // code that resumed it call finish once it suspends.
        if (!e->running) finish(*e);
    }
    if (phaseDepth_ == 0 && !running_) compact();
}

void RoutineScheduler::stopOwner(const Component* owner, bool invokesOnly) {
    for (auto& e : entries_) {
        if (e->owner != owner || e->done) continue;
        if (invokesOnly && !e->isInvoke) continue;
        e->cancelled = true;
        if (!e->running) finish(*e);
    }
    if (phaseDepth_ == 0 && !running_) compact();
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return e->id == handle.id && !e->done && !e->cancelled; });
}

bool RoutineScheduler::due(const Entry& e, std::uint64_t phaseSeq, bool endOfFrame) const {
    // Waits numbered above phaseSeq began during this phase. With phaseSeq 7, wait 8 is skipped,
    // so a loop on endOfFrame() runs once per phase.
    if (e.done || e.cancelled || e.running || e.waitSeq > phaseSeq) return false;
    if (endOfFrame) return e.kind == WaitKind::EndOfFrame;
    // Waits begun in this frame are held back, so even waitSeconds(0) lasts until a later frame.
    // End-of-frame waits are decided above and may end in the frame they began.
    if (e.waitFrame >= time_.frameCount) return false;
    switch (e.kind) {
    case WaitKind::GameTime:
        return time_.time + kTimeEpsilon >= e.until;
    case WaitKind::RealTime:
        return time_.realtime + kTimeEpsilon >= e.until;
    case WaitKind::NextFrame:
        return true;
    case WaitKind::Until:
        return !e.predicate || e.predicate();
    case WaitKind::EndOfFrame:
    case WaitKind::None:
        return false;
    }
    return false;
}

void RoutineScheduler::runDue() {
    // A nonzero depth keeps start and stop from compacting, which would shift entries under the
    // index loop.
    ++phaseDepth_;
    const std::uint64_t phaseSeq = waitSeq_;
    // Index loop: routines may start others (appended) while they run.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (!due(e, phaseSeq, false)) continue;
        resume(e);
        if (e.done || e.cancelled) finish(e);
    }
    --phaseDepth_;
    compact();
}

void RoutineScheduler::runEndOfFrame() {
    ++phaseDepth_;
    const std::uint64_t phaseSeq = waitSeq_;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (!due(e, phaseSeq, true)) continue;
        resume(e);
        if (e.done || e.cancelled) finish(e);
    }
    --phaseDepth_;
    compact();
}

void RoutineScheduler::compact() {
    for (auto& e : entries_) {
        if ((e->done || e->cancelled) && !e->running && e->top) finish(*e);
    }
    // Running entries stay even when flagged, because resume still writes to them after the
    // coroutine suspends.
    std::erase_if(entries_, [](const auto& e) { return (e->done || e->cancelled) && !e->running; });
}

std::size_t RoutineScheduler::count() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [](const auto& e) { return !e->done && !e->cancelled; }));
}

} // namespace ludo::engine
