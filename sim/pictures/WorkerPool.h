#pragma once
// WorkerPool: a few threads that run jobs in the order they were given, each job on whichever
// thread is free, its answer handed back through a future. The pool bounds nothing itself:
// whoever submits holds the futures and waits for the oldest before giving more, which is what
// keeps memory bounded. Destroying the pool runs the jobs still waiting, then joins.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace sim {

class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The processors this process may run on (its affinity), at least 1.
    static unsigned availableProcessors();

    // The job is destroyed, with all it holds, before its answer is given: an answer kept (a
    // future, or a job that holds the one before it) keeps only the answer.
    template <class F>
    auto submit(F job) -> std::future<decltype(job())>
    {
        using R = decltype(job());
        auto promise = std::make_shared<std::promise<R>>();
        auto answer = promise->get_future();
        enqueue([promise, job = std::make_shared<std::optional<F>>(std::move(job))] {
            try {
                if constexpr (std::is_void_v<R>) {
                    (**job)();
                    job->reset();
                    promise->set_value();
                } else {
                    R value = (**job)();
                    job->reset();
                    promise->set_value(std::move(value));
                }
            } catch (...) {
                job->reset();
                promise->set_exception(std::current_exception());
            }
        });
        return answer;
    }

    unsigned threads() const { return static_cast<unsigned>(m_threads.size()); }

private:
    void enqueue(std::function<void()> job);
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};

} // namespace sim
