#pragma once
// NSTimer: a one-shot or repeating timer on the current process's main run loop. A scheduled
// timer holds its target (its action's captures) until it has fired for the last time or is
// invalidated; invalidating twice, or after it fired, does nothing.
#include <functional>

#include <runtime/ClassBuilder.h>

#include "RunLoop.h"

class NSTimer final : public NSObject {
public:
    NSTimer() = default;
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

private:
    void arm();
    double m_interval = 0;
    bool m_repeats = false;
    bool m_valid = false;
    unsigned m_fired = 0;
    int64_t m_fireNanos = 0;
    platform::RunLoop::EventId m_event = 0;
    std::function<void(NSTimer*)> m_action;
};
