#pragma once
// FBSystemService: the system service through which SpringBoard asks to quit and start again.
// The request is only noted: the process is torn down and booted again by the host's driver
// between events, never from inside the event that asked.
#include <runtime/ClassBuilder.h>

class FBSystemService final : public NSObject {
protected:
    friend struct rt::Factory;
    FBSystemService() = default;

public:
    static Class class_();
    static FBSystemService* sharedInstance();
    static void setSharedInstance(FBSystemService* service);

    // exitAndRelaunch:
    virtual void exitAndRelaunch(bool relaunch);
};
