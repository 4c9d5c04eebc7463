#pragma once
// The Darwin notify centre: names only (object and user info are ignored), reaching every
// observer of the name in every process of the device, the posting one included. Callbacks
// are delivered through the observing process's main run loop. Suspension behaviours are
// accepted and recorded; a simulated process is never suspended, so every behaviour delivers.
// A transport carries posts to the device's other processes; without one, posts stay in the
// process.
#include <functional>
#include <string>
#include <vector>

struct __CFNotificationCenter;
using CFNotificationCenterRef = __CFNotificationCenter*;
using CFStringRef = const char*;
using CFDictionaryRef = const void*;
#define CFSTR(s) (s)

enum CFNotificationSuspensionBehavior : long {
    CFNotificationSuspensionBehaviorDrop = 1,
    CFNotificationSuspensionBehaviorCoalesce = 2,
    CFNotificationSuspensionBehaviorHold = 3,
    CFNotificationSuspensionBehaviorDeliverImmediately = 4,
};

using CFNotificationCallback = void (*)(CFNotificationCenterRef center, void* observer, CFStringRef name,
                                        const void* object, CFDictionaryRef userInfo);

namespace platform {

class DarwinNotifyCenter {
public:
    struct Registration {
        const void* observer;
        CFNotificationCallback callback;
        std::string name;
        long suspensionBehavior;
    };
    // Carries a post to the other processes of the device.
    using Transport = std::function<void(const std::string& name)>;
    // Told whenever the current process adds an observer, so a transport can begin receiving
    // for it.
    using ObserverHook = std::function<void()>;

    void addObserver(const void* observer, CFNotificationCallback cb, const std::string& name, long behaviour);
    void removeObserver(const void* observer, const std::string& name);
    // A post made in this process: delivered here and handed to the transport.
    void post(const std::string& name);
    // A post that arrived from another process.
    void deliver(const std::string& name);
    const std::vector<Registration>& registrations() const { return m_registrations; }
    const std::vector<std::string>& posted() const { return m_posted; }

    static void setTransport(Transport t);
    static void setObserverHook(ObserverHook hook);

private:
    std::vector<Registration> m_registrations;
    std::vector<std::string> m_posted;
};

} // namespace platform

CFNotificationCenterRef CFNotificationCenterGetDarwinNotifyCenter();
void CFNotificationCenterAddObserver(CFNotificationCenterRef center, const void* observer, CFNotificationCallback callback,
                                     CFStringRef name, const void* object, CFNotificationSuspensionBehavior behaviour);
void CFNotificationCenterRemoveObserver(CFNotificationCenterRef center, const void* observer, CFStringRef name, const void* object);
void CFNotificationCenterPostNotification(CFNotificationCenterRef center, CFStringRef name, const void* object,
                                          CFDictionaryRef userInfo, bool deliverImmediately);
