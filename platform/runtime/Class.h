#pragma once
// objc_class: a class of the object world, itself an object whose class is its metaclass.
// It owns its own method table and a per-class cache of every method found for it, its own
// or inherited. Any change to any method table flushes every cache, so a cache never answers
// a stale implementation; changes are rare (start-up) and sends are frequent.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "NSObject.h"

using IMP = void (*)();

struct objc_method {
    SEL name;
    IMP imp;
    const char* types; // interned
};
using Method = objc_method*;

namespace rt {

struct CacheEntry {
    SEL sel = nullptr;
    IMP imp = nullptr;
    const char* types = nullptr;
};

class MethodCache {
public:
    MethodCache();
    const CacheEntry& slot(SEL sel) const
    {
        uint32_t i = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sel) >> 3) & m_mask;
        for (;;) {
            const CacheEntry& e = m_entries[i];
            if (e.sel == sel || !e.sel)
                return e;
            i = (i + 1) & m_mask;
        }
    }
    void insert(SEL sel, IMP imp, const char* types);
    void flush();

private:
    std::vector<CacheEntry> m_entries;
    uint32_t m_mask = 0;
    uint32_t m_count = 0;
};

} // namespace rt

struct objc_class final : public NSObject {
    // Its metaclass may go first when a world ends: the class forgets it, so that nothing
    // reads a metaclass that is gone while the class itself ends.
    ~objc_class() override { setIsa(nullptr); }

    std::string name;
    Class superclass = nullptr;
    bool isMeta = false;
    std::unordered_map<SEL, objc_method> methods; // this class's own, node-stable
    rt::MethodCache cache;
    NSObject* (*factory)() = nullptr; // makes the C++ object for instances of this class
    bool built = false;               // its C++ methods have been registered
};
