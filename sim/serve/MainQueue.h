#pragma once
// MainQueue: how the HTTP threads hand work to the phone's main thread, the only thread that
// touches the simulated process. post() queues a task and wakes the main thread (through the
// wake function: the device clock's interrupt, which cuts its wait short); the main thread
// takes the queued tasks, in the order they were posted, with take(). call() posts a task
// and waits for what it answers, giving up (nothing) when the phone does not answer within
// the time given. close() ends the queue: nothing more is queued, the tasks not yet taken are
// dropped, and every call() still waiting returns nothing at once.
//
// The queue outlives the phone's processes (a respring makes a new run loop; this queue is the
// same), so a thread never holds on to a run loop that may be gone.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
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

    template <class R>
    std::optional<R> call(std::function<R()> fn, std::chrono::milliseconds timeout)
    {
        // The promise lives in the task alone: a task dropped unrun breaks it, which ends the wait.
        auto promise = std::make_shared<std::promise<R>>();
        std::future<R> answer = promise->get_future();
        if (!post([promise, fn = std::move(fn)] {
                try {
                    promise->set_value(fn());
                } catch (...) {
                    promise->set_exception(std::current_exception());
                }
            }))
            return std::nullopt;
        if (answer.wait_for(timeout) != std::future_status::ready)
            return std::nullopt;
        try {
            return answer.get();
        } catch (...) {
            return std::nullopt;
        }
    }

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
