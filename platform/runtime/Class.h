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

// One method found for a class. An entry is 32 bytes, so where a selector's entry starts is a
// mask of the selector's address (see MethodCache::start): no multiply, no shift on a send.
struct alignas(32) CacheEntry {
    SEL sel = nullptr;
    IMP imp = nullptr;
    const char* types = nullptr;
};

// Open addressing with linear probing, at most three quarters full. Empty entries have a null
// selector and a null encoding.
class MethodCache {
public:
    MethodCache();
    // The entry of `sel`, or the empty one that ends its probe.
    const CacheEntry& slot(SEL sel) const { return entry(probe(sel)); }
    // The entry of `sel`, or null at the empty entry that ends its probe (a null selector
    // answers that empty entry, whose null encoding no send expects).
    const CacheEntry* find(SEL sel) const
    {
        for (uintptr_t at = start(sel);; at = next(at)) {
            const CacheEntry& e = entry(at);
            if (e.sel == sel) [[likely]]
                return &e;
            if (!e.sel)
                return nullptr;
        }
    }
    void insert(SEL sel, IMP imp, const char* types);
    void flush();

private:
    // Selectors are separate allocations, 32 bytes apart or more, so their address bits from
    // the fifth up tell them apart; masked to the table, they are the byte offset of an entry.
    uintptr_t start(SEL sel) const { return reinterpret_cast<uintptr_t>(sel) & m_offsetMask; }
    uintptr_t next(uintptr_t at) const { return (at + sizeof(CacheEntry)) & m_offsetMask; }
    const CacheEntry& entry(uintptr_t at) const
    {
        return *reinterpret_cast<const CacheEntry*>(reinterpret_cast<const char*>(m_entries.data()) + at);
    }
    // Where the entry of `sel` is, or the empty one that ends its probe.
    uintptr_t probe(SEL sel) const
    {
        uintptr_t at = start(sel);
        while (entry(at).sel != sel && entry(at).sel)
            at = next(at);
        return at;
    }

    std::vector<CacheEntry> m_entries;
    uintptr_t m_offsetMask = 0; // (entries - 1) * sizeof(CacheEntry)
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
