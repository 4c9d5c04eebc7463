#include "MainQueue.h"

namespace sim::serve {

bool MainQueue::post(Task task)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return false;
    m_tasks.push_back(std::move(task));
    // Woken under the lock: once close() has returned, nothing calls the wake function (whose
    // clock may then be gone).
    if (m_wake)
        m_wake();
    return true;
}

std::vector<MainQueue::Task> MainQueue::take()
{
    std::vector<Task> tasks;
    std::lock_guard lock(m_mutex);
    tasks.swap(m_tasks);
    return tasks;
}

size_t MainQueue::pending() const
{
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

void MainQueue::close()
{
    std::vector<Task> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        dropped.swap(m_tasks);
    }
    // Destroyed outside the lock: a task's captures may take locks of their own.
}

bool MainQueue::isClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

} // namespace sim::serve
