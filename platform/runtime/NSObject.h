#pragma once
// NSObject: the root of the object world. Every object knows its class (isa) at all times,
// is owned through retains (Ref), can be linked weakly (Weak), and can carry associated
// objects. C++ subclasses override the virtual hooks; the run-time's methods of the same
// names reach those overrides, so a replacement installed on a class takes effect wherever
// the method is sent. The run-time counts the objects alive in it, classes included, so a
// leak shows as a count that does not come back down.
//
// When the last retain goes the object is deallocating: from that moment, before any of its
// destructors runs, its weak links (and weak associations to it) read nil, so nothing reaches
// a half-destroyed object through one. A retain and its release during the destructors are
// harmless; a release past zero, during them or after the end, stops the program naming the
// class in checked builds (debug and sanitizer builds, see rt::ObjectLedger).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Factory.h"
#include "Ref.h"
#include "TypeEncoding.h"
#include "WeakLink.h"

class NSObject {
protected:
    friend struct rt::Factory;
    NSObject();

public:
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject();
    // The memory of every object goes back through the ledger, which may keep it for a while.
    static void* operator new(std::size_t size); // NOLINT(misc-new-delete-overloads): its match is the sized delete below
    static void operator delete(void* block, std::size_t size);

    static Class class_();
    // Objects made and not yet destroyed, in every thread.
    static std::size_t liveObjects();

    void retain() { ++m_retainCount; }
    void release();
    uint32_t retainCount() const { return m_retainCount; }
    bool isDeallocating() const { return m_deallocating; }

    Class isa() const { return m_isa; }
    void setIsa(Class cls) { m_isa = cls; }
    bool isKindOfClass(Class cls) const;

    // The designated initialiser; the run-time's `init` calls it. May answer another object.
    virtual Id init();

    rt::Ref<rt::WeakLink> weakLink();

    struct Associations;
    Associations& associations();
    Associations* associationsIfAny() const { return m_associations; }

private:
    void dealloc();
    Class m_isa = nullptr;
    uint32_t m_retainCount = 1;
    bool m_deallocating = false;
    rt::WeakLink* m_weak = nullptr;
    Associations* m_associations = nullptr; // owned; made on first use
};

namespace rt {

// Makes a C++ object of type T whose class is T's run-time class (or `cls`, a subclass of it).
template <class T, class... Args>
Ref<T> make(Args&&... args)
{
    auto* o = Factory::construct<T>(std::forward<Args>(args)...);
    o->setIsa(T::class_());
    return Ref<T>::adopt(o);
}

} // namespace rt
