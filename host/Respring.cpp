#include "Respring.h"

#include <runtime/MessageSend.h>

namespace duskwell {

void respringDevice()
{
    // Looked up on the first request and kept: the class lives as long as the process.
    static Class systemService = objc_getClass("FBSystemService");
    if (!systemService)
        systemService = objc_getClass("FBSystemService");
    Id service = rt::send<Id>(systemService, DW_SEL("sharedInstance"));
    rt::send<void>(service.get(), DW_SEL("exitAndRelaunch:"), true);
}

void respringDeviceCallback(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef) { respringDevice(); }

} // namespace duskwell
