#pragma once
// NonNull<T>: an owning reference that is never nil. It is made from a Ref and checks it then
// (nil there is a broken invariant and throws std::logic_error), and it has no empty state: no
// default constructor, no nullptr, and a move copies, so the source still holds its object. A
// member of this type says, and guarantees, that the object is there for the holder's whole
// life; a function answering one says it always answers an object. It widens to a Ref freely.
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "Ref.h"

namespace rt {

template <class T>
class NonNull {
public:
    explicit NonNull(Ref<T> r) : m_ref(std::move(r))
    {
        if (!m_ref)
            throw std::logic_error("a never-nil reference was given nil");
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    NonNull(const NonNull<U>& o) : m_ref(o.ref()) {}
    NonNull(const NonNull&) = default;
    NonNull& operator=(const NonNull&) = default;
    NonNull(std::nullptr_t) = delete;
    NonNull& operator=(std::nullptr_t) = delete;

    T* get() const { return m_ref.get(); }
    T* operator->() const { return m_ref.get(); }
    T& operator*() const { return *m_ref; }
    const Ref<T>& ref() const { return m_ref; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<T*, U*>>>
    operator Ref<U>() const { return Ref<U>(m_ref); }

    template <class U>
    bool operator==(const U* p) const { return get() == p; }
    template <class U>
    bool operator==(const Ref<U>& o) const { return get() == o.get(); }

private:
    Ref<T> m_ref;
};

template <class T>
NonNull(Ref<T>) -> NonNull<T>;

} // namespace rt
