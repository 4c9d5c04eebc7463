/*
 * Pending tasks sit in a map ordered by due time and then by sequence number, beside a second map
 * from event id to key that lets one be cancelled by id. Tasks posted from other threads wait in a
 * separate list, the one part the mutex guards, until a turn of the loop moves them into the map.
 * The dispatch functions schedule on the main loop.
 */
#include "RunLoop.h"

#include "Process.h"

namespace platform {

RunLoop::~RunLoop() { clear(); }

RunLoop& RunLoop::main() { return Process::current().mainRunLoop(); }

RunLoop::EventId RunLoop::scheduleAt(int64_t due, Task task)
{
    // The first id is 1. The same number breaks ties, so two events due at 100 run in scheduling
    // order.
    EventId id = ++m_seq;
    Key key{due, id};
    m_events.emplace(key, std::make_pair(id, std::move(task)));
    m_index.emplace(id, key);
    return id;
}

void RunLoop::cancel(EventId id)
{
    auto it = m_index.find(id);
    if (it == m_index.end())
        return;
    auto node = m_events.extract(it->second);
    m_index.erase(it);
    // node (and the task's captures) die here, after the tables are consistent.
}

int64_t RunLoop::nextDue() const { return m_events.empty() ? -1 : m_events.begin()->first.due; }

void RunLoop::post(Task task)
{
    {
        std::lock_guard lock(m_postedMutex);
        m_posted.push_back(std::move(task));
    }
    m_clock.interrupt();
}

void RunLoop::takePosted()
{
    std::vector<Task> posted;
    {
        std::lock_guard lock(m_postedMutex);
        posted.swap(m_posted);
    }
    // Due times are taken here, on the loop's side, not when the task was posted.
    for (auto& t : posted)
        scheduleAt(nowNanos(), std::move(t));
}

void RunLoop::runUntil(int64_t t)
{
    for (;;) {
        takePosted();
        if (m_events.empty() || m_events.begin()->first.due > t)
            break;
        runOne();
    }
    // A virtual clock still moves on to t when the last event was due earlier.
    if (m_clock.isVirtual())
        m_clock.waitUntil(t);
}

bool RunLoop::runOne()
{
    takePosted();
    if (m_events.empty())
        return false;
    auto due = m_events.begin()->first.due;
    if (due > nowNanos()) {
        m_clock.waitUntil(due);
        takePosted();
        if (m_events.begin()->first.due > nowNanos())
            return true; // woken early by a post; the caller turns again
    }
    // The event leaves both tables before its task runs, so the task can schedule or cancel
    // without meeting its own entry.
    auto node = m_events.extract(m_events.begin());
    m_index.erase(node.mapped().first);
    Task task = std::move(node.mapped().second);
    task();
    // The captures are released before the turn observers run.
    task = nullptr;
    endTurn();
    return true;
}

void RunLoop::endTurn()
{
    for (size_t i = 0; i < m_turnObservers.size(); ++i)
        m_turnObservers[i]();
}

void RunLoop::runUntilIdle(int64_t limit)
{
    while (!m_events.empty() && m_events.begin()->first.due <= limit)
        runOne();
}

void RunLoop::clear()
{
    // Tasks may release objects whose destruction schedules or cancels; drain until stable.
    while (!m_events.empty()) {
        // The old tasks die at the end of each pass, when both tables are already empty; whatever
        // their destructors schedule causes another pass.
        auto events = std::move(m_events);
        m_events.clear();
        m_index.clear();
    }
    m_turnObservers.clear();
    std::lock_guard lock(m_postedMutex);
    m_posted.clear();
}

} // namespace platform

platform::dispatch_time_t dispatch_time(platform::dispatch_time_t when, int64_t delta)
{
    // With the loop at 500 and a delta of 100 the result is 601, which dispatch_after turns back
    // into 600.
    int64_t base = when == platform::DISPATCH_TIME_NOW ? platform::RunLoop::main().nowNanos() : static_cast<int64_t>(when) - 1;
    // Absolute times are stored one above their nanosecond value so that time 0 stays distinct
    // from DISPATCH_TIME_NOW.
    return static_cast<platform::dispatch_time_t>(base + delta + 1);
}

platform::dispatch_queue_t dispatch_get_main_queue()
{
    // An opaque non-null tag, not to be dereferenced; the dispatch functions ignore their queue
    // argument.
    static platform::dispatch_queue_s* mainQueue = reinterpret_cast<platform::dispatch_queue_s*>(0x1);
    return mainQueue;
}

void dispatch_after(platform::dispatch_time_t when, platform::dispatch_queue_t, std::function<void()> block)
{
    auto& loop = platform::RunLoop::main();
    loop.scheduleAt(when == platform::DISPATCH_TIME_NOW ? loop.nowNanos() : static_cast<int64_t>(when) - 1, std::move(block));
}

void dispatch_async(platform::dispatch_queue_t, std::function<void()> block)
{
    platform::RunLoop::main().scheduleAt(platform::RunLoop::main().nowNanos(), std::move(block));
}
