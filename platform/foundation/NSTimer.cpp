/*
 * Runs one-shot and repeating timers as events on the main run loop. Scheduling fills in the
 * timer, arms it and then tracks it in a list of weak references kept for one process at a time.
 * The pending event holds the timer strongly, and the timer's action holds the target. Each firing
 * runs the action and arms the next event if the timer repeats and is still valid.
 */
#include "NSTimer.h"

#include <cstdio>

#include <runtime/MessageSend.h>
#include <runtime/Weak.h>

#include "Process.h"
#include "Trace.h"

namespace {

// The process's scheduled timers. A timer holds its target until it is done; a process that
// ends with timers pending invalidates them, so a target that holds its own timer is freed.
struct ScheduledTimers {
    std::vector<rt::Weak<NSTimer>> timers;
    unsigned process = 0;
};

ScheduledTimers& scheduled()
{
    static ScheduledTimers timers;
    return timers;
}

void track(NSTimer* timer)
{
    auto& scheduled = ::scheduled();
    auto& process = platform::Process::current();
    // A different serial means the list belongs to an earlier process, so it starts afresh and one
    // teardown hook is added for this process. Serials start at 1, so the initial 0 matches none.
    if (scheduled.process != process.serial()) {
        scheduled = {{}, process.serial()};
        process.addTeardown([] {
            // The list is moved out first, so code that runs while targets are released cannot
            // alter the vector being walked.
            auto timers = std::move(::scheduled().timers);
            ::scheduled().timers.clear();
            for (auto& t : timers)
                if (auto strong = t.strong())
                    strong->invalidate();
        });
    }
    std::erase_if(scheduled.timers, [](auto& t) { return !t.get() || !t->isValid(); });
    scheduled.timers.emplace_back(timer);
}

} // namespace

Class NSTimer::class_()
{
    return rt::ClassBuilder::subclass<NSTimer, NSObject>("NSTimer", [](rt::ClassBuilder& b) {
        b.member<&NSTimer::invalidate>("invalidate");
        b.member<&NSTimer::isValid>("isValid");
    });
}

std::vector<rt::Ref<NSTimer>> NSTimer::scheduledTimers()
{
    std::vector<rt::Ref<NSTimer>> valid;
    if (scheduled().process != platform::Process::current().serial())
        return valid; // none scheduled in this process yet
    for (auto& t : scheduled().timers)
        if (auto strong = t.strong(); strong && strong->isValid())
            valid.push_back(std::move(strong));
    return valid;
}

rt::Ref<NSTimer> NSTimer::scheduledTimer(double interval, id target, SEL selector, bool repeats)
{
    Id held(target);
    // A colon in the selector's name means it takes an argument.
    bool takesTimer = std::string_view(sel_getName(selector)).find(':') != std::string_view::npos;
    auto timer = scheduledTimer(interval, repeats, [held, selector, takesTimer](NSTimer* t) {
        if (takesTimer)
            rt::send<void>(held, selector, static_cast<id>(t));
        else
            rt::send<void>(held, selector);
    });
    // This weak reference only serves target(); the strong hold is the one captured in the action.
    timer->m_target = target;
    timer->m_selector = selector;
    return timer;
}

rt::Ref<NSTimer> NSTimer::scheduledTimer(double interval, bool repeats, std::function<void(NSTimer*)> action)
{
    auto t = rt::make<NSTimer>();
    // The platform clamps non-positive intervals to a tenth of a millisecond.
    t->m_interval = interval > 0 ? interval : 0.0001;
    t->m_repeats = repeats;
    t->m_action = std::move(action);
    t->m_valid = true;
    t->arm();
    track(t.get());
    platform::Trace::lazy("timer", [&] {
        char text[80];
        std::snprintf(text, sizeof text, "scheduled %s%g s timer", repeats ? "a repeating " : "a ", t->m_interval);
        return std::string(text);
    });
    return t;
}

void NSTimer::arm()
{
    auto& loop = platform::RunLoop::main();
    m_fireNanos = loop.nowNanos() + platform::nanos(m_interval);
    // The run loop holds the timer while it is scheduled.
    rt::Ref<NSTimer> self(this);
    m_event = loop.scheduleAt(m_fireNanos, [self] {
        self->m_event = 0;
        if (!self->m_valid)
            return;
        ++self->m_fired;
        platform::Trace::emit("timer", "fired");
        // A one-shot timer is already invalid while its action runs, so invalidating it there does
        // nothing.
        if (!self->m_repeats)
            self->m_valid = false;
        // A repeating timer runs a copy, because the action may call invalidate(), which clears
        // m_action. A one-shot moves it out, so the captures go when this event is done.
        auto action = self->m_repeats ? self->m_action : std::move(self->m_action);
        if (action)
            action(self.get());
        // The next interval counts from the loop's time after the action returns, not from the
        // previous due time.
        if (self->m_repeats && self->m_valid)
            self->arm();
    });
}

void NSTimer::invalidate()
{
    if (!m_valid)
        return;
    platform::Trace::emit("timer", "invalidated");
    m_valid = false;
    auto action = std::move(m_action); // the target goes once the timer is done with it
    m_action = nullptr;
    // The id is cleared before cancel, which may drop the last reference to this timer; no member
    // is touched afterwards.
    if (m_event)
        platform::RunLoop::main().cancel(std::exchange(m_event, 0));
}
