#pragma once
// NSDate: one instant, as seconds since 1970-01-01 00:00 UTC. `date` is the device's
// wall-clock date at the moment of the call, so a virtual clock's jumps and the device's
// start date both show in it; an instant carries no zone or calendar of its own.
#include <runtime/ClassBuilder.h>

class NSDate final : public NSObject {
protected:
    friend struct rt::Factory;
    NSDate() = default;
    explicit NSDate(double secondsSince1970) : m_seconds(secondsSince1970) {}

public:
    static Class class_();

    // The device's current date.
    static rt::Ref<NSDate> date();
    static rt::Ref<NSDate> dateWithTimeIntervalSince1970(double seconds) { return rt::make<NSDate>(seconds); }

    double timeIntervalSince1970() const { return m_seconds; }

private:
    double m_seconds = 0;
};
