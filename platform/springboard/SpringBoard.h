#pragma once
// SpringBoard: the host's application object, a UIApplication. It answers whether the device
// is locked and owns the authentication controller through which anyone may lock it.
#include <uikit/UIApplication.h>

#include "SBAuthenticationController.h"

class SpringBoard final : public UIApplication {
protected:
    friend struct rt::Factory;
    SpringBoard() = default;

public:
    static Class class_();

    Id init() override;
    bool isLocked() const;
    SBAuthenticationController* authenticationController() const { return m_authentication.get(); }

private:
    rt::Ref<SBAuthenticationController> m_authentication;
};
