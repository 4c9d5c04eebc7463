#pragma once
// UIApplication: the process's application object. The host makes it (SpringBoard makes an
// instance of its own subclass) and the process owns it until it ends; before that,
// sharedApplication answers nil.
#include <runtime/ClassBuilder.h>

class UIApplication : public NSObject {
protected:
    friend struct rt::Factory;
    UIApplication() = default;

public:
    static Class class_();
    static UIApplication* sharedApplication();
    // Makes `app` the process's application object for the rest of the process's life.
    static void setSharedApplication(UIApplication* app);
};
