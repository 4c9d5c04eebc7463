#pragma once
// The replacement bodies that capture host instances (rows G9 to G11): each hands on first,
// then records the object in its capture.
#include <runtime/Runtime.h>

#include <uikit/CGGeometry.h>

namespace duskwell {

extern Id (*g_listControllerInit)(id, SEL);
extern void (*g_lockScreenViewWillAppear)(id, SEL, bool);
extern void (*g_gestureViewSetFrame)(id, SEL, CGRect);

Id listControllerInit(id self, SEL sel);
void lockScreenViewWillAppear(id self, SEL sel, bool animated);
void gestureViewSetFrame(id self, SEL sel, CGRect frame);

} // namespace duskwell
