/*
 * Runs queued jobs on threads started on demand: enqueue adds a job and starts a thread when the
 * queue outgrows the idle workers, and a thread then loops in work until it idles out or the pool
 * stops. One mutex guards the queue, the counters and the thread list. A worker cannot join
 * itself, so one that idles out leaves its iterator in finished_ for the next enqueue or shutdown
 * to join.
 */
#include "server/WorkerPool.hpp"

#include <spdlog/spdlog.h>

namespace ludo::server {

WorkerPool::WorkerPool(std::size_t maxWorkers, std::size_t keep, std::chrono::milliseconds idleExit)
    : max_(maxWorkers > 0 ? maxWorkers : 1), keep_(keep), idleExit_(idleExit) {}

WorkerPool::~WorkerPool() {
    shutdown();
}

void WorkerPool::enqueue(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    reapLocked();
    // With 3 workers alive and 2 busy, one queued job starts no thread, while a second one does.
    jobs_.push_back(std::move(fn));
    // Jobs not yet taken beyond the workers waiting for one need a new worker.
    if (jobs_.size() > alive_ - busy_ && alive_ < max_) {
        try {
            // The list node comes first so that the worker can be given its own iterator, which
            // stays valid while other nodes come and go.
            threads_.emplace_back();
            const Worker self = std::prev(threads_.end());
            *self = std::thread([this, self] { work(self); });
            ++alive_;
            if (alive_ == max_) spdlog::warn("api: all {} workers are busy; connections now wait", max_);
        } catch (const std::system_error& e) {
            threads_.pop_back();
            spdlog::warn("api: cannot start another worker ({}); the job waits", e.what());
        }
    }
    wake_.notify_one();
}

void WorkerPool::work(Worker self) {
    std::unique_lock lock(mutex_);
    for (;;) {
        while (jobs_.empty() && !stopping_) {
            if (wake_.wait_for(lock, idleExit_) == std::cv_status::timeout && jobs_.empty() && !stopping_ &&
                alive_ > keep_) {
                --alive_;
                finished_.push_back(self);
                return;
            }
        }
        if (jobs_.empty()) break; // stopping, and nothing left to run
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            spdlog::error("api: a connection ended with an error: {}", e.what());
        } catch (...) {
            spdlog::error("api: a connection ended with an unknown error");
        }
        lock.lock();
        --busy_;
    }
    --alive_;
}

void WorkerPool::reapLocked() {
    // A finished worker has left the lock for good, so joining it here cannot wait on us.
    for (const Worker w : finished_) {
        w->join();
        threads_.erase(w);
    }
    finished_.clear();
}

void WorkerPool::shutdown() {
    std::list<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        reapLocked();
        // The threads are joined outside the lock, because workers need it to take the remaining
        // jobs and to leave.
        threads.swap(threads_);
    }
    wake_.notify_all();
    for (std::thread& t : threads)
        if (t.joinable()) t.join();
}

std::size_t WorkerPool::workers() const {
    std::lock_guard lock(mutex_);
    return alive_;
}

} // namespace ludo::server
