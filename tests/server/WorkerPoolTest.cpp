// The HTTPS API's workers: as many as there are jobs that block, up to the cap; beyond it jobs wait
// their turn; shutting down runs what was queued.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "server/WorkerPool.hpp"

namespace {

using ludo::server::WorkerPool;
using namespace std::chrono_literals;

// Jobs that block until released, like connections that stay open.
struct Gate {
    void wait() {
        std::unique_lock lock(m);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
    }
    bool waitingReaches(int n) {
        std::unique_lock lock(m);
        return changed.wait_for(lock, 10s, [&] { return waiting >= n; });
    }
    void release() {
        std::lock_guard lock(m);
        open = true;
        changed.notify_all();
    }
    std::mutex m;
    std::condition_variable changed;
    int waiting = 0;
    bool open = false;
};

TEST(WorkerPoolTest, BlockedJobsDoNotHoldUpOthersUntilTheCap) {
    WorkerPool pool(50, 2, 100ms);
    Gate gate;
    for (int i = 0; i < 40; ++i)
        pool.enqueue([&] { gate.wait(); });
    ASSERT_TRUE(gate.waitingReaches(40)); // all forty run at once
    std::atomic<bool> ran{false};
    pool.enqueue([&] { ran = true; });
    for (int i = 0; i < 1000 && !ran; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(ran);
    gate.release();
    // Idle workers above the kept ones leave.
    for (int i = 0; i < 1000 && pool.workers() > 2; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(pool.workers(), 2u);
    pool.enqueue([&] { ran = false; });
    for (int i = 0; i < 1000 && ran; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(ran);
}

TEST(WorkerPoolTest, BeyondTheCapJobsWaitAndShutdownRunsThemAll) {
    WorkerPool pool(3);
    Gate gate;
    std::atomic<int> done{0};
    for (int i = 0; i < 10; ++i)
        pool.enqueue([&] {
            gate.wait();
            ++done;
        });
    ASSERT_TRUE(gate.waitingReaches(3));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(pool.workers(), 3u);
    {
        std::lock_guard lock(gate.m);
        EXPECT_EQ(gate.waiting, 3);
    }
    gate.release();
    pool.shutdown();
    EXPECT_EQ(done, 10);
    pool.enqueue([&] { ++done; }); // after shutdown: dropped
    EXPECT_EQ(done, 10);
}

} // namespace
