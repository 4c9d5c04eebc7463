#pragma once
// Ref<T>: the one owning pointer of the object world. It holds one retain of its object and
// gives it back when it lets go; a Ref may be null (nil). Retain counts are not atomic: the
// object world lives on its process's main thread, as the platform's UI objects do.
// A Ref never turns into a raw pointer unasked: get() hands one out, so a pointer that outlives
// the retain that kept its object shows in the code.
#include <cstddef>
#include <type_traits>
#include <utility>

// A release of an object that is already gone must reach the run-time's own check, which names
// the object's class, before a sanitizer's dynamic-type check reads the dead object's memory.
#if defined(__GNUC__) || defined(__clang__)
#define DW_RELEASE_UNCHECKED __attribute__((no_sanitize("vptr")))
#else
#define DW_RELEASE_UNCHECKED
#endif

namespace rt {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : m_ptr(p) { retain(); }
    Ref(const Ref& o) : m_ptr(o.m_ptr) { retain(); }
    Ref(Ref&& o) noexcept : m_ptr(std::exchange(o.m_ptr, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : m_ptr(o.get()) { retain(); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : m_ptr(o.leak()) {}
    ~Ref() { release(); }

    Ref& operator=(Ref o) noexcept { std::swap(m_ptr, o.m_ptr); return *this; }

    // Takes over a retain the caller already holds (a freshly made object).
    static Ref adopt(T* p) { Ref r; r.m_ptr = p; return r; }
    // Hands the retain to the caller.
    T* leak() { return std::exchange(m_ptr, nullptr); }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const { return m_ptr == o.get(); }
    template <class U>
    bool operator==(const U* p) const { return m_ptr == p; }

private:
    void retain() { if (m_ptr) m_ptr->retain(); }
    DW_RELEASE_UNCHECKED void release() { if (m_ptr) std::exchange(m_ptr, nullptr)->release(); }
    T* m_ptr = nullptr;
};

template <class T, class U>
Ref<T> ref_cast(const Ref<U>& r) { return Ref<T>(dynamic_cast<T*>(r.get())); }
template <class T, class U>
Ref<T> ref_cast(U* r) { return Ref<T>(dynamic_cast<T*>(r)); }

} // namespace rt
