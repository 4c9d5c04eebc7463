// Connections beyond the workers and their waiting places go to the overflow threads, which
// the server answers 503 on; the rest keep their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <serve/BoundedTaskQueue.h>

namespace sim::serve {
namespace {

TEST(BoundedTaskQueue, SendsWhatCannotWaitToTheOverflowAndServesTheRestInOrder)
{
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    std::vector<int> served, overflowed;
    std::atomic<int> done{0};
    {
        BoundedTaskQueue queue(1, 2);
        auto task = [&](int i) {
            return [&, i] {
                const bool overflow = BoundedTaskQueue::isOverflow();
                std::unique_lock lock(mutex);
                (overflow ? overflowed : served).push_back(i);
                if (!overflow)
                    cv.wait(lock, [&] { return release; });
                ++done;
            };
        };
        auto waitUntil = [&](auto condition) {
            for (int i = 0; i < 1000; ++i) {
                {
                    std::lock_guard lock(mutex);
                    if (condition())
                        return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        };
        // The one worker is held by the first, two wait behind it, the fourth and fifth overflow.
        queue.enqueue(task(0));
        waitUntil([&] { return !served.empty(); });
        for (int i = 1; i < 5; ++i)
            queue.enqueue(task(i));
        waitUntil([&] { return overflowed.size() == 2; });
        {
            std::lock_guard lock(mutex);
            EXPECT_EQ(served, std::vector<int>{0});
            std::sort(overflowed.begin(), overflowed.end());
            EXPECT_EQ(overflowed, (std::vector<int>{3, 4}));
            release = true;
        }
        cv.notify_all();
        queue.shutdown(); // serves what waits before the workers stop
    }
    EXPECT_EQ(done, 5);
    EXPECT_EQ(served, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(BoundedTaskQueue::isOverflow());
}

} // namespace
} // namespace sim::serve
