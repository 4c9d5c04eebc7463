/*
 * Keeps the application object in one static slot tagged with the serial of the process that set
 * it. Asking from a process with another serial answers null, and teardown empties the slot.
 */
#include "UIApplication.h"

#include <foundation/Process.h>

namespace {
struct Shared {
    rt::Ref<UIApplication> app;
    unsigned process = 0;
};
Shared& shared()
{
    static Shared s;
    return s;
}
} // namespace

UIApplication* UIApplication::sharedApplication()
{
    auto& s = shared();
    return s.process == platform::Process::current().serial() ? s.app.get() : nullptr;
}

void UIApplication::setSharedApplication(UIApplication* app)
{
    auto& p = platform::Process::current();
    shared() = {rt::Ref<UIApplication>(app), p.serial()};
    // Drops the slot's reference when the process ends, so it does not keep the application object
    // alive.
    p.addTeardown([] { shared() = {}; });
}

Class UIApplication::class_()
{
    return rt::ClassBuilder::subclass<UIApplication, NSObject>("UIApplication", [](rt::ClassBuilder& b) {
        b.classMethod("sharedApplication", +[](id, SEL) { return Id(UIApplication::sharedApplication()); });
    });
}
