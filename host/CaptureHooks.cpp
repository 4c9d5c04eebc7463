#include "CaptureHooks.h"

#include "HostCaptures.h"

namespace duskwell {

Id (*g_listControllerInit)(id, SEL) = nullptr;
void (*g_lockScreenViewWillAppear)(id, SEL, bool) = nullptr;
void (*g_gestureViewSetFrame)(id, SEL, CGRect) = nullptr;

Id listControllerInit(id self, SEL sel)
{
    // The initialised object may differ from the receiver; it is the one to keep.
    Id result = g_listControllerInit(self, sel);
    hostCaptures().listController = result.get();
    return result;
}

void lockScreenViewWillAppear(id self, SEL sel, bool animated)
{
    g_lockScreenViewWillAppear(self, sel, animated);
    hostCaptures().lockScreenController = self;
}

void gestureViewSetFrame(id self, SEL sel, CGRect frame)
{
    g_gestureViewSetFrame(self, sel, frame);
    hostCaptures().systemGestureView = self;
}

} // namespace duskwell
