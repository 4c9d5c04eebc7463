#pragma once
// The run-time's C interface, with the platform's names: classes by name, metaclasses,
// methods added and looked up, instances made by class. A nil class or selector is always
// answered with nothing (null, false) and never faults.
#include <string_view>

#include "Class.h"

class NSString;

Class objc_getClass(const char* name);
Class objc_lookUpClass(const char* name);
Class NSClassFromString(NSString* name);
Class NSClassFromString(std::string_view name);
Class object_getClass(id obj);
const char* class_getName(Class cls);
Class class_getSuperclass(Class cls);
bool class_isMetaClass(Class cls);

// Never replaces a method the class itself defines: answers false and leaves it.
bool class_addMethod(Class cls, SEL name, IMP imp, const char* types);
IMP class_replaceMethod(Class cls, SEL name, IMP imp, const char* types);
Method class_getInstanceMethod(Class cls, SEL name); // own or inherited
Method class_getClassMethod(Class cls, SEL name);
bool class_respondsToSelector(Class cls, SEL name);
IMP method_getImplementation(Method m);
const char* method_getTypeEncoding(Method m);
IMP method_setImplementation(Method m, IMP imp);

// A new object of the class, retained once for the caller; null for a nil class or one that
// cannot be instantiated.
NSObject* class_createInstance(Class cls);

// Run-time-only classes (no C++ type of their own): instances use the nearest C++ factory.
Class objc_allocateClassPair(Class superclass, const char* name, size_t extraBytes);
void objc_registerClassPair(Class cls);

namespace rt {

// Each process of the simulation has a world of classes of its own. reset() ends the current
// world (every class and method goes; selectors stay) so the next process starts afresh.
class Runtime {
public:
    static uint64_t generation();
    static void reset();
    static Class define(const char* name, Class superclass, NSObject* (*factory)());
    static void flushCaches();
    static size_t classCount();
};

[[noreturn]] void unrecognizedSelector(id self, SEL sel);
[[noreturn]] void typeMismatch(id self, SEL sel, const char* methodTypes, const char* callTypes);
const CacheEntry* lookupSlow(Class cls, SEL sel);
// What a send does when its cache probe does not answer at once: looks the method up (filling
// the cache), fetches the caller's encoding (`callTypes`, which interns it on its first call),
// and answers the entry to call, or throws logic_error for an unknown selector or a method of
// other types.
[[gnu::cold]] const CacheEntry* resolveSend(Class cls, id self, SEL sel, const char* (*callTypes)());

inline const CacheEntry* lookup(Class cls, SEL sel)
{
    const CacheEntry& e = cls->cache.slot(sel);
    return e.sel ? &e : lookupSlow(cls, sel);
}

} // namespace rt
