#pragma once
// WeakLink: the small shared cell through which weak links find their object. The object
// clears it when it dies; the cell itself lives as long as any weak link holds it.
#include <cstdint>

class NSObject;

namespace rt {

class WeakLink {
public:
    explicit WeakLink(NSObject* t) : target(t) {}
    void retain() { ++m_count; }
    void release() { if (--m_count == 0) delete this; }
    NSObject* target;

private:
    uint32_t m_count = 0;
};

} // namespace rt
