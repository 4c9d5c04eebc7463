/*
 * Passes the current platform::Device's battery and version values to the run-time class
 * registered here. The objects hold no state of their own, so any of them gives the same answers.
 */
#include "UIDevice.h"

#include <foundation/Device.h>
#include <foundation/NSString.h>

// Each call makes a new object, so two results are not the same pointer.
rt::Ref<UIDevice> UIDevice::currentDevice() { return rt::make<UIDevice>(); }

long UIDevice::batteryState() const { return platform::Device::current().batteryState; }

float UIDevice::batteryLevel() const { return platform::Device::current().batteryLevel; }

Id UIDevice::systemVersion() const { return NSString::make(platform::Device::current().systemVersion); }

Class UIDevice::class_()
{
    return rt::ClassBuilder::subclass<UIDevice, NSObject>("UIDevice", [](rt::ClassBuilder& b) {
        b.classMethod("currentDevice", +[](id, SEL) { return Id(UIDevice::currentDevice()); });
        b.member<&UIDevice::batteryState>("batteryState");
        b.member<&UIDevice::batteryLevel>("batteryLevel");
        b.member<&UIDevice::systemVersion>("systemVersion");
    });
}
