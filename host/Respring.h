#pragma once
// respringDevice: asks the host to quit and start again. Registered as the callback of the
// restart notification; its callback arguments are ignored. In a process without the host's
// system service it does nothing.
#include <contract/DuskwellContract.h>
#include <foundation/DarwinNotifyCenter.h>

namespace duskwell {

void respringDevice();
void respringDeviceCallback(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef);

} // namespace duskwell
