#pragma once
// The host objects the nightstand talks to, found by class name at each use: a class or an
// instance that is absent answers nil, and every message to it does nothing.
#include <runtime/MessageSend.h>

namespace duskwell {

// [NSClassFromString(name) sharedInstance]
inline Id hostShared(const char* className) { return rt::send<Id>(NSClassFromString(std::string_view(className)), DW_SEL("sharedInstance")); }
// [NSClassFromString(name) sharedApplication]
inline Id hostApplication(const char* className)
{
    return rt::send<Id>(NSClassFromString(std::string_view(className)), DW_SEL("sharedApplication"));
}
// The host says the device is locked.
inline bool hostIsLocked() { return rt::send<bool>(hostApplication("SpringBoard").get(), DW_SEL("isLocked")); }
// Locks the device at once.
inline void revokeAuthentication()
{
    Id auth = rt::send<Id>(hostApplication("UIApplication").get(), DW_SEL("authenticationController"));
    rt::send<void>(auth.get(), DW_SEL("_revokeAuthenticationImmediately:forPublicReason:"), true, static_cast<id>(nullptr));
}

} // namespace duskwell
