#pragma once
// NSProcessInfo: the current process's arguments, as the host started it.
#include <runtime/ClassBuilder.h>

class NSProcessInfo final : public NSObject {
protected:
    friend struct rt::Factory;
    NSProcessInfo() = default;

public:
    static Class class_();
    static Id processInfo();
    // An NSArray of NSString, the executable path first.
    Id arguments() const;
};
