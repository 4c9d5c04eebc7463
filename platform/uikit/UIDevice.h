#pragma once
// UIDevice: the device's battery state and level and its system version, read from the
// device at every call. Monitoring is always on: the host process reports real values.
#include <runtime/ClassBuilder.h>

enum UIDeviceBatteryState : long {
    UIDeviceBatteryStateUnknown = 0,
    UIDeviceBatteryStateUnplugged = 1,
    UIDeviceBatteryStateCharging = 2,
    UIDeviceBatteryStateFull = 3,
};

class UIDevice final : public NSObject {
protected:
    friend struct rt::Factory;
    UIDevice() = default;

public:
    static Class class_();
    static rt::Ref<UIDevice> currentDevice();
    long batteryState() const;
    float batteryLevel() const;
    Id systemVersion() const; // NSString
};
