/*
 * Worker threads share one queue guarded by m_mutex: enqueue() adds at the back and wakes one
 * thread, work() takes from the front and runs the job outside the lock, so jobs are taken in
 * order but may end in another.
 */
#include "WorkerPool.h"

#include <sched.h>

#include <algorithm>

namespace sim {

WorkerPool::WorkerPool(unsigned threads)
{
    for (unsigned i = 0; i < std::max(1u, threads); ++i)
        m_threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool()
{
    {
        // Set under the lock so that a worker about to sleep cannot miss the wake-up.
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

unsigned WorkerPool::availableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    // Reached only when the affinity call fails; hardware_concurrency() may return 0, hence the
    // floor of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

void WorkerPool::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void WorkerPool::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_ending || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // ending, and nothing left to run
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

} // namespace sim
