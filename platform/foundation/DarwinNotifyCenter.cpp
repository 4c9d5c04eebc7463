/*
 * Keeps named observers and turns each post into callbacks on the current process's main run loop.
 * A post is recorded, queued for matching local observers, then handed to the transport if one is
 * set. The C functions at the end cast the opaque center reference back to this class and forward
 * to it, ignoring calls with a null center.
 */
#include "DarwinNotifyCenter.h"

#include "Process.h"
#include "Trace.h"

namespace platform {

namespace {
// Allocated once and never destroyed, so it stays usable while other statics are torn down at
// exit.
DarwinNotifyCenter::Transport& transport()
{
    static auto* t = new DarwinNotifyCenter::Transport;
    return *t;
}
DarwinNotifyCenter::ObserverHook& observerHook()
{
    static auto* h = new DarwinNotifyCenter::ObserverHook;
    return *h;
}
} // namespace

void DarwinNotifyCenter::setTransport(Transport t) { transport() = std::move(t); }
void DarwinNotifyCenter::setObserverHook(ObserverHook hook) { observerHook() = std::move(hook); }

void DarwinNotifyCenter::addObserver(const void* observer, CFNotificationCallback cb, const std::string& name, long behaviour)
{
    if (!cb || name.empty())
        return;
    m_registrations.push_back({observer, cb, name, behaviour});
    // Runs after the registration is stored, so the hook already finds the observer in place.
    if (observerHook())
        observerHook()();
}

void DarwinNotifyCenter::removeObserver(const void* observer, const std::string& name)
{
    // An empty name matches every registration of this observer; the C wrapper passes one for a
    // null name.
    std::erase_if(m_registrations, [&](const Registration& r) { return r.observer == observer && (name.empty() || r.name == name); });
}

void DarwinNotifyCenter::post(const std::string& name)
{
    Trace::lazy("darwin", [&] { return "posted " + name; });
    m_posted.push_back(name);
    deliver(name);
    if (transport())
        transport()(name);
}

void DarwinNotifyCenter::deliver(const std::string& name)
{
    auto& loop = Process::current().mainRunLoop();
    unsigned serial = Process::current().serial();
    for (const auto& r : m_registrations) {
        if (r.name != name)
            continue;
        // The queued call owns this copy, as the list may change before it runs; the name pointer
        // given to the callback points into it.
        auto reg = r;
        // Scheduled for the present instant rather than called here, so callbacks don't run inside
        // post() while the list is being iterated.
        loop.scheduleAt(loop.nowNanos(), [reg, serial] {
            // A delivery queued for a process that has since ended is dropped with its loop.
            if (Process::current().serial() != serial)
                return;
            reg.callback(CFNotificationCenterGetDarwinNotifyCenter(), const_cast<void*>(reg.observer), reg.name.c_str(), nullptr, nullptr);
        });
    }
}

} // namespace platform

CFNotificationCenterRef CFNotificationCenterGetDarwinNotifyCenter()
{
    // The reference depends on which process is current at the time of the call.
    return reinterpret_cast<CFNotificationCenterRef>(&platform::Process::current().darwinCenter());
}

void CFNotificationCenterAddObserver(CFNotificationCenterRef center, const void* observer, CFNotificationCallback callback,
                                     CFStringRef name, const void*, CFNotificationSuspensionBehavior behaviour)
{
    if (!center || !name)
        return;
    reinterpret_cast<platform::DarwinNotifyCenter*>(center)->addObserver(observer, callback, name, behaviour);
}

void CFNotificationCenterRemoveObserver(CFNotificationCenterRef center, const void* observer, CFStringRef name, const void*)
{
    if (!center)
        return;
    reinterpret_cast<platform::DarwinNotifyCenter*>(center)->removeObserver(observer, name ? name : "");
}

void CFNotificationCenterPostNotification(CFNotificationCenterRef center, CFStringRef name, const void*, CFDictionaryRef, bool)
{
    if (!center || !name)
        return;
    reinterpret_cast<platform::DarwinNotifyCenter*>(center)->post(name);
}
