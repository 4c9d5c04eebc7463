/*
 * Registers the set's run-time class, so that a sender of `count` or `allObjects` gets the answer
 * of the C++ member.
 */
#include "NCNotificationRequestSet.h"

Class NCNotificationRequestSet::class_()
{
    return rt::ClassBuilder::subclass<NCNotificationRequestSet, NSObject>("NCNotificationRequestSet", [](rt::ClassBuilder& b) {
        b.method("count", +[](id self, SEL) { return static_cast<unsigned long>(static_cast<NCNotificationRequestSet*>(self)->count()); });
        b.member<&NCNotificationRequestSet::allObjects>("allObjects");
    });
}
