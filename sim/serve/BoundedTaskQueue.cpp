/*
 * Runs queued functions on two groups of threads, each fed by its own deque, with one mutex and
 * one condition variable for both. take() picks the deque by how full the waiting one is, and
 * work() loops on the deque its thread was started for. shutdown() lets both drain, then joins the
 * threads.
 */
#include "BoundedTaskQueue.h"

namespace sim::serve {

namespace {
thread_local bool t_overflow = false;
}

BoundedTaskQueue::BoundedTaskQueue(size_t workers, size_t maxWaiting) : m_maxWaiting(maxWaiting)
{
    for (size_t i = 0; i < workers; ++i)
        m_threads.emplace_back([this] { work(false); });
    for (size_t i = 0; i < kOverflowThreads; ++i)
        m_threads.emplace_back([this] { work(true); });
}

BoundedTaskQueue::~BoundedTaskQueue() { shutdown(); }

bool BoundedTaskQueue::isOverflow() { return t_overflow; }

void BoundedTaskQueue::take(std::function<void()> fn)
{
    {
        std::lock_guard lock(m_mutex);
        (m_waiting.size() < m_maxWaiting ? m_waiting : m_overflow).push_back(std::move(fn));
    }
    // Both groups wait on this condition, so notify_one could wake a thread whose deque is empty
    // and leave the task lying.
    m_ready.notify_all();
}

void BoundedTaskQueue::work(bool overflow)
{
    t_overflow = overflow;
    auto& mine = overflow ? m_overflow : m_waiting;
    for (;;) {
        std::function<void()> fn;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [&] { return m_shutdown || !mine.empty(); });
            // Every connection taken is served (its socket is closed by the task) before a
            // worker stops.
            if (mine.empty())
                return;
            fn = std::move(mine.front());
            mine.pop_front();
        }
        fn();
    }
}

void BoundedTaskQueue::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        // A repeated call, such as the destructor's after an explicit shutdown, ends here.
        if (m_shutdown && m_threads.empty())
            return;
        m_shutdown = true;
    }
    m_ready.notify_all();
    for (auto& t : m_threads)
        if (t.joinable())
            t.join();
    m_threads.clear();
}

} // namespace sim::serve
