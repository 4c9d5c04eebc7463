#pragma once
// MainQueue: how the HTTP threads hand work to the phone's main thread, the only thread that
// touches the simulated process. post() queues a task and wakes the main thread (through the
// wake function: the device clock's interrupt, which cuts its wait short); the main thread
// takes the queued tasks, in the order they were posted, with take(). close() ends the queue:
// nothing more is queued and the tasks not yet taken are dropped.
//
// The queue outlives the phone's processes (a respring makes a new run loop; this queue is the
// same), so a thread never holds on to a run loop that may be gone.
#include <functional>
#include <mutex>
#include <vector>

namespace sim::serve {

class MainQueue {
public:
    using Task = std::function<void()>;

    explicit MainQueue(std::function<void()> wake) : m_wake(std::move(wake)) {}
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    // False (the task dropped) once the queue is closed.
    bool post(Task task);

    std::vector<Task> take();
    // Tasks posted and not yet taken.
    size_t pending() const;
    void close();
    bool isClosed() const;

private:
    std::function<void()> m_wake;
    mutable std::mutex m_mutex;
    std::vector<Task> m_tasks;
    bool m_closed = false;
};

} // namespace sim::serve
