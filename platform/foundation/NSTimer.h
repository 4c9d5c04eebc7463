#pragma once
// NSTimer: a one-shot or repeating timer on the current process's main run loop. A scheduled
// timer holds its target (its action's captures) until it has fired for the last time or is
// invalidated; invalidating twice, or after it fired, does nothing. The process's scheduled
// timers can be listed, and a target-action timer tells its target and selector, so an
// inspector can see what is about to fire.
#include <functional>
#include <vector>

#include <runtime/ClassBuilder.h>
#include <runtime/Weak.h>

#include "RunLoop.h"

class NSTimer final : public NSObject {
protected:
    friend struct rt::Factory;
    NSTimer() = default;

public:
    static Class class_();

    // scheduledTimerWithTimeInterval:target:selector:userInfo:repeats:, the target retained
    // and sent the selector (with the timer when the selector takes an argument).
    static rt::Ref<NSTimer> scheduledTimer(double interval, id target, SEL selector, bool repeats);
    // The same with a C++ action that holds what it needs.
    static rt::Ref<NSTimer> scheduledTimer(double interval, bool repeats, std::function<void(NSTimer*)> action);

    void invalidate();
    bool isValid() const { return m_valid; }
    double timeInterval() const { return m_interval; }
    // Run-loop time (seconds) of the next firing; meaningful while valid.
    double fireTime() const { return static_cast<double>(m_fireNanos) * 1e-9; }
    bool repeats() const { return m_repeats; }
    unsigned fireCount() const { return m_fired; }
    // What a target-action timer sends, and to whom; nil for a timer made with a C++ action.
    // The target is read weakly: it is nil once the timer has let go of it and it has gone.
    NSObject* target() const { return m_target.get(); }
    SEL selector() const { return m_selector; }

    // The current process's timers that are still valid (due to fire), oldest first.
    static std::vector<rt::Ref<NSTimer>> scheduledTimers();

private:
    void arm();
    double m_interval = 0;
    bool m_repeats = false;
    bool m_valid = false;
    unsigned m_fired = 0;
    int64_t m_fireNanos = 0;
    platform::RunLoop::EventId m_event = 0;
    std::function<void(NSTimer*)> m_action;
    rt::Weak<NSObject> m_target;
    SEL m_selector = nullptr;
};
