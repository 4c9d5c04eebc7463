#pragma once
// Weak<T>: a non-owning link that reads as null once its object is gone, so a superview,
// a shared instance or a capture can never dangle.
#include "Ref.h"
#include "WeakLink.h"

namespace rt {

template <class T>
class Weak {
public:
    Weak() = default;
    Weak(T* p) { assign(p); }
    Weak(const Ref<T>& p) { assign(p.get()); }
    Weak& operator=(T* p) { assign(p); return *this; }
    Weak& operator=(const Ref<T>& p) { assign(p.get()); return *this; }

    T* get() const { return m_link ? static_cast<T*>(m_link->target) : nullptr; }
    Ref<T> strong() const { return Ref<T>(get()); }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    void assign(T* p) { m_link = p ? p->weakLink() : Ref<WeakLink>(); }
    Ref<WeakLink> m_link;
};

} // namespace rt
