#pragma once
// SBOrientationLockManager: the user's orientation lock and the overrides that parts of the
// host ask for. isEffectivelyLocked answers the user's lock; every override request is
// recorded with its reason.
#include <runtime/ClassBuilder.h>

class SBOrientationLockManager final : public NSObject {
protected:
    friend struct rt::Factory;
    SBOrientationLockManager() = default;

public:
    static Class class_();
    static SBOrientationLockManager* sharedInstance();
    static void setSharedInstance(SBOrientationLockManager* manager);

    bool userLock() const { return m_userLock; }
    void setUserLock(bool locked) { m_userLock = locked; }

    virtual bool isEffectivelyLocked() const { return m_userLock; }
    // setLockOverrideEnabled:forReason:
    virtual void setLockOverrideEnabled(bool enabled, id reason);

private:
    bool m_userLock = false;
};
