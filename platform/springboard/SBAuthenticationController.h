#pragma once
// SBAuthenticationController: the host's keeper of the unlocked state. Revoking the
// authentication locks the device at once; the lock screen takes over from whatever showed.
#include <runtime/ClassBuilder.h>

class SBAuthenticationController final : public NSObject {
protected:
    friend struct rt::Factory;
    SBAuthenticationController() = default;

public:
    static Class class_();

    // _revokeAuthenticationImmediately:forPublicReason:; the reason is only for the record.
    virtual void revokeAuthentication(bool immediately, id publicReason);
};
