// A small extension for the host's tests. Its two load-time initialisers run in a fixed
// order, count the loads of this copy of the library and install a few replacements; the
// replacements note the host's calls in a log the tests read through the exported functions.
#include <string>

#include <foundation/DarwinNotifyCenter.h>
#include <runtime/Block.h>
#include <runtime/Hooking.h>
#include <runtime/MessageSend.h>
#include <uikit/CGGeometry.h>

namespace {

int g_loads = 0;
bool g_marked = false;
bool g_swallowSleep = false;

// Made on first use: the initialisers run before the library's ordinary static initialisers,
// which would otherwise empty the log they wrote.
std::string& log()
{
    static std::string s_log;
    return s_log;
}

void note(const std::string& event)
{
    if (!log().empty())
        log() += ',';
    log() += event;
}

void (*g_layoutSubviews)(id, SEL) = nullptr;
void hookedLayoutSubviews(id self, SEL sel)
{
    note("layout");
    g_layoutSubviews(self, sel);
}

void (*g_sleepForSource)(id, SEL, long, Block*) = nullptr;
void hookedSleepForSource(id self, SEL sel, long source, Block* completion)
{
    note("sleep:" + std::to_string(source));
    if (!g_swallowSleep)
        g_sleepForSource(self, sel, source, completion);
}

void (*g_setFrame)(id, SEL, CGRect) = nullptr;
void hookedSetFrame(id self, SEL sel, CGRect frame)
{
    note("gestureFrame");
    g_setFrame(self, sel, frame);
}

Id (*g_listInit)(id, SEL) = nullptr;
Id hookedListInit(id self, SEL sel)
{
    note("listInit");
    return g_listInit(self, sel);
}

void respring(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef)
{
    note("respring");
    Id service = rt::send<Id>(objc_getClass("FBSystemService"), DW_SEL("sharedInstance"));
    rt::send<void>(service.get(), DW_SEL("exitAndRelaunch:"), true);
}

__attribute__((constructor(101))) void installHooks()
{
    ++g_loads;
    note("init101");
    CFNotificationCenterAddObserver(CFNotificationCenterGetDarwinNotifyCenter(), nullptr, &respring, CFSTR("test.extension/respring"),
                                    nullptr, CFNotificationSuspensionBehaviorDeliverImmediately);
    MSHookMessageEx(objc_getClass("UIStatusBarWindow"), sel_registerName("layoutSubviews"), &hookedLayoutSubviews, &g_layoutSubviews);
    MSHookMessageEx(objc_getClass("SBScreenWakeAnimationController"), sel_registerName("sleepForSource:completion:"), &hookedSleepForSource,
                    &g_sleepForSource);
    MSHookMessageEx(objc_getClass("FBSystemGestureView"), sel_registerName("setFrame:"), &hookedSetFrame, &g_setFrame);
    MSHookMessageEx(objc_getClass("NCNotificationCombinedListViewController"), sel_registerName("init"), &hookedListInit, &g_listInit);
}

__attribute__((constructor(102))) void second() { note("init102"); }

} // namespace

extern "C" {
__attribute__((visibility("default"))) int DWTestLoads() { return g_loads; }
__attribute__((visibility("default"))) const char* DWTestLog() { return log().c_str(); }
__attribute__((visibility("default"))) void DWTestMark() { g_marked = true; }
__attribute__((visibility("default"))) bool DWTestMarked() { return g_marked; }
__attribute__((visibility("default"))) void DWTestSwallowSleep(bool swallow) { g_swallowSleep = swallow; }
__attribute__((visibility("default"))) bool DWTestSleepHooked() { return g_sleepForSource != nullptr; }
}
