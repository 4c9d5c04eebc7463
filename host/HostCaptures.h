#pragma once
// The three host-instance captures: the last notification list controller the host
// initialised, the lock-screen controller that last appeared, and the system gesture view
// that last got a frame. Each is non-owning (it reads nil once its object is gone), nil
// until first set and never cleared; the class method `sharedInstance` added to each host
// class answers it.
#include <runtime/NSObject.h>
#include <runtime/Weak.h>

namespace duskwell {

struct HostCaptures {
    rt::Weak<NSObject> listController;
    rt::Weak<NSObject> lockScreenController;
    rt::Weak<NSObject> systemGestureView;
};

HostCaptures& hostCaptures();

// The added class methods, one per capture.
Id listControllerSharedInstance(id self, SEL);
Id lockScreenControllerSharedInstance(id self, SEL);
Id systemGestureViewSharedInstance(id self, SEL);

} // namespace duskwell
