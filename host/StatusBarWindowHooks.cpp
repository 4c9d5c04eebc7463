/*
 * Attaches a nightstand controller to each status bar window and holds that window at a fixed
 * level. The controller lives in an associated object reached through two methods added at run
 * time, which must be in place before the first replaced layout asks for it.
 */
#include "StatusBarWindowHooks.h"

#include <string>

#include <runtime/Associations.h>
#include <runtime/MessageSend.h>
#include <uikit/UIView.h>


namespace duskwell {

namespace {
// Its address is the association key; its contents are never read.
char s_alwaysOnDisplayKey;

// The encodings are made by putting the object type's code into its place in the pattern.
std::string formatted(std::string pattern, const char* type)
{
    // The pattern must contain "%s", or replace throws. "%s@:" becomes "@@:" and "v@:%s" becomes
    // "v@:@".
    pattern.replace(pattern.find("%s"), 2, type);
    return pattern;
}
} // namespace

void (*g_statusBarLayoutSubviews)(id, SEL) = nullptr;
void (*g_statusBarSetWindowLevel)(id, SEL, double) = nullptr;

void statusBarLayoutSubviews(id self, SEL sel)
{
    g_statusBarLayoutSubviews(self, sel);
    // Layout runs many times, so the stored controller doubles as the mark that this window is
    // already set up.
    if (!rt::send<Id>(self, DW_SEL("alwaysOnDisplay"))) {
        Id made = Id::adopt(class_createInstance(objc_getClass("DuskwellSystemController")));
        Id controller = rt::send<Id>(made.get(), DW_SEL("init"));
        // Stored before its view is added, so a layout pass set off by addSubview: finds it and
        // makes no second one.
        rt::send<void>(self, DW_SEL("setAlwaysOnDisplay:"), controller.get());
        rt::send<void>(self, DW_SEL("addSubview:"), rt::send<Id>(controller.get(), DW_SEL("view")).get());
    }
    rt::send<void>(self, DW_SEL("setWindowLevel:"), kNightstandWindowLevel);
}

// The requested level is discarded, so a host call cannot move the window from the nightstand's
// level.
void statusBarSetWindowLevel(id self, SEL sel, double) { g_statusBarSetWindowLevel(self, sel, kNightstandWindowLevel); }

Id alwaysOnDisplay(id self, SEL) { return objc_getAssociatedObject(self, &s_alwaysOnDisplayKey); }

void setAlwaysOnDisplay(id self, SEL, id controller)
{
    // The window retains its controller, which therefore outlives the local reference that made
    // it.
    objc_setAssociatedObject(self, &s_alwaysOnDisplayKey, controller, OBJC_ASSOCIATION_RETAIN_NONATOMIC);
}

void addAlwaysOnDisplayProperty(Class statusBarWindow)
{
    class_addMethod(statusBarWindow, sel_registerName("alwaysOnDisplay"), reinterpret_cast<IMP>(&alwaysOnDisplay),
                    formatted("%s@:", "@").c_str());
    class_addMethod(statusBarWindow, sel_registerName("setAlwaysOnDisplay:"), reinterpret_cast<IMP>(&setAlwaysOnDisplay),
                    formatted("v@:%s", "@").c_str());
}

} // namespace duskwell
