// WorkerPool: the threads that serve the HTTPS API's connections.
//
// The HTTP library gives every accepted connection to one worker for as long as the connection is
// open (its TLS handshake included), so a fixed handful of workers is held by a handful of idle
// peers and every other request waits behind them. This pool grows on demand up to a cap, and
// workers that found nothing to do for a while exit again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

namespace ludo::server {

class WorkerPool final : public httplib::TaskQueue {
public:
    /// At most `maxWorkers` jobs run at once; more wait in order. `keep` workers never exit.
    explicit WorkerPool(std::size_t maxWorkers, std::size_t keep = 4,
                        std::chrono::milliseconds idleExit = std::chrono::seconds(30));
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void enqueue(std::function<void()> fn) override;
    /// Runs every queued job, then joins the workers. Later jobs are dropped.
    void shutdown() override;

    /// Workers alive now (for tests and logs).
    std::size_t workers() const;

private:
    using Worker = std::list<std::thread>::iterator;
    void work(Worker self);
    void reapLocked();

    const std::size_t max_;
    const std::size_t keep_;
    const std::chrono::milliseconds idleExit_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::list<std::thread> threads_;
    std::vector<Worker> finished_; ///< exited on their own, still to be joined
    std::size_t alive_ = 0;
    std::size_t busy_ = 0;
    bool stopping_ = false;
};

} // namespace ludo::server
