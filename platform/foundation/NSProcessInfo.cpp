/*
 * Exposes the current process's arguments as an array of strings. The object holds no state, so
 * processInfo makes a new one per call and arguments reads the process afresh each time.
 */
#include "NSProcessInfo.h"

#include "NSArray.h"
#include "NSString.h"
#include "Process.h"

Class NSProcessInfo::class_()
{
    return rt::ClassBuilder::subclass<NSProcessInfo, NSObject>("NSProcessInfo", [](rt::ClassBuilder& b) {
        b.classMethod("processInfo", +[](id, SEL) { return NSProcessInfo::processInfo(); });
        b.member<&NSProcessInfo::arguments>("arguments");
    });
}

Id NSProcessInfo::processInfo() { return rt::make<NSProcessInfo>(); }

Id NSProcessInfo::arguments() const
{
    std::vector<Id> items;
    for (auto& a : platform::Process::current().arguments())
        items.emplace_back(NSString::make(a));
    return NSArray::make(std::move(items));
}
