#pragma once
// BoundedTaskQueue: the HTTP server's request workers, with a bound on what waits for them.
// `workers` threads answer requests in arrival order while at most `maxWaiting` requests wait;
// a request arriving beyond that goes to the overflow threads instead, where isOverflow() is
// true, so the server answers it 503 at once without tying up a worker (requests come here only
// once they have arrived whole). The phone never waits on any of this: its thread is not among
// these.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <httplib.h>

namespace sim::serve {

class BoundedTaskQueue final : public httplib::TaskQueue {
    // What enqueue answers differs between releases of the library (nothing, or whether it
    // took the task); this fits either.
    using EnqueueResult = decltype(std::declval<httplib::TaskQueue&>().enqueue(std::function<void()>()));

public:
    static constexpr size_t kOverflowThreads = 2;

    BoundedTaskQueue(size_t workers, size_t maxWaiting);
    ~BoundedTaskQueue() override;

    EnqueueResult enqueue(std::function<void()> fn) override
    {
        take(std::move(fn));
        return static_cast<EnqueueResult>(true); // void, or "taken"
    }
    void shutdown() override;

    // True on an overflow thread.
    static bool isOverflow();

private:
    void take(std::function<void()> fn);
    void work(bool overflow);

    const size_t m_maxWaiting;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_waiting, m_overflow;
    bool m_shutdown = false;
    std::vector<std::thread> m_threads;
};

} // namespace sim::serve
