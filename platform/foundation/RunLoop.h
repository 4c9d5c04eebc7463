#pragma once
// RunLoop: the one main loop of a simulated process. Timers, delayed main-queue blocks,
// animation completions, notification deliveries and display refresh ticks are events on it,
// run in order of due time and then of scheduling. Events posted from other threads (a wall-
// clock host's inputs) are taken in through post(), which wakes the loop.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Clock.h"

namespace platform {

class RunLoop {
public:
    using Task = std::function<void()>;
    using EventId = uint64_t;

    explicit RunLoop(Clock& clock) : m_clock(clock) {}
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The current process's main run loop.
    static RunLoop& main();

    Clock& clock() const { return m_clock; }
    int64_t nowNanos() const { return m_clock.nowNanos(); }
    double now() const { return m_clock.now(); }

    EventId scheduleAt(int64_t dueNanos, Task task);
    EventId scheduleAfter(double seconds, Task task) { return scheduleAt(nowNanos() + nanos(seconds), std::move(task)); }
    // Cancels a pending event; its task is destroyed at once. Unknown ids are ignored.
    void cancel(EventId id);
    bool isPending(EventId id) const { return m_index.contains(id); }
    size_t pendingCount() const { return m_events.size(); }
    // Due time of the earliest pending event, or -1.
    int64_t nextDue() const;

    // Thread-safe: queues a task to run on the loop as soon as it turns.
    void post(Task task);

    // Runs every event due at or before t, moving the clock to each in turn, then to t.
    void runUntil(int64_t tNanos);
    // Runs the earliest event (waiting for it on a wall clock). False when nothing is pending.
    bool runOne();
    // Runs until nothing is pending or `limit` is reached.
    void runUntilIdle(int64_t limitNanos);
    // Drops every pending event (the process is ending).
    void clear();

    // Called after every event the loop runs (the toolkit's layout pass hangs here).
    void addTurnObserver(Task fn) { m_turnObservers.push_back(std::move(fn)); }
    void endTurn();

private:
    void takePosted();
    struct Key {
        int64_t due;
        uint64_t seq;
        bool operator<(const Key& o) const { return due != o.due ? due < o.due : seq < o.seq; }
    };
    Clock& m_clock;
    std::map<Key, std::pair<EventId, Task>> m_events;
    std::map<EventId, Key> m_index;
    uint64_t m_seq = 0;
    std::vector<Task> m_turnObservers;
    std::mutex m_postedMutex;
    std::vector<Task> m_posted;
};

// dispatch_after on the main queue, in the platform's terms.
using dispatch_time_t = uint64_t;
struct dispatch_queue_s;
using dispatch_queue_t = dispatch_queue_s*;
constexpr dispatch_time_t DISPATCH_TIME_NOW = 0;
constexpr int64_t NSEC_PER_SEC = 1000000000;

} // namespace platform

platform::dispatch_time_t dispatch_time(platform::dispatch_time_t when, int64_t deltaNanos);
platform::dispatch_queue_t dispatch_get_main_queue();
void dispatch_after(platform::dispatch_time_t when, platform::dispatch_queue_t queue, std::function<void()> block);
void dispatch_async(platform::dispatch_queue_t queue, std::function<void()> block);
