#pragma once
// Message send: finds the implementation through the receiver's class cache (filled from the
// superclass chain on a miss), checks the method's type encoding against the caller's C++
// types (interned, so by address), and calls it. A message to nil runs nothing and answers the zero of its result type
// (false, 0, null, an all-zero frame).
#include <type_traits>

#include "Runtime.h"

namespace rt {

template <class R>
struct ResultOf { using type = R; };
template <class T>
struct ResultOf<Ref<T>> { using type = Id; };
template <class T>
struct ResultOf<T*> { using type = std::conditional_t<std::is_base_of_v<NSObject, T> && !std::is_same_v<T, objc_class>, Id, T*>; };

template <class R>
inline R zeroResult()
{
    if constexpr (!std::is_void_v<R>)
        return R{};
}

// The hot path is the cache probe, one load of the caller's interned encoding and one compare;
// everything else (a cache miss, the first send of a signature in this library, an unknown
// selector, a wrong signature) is resolveSend's, out of line.
template <class R, class... P>
inline R sendFrom(Class start, id self, SEL sel, P&&... args)
{
    static_assert(std::is_same_v<typename ResultOf<R>::type, R>, "object results are sent as Id; use sendAs<T>");
    using Fn = R (*)(id, SEL, canonical_t<P>...);
    using Types = SignatureTypes<R, canonical_t<P>...>;
    const CacheEntry* e = start->cache.find(sel);
    if (!e || e->types != Types::interned) [[unlikely]]
        e = resolveSend(start, self, sel, &Types::get);
    return reinterpret_cast<Fn>(e->imp)(self, sel, toCanonical(std::forward<P>(args))...);
}

template <class R, class... P>
inline R send(id self, SEL sel, P&&... args)
{
    if (!self) [[unlikely]]
        return zeroResult<R>();
    return sendFrom<R>(self->isa(), self, sel, std::forward<P>(args)...);
}

template <class R, class T, class... P>
inline R send(const Ref<T>& self, SEL sel, P&&... args)
{
    return send<R>(static_cast<id>(self.get()), sel, std::forward<P>(args)...);
}

// Sends to the implementation above `cls` (the caller's own class): [super sel].
template <class R, class... P>
inline R sendSuper(Class cls, id self, SEL sel, P&&... args)
{
    if (!self || !cls || !cls->superclass) [[unlikely]]
        return zeroResult<R>();
    return sendFrom<R>(cls->superclass, self, sel, std::forward<P>(args)...);
}

// An object result, as the C++ type the caller expects (null when it is not one).
template <class T, class... P>
inline Ref<T> sendAs(id self, SEL sel, P&&... args)
{
    Id r = send<Id>(self, sel, std::forward<P>(args)...);
    return Ref<T>(dynamic_cast<T*>(r.get()));
}
template <class T, class U, class... P>
inline Ref<T> sendAs(const Ref<U>& self, SEL sel, P&&... args)
{
    return sendAs<T>(static_cast<id>(self.get()), sel, std::forward<P>(args)...);
}

// Calls a saved implementation as a plain function, as a replacement body hands a call on.
template <class R, class... A, class... P>
inline R callImp(R (*imp)(id, SEL, A...), id self, SEL sel, P&&... args)
{
    return imp(self, sel, std::forward<P>(args)...);
}

// alloc + init through the run-time, so a replaced or overridden init takes effect.
template <class T>
inline Ref<T> create()
{
    Id made = Id::adopt(class_createInstance(T::class_()));
    Id result = send<Id>(made.get(), sel_registerName("init"));
    return Ref<T>(dynamic_cast<T*>(result.get()));
}

} // namespace rt

#define DW_SEND(R, obj, literal, ...) ::rt::send<R>((obj), DW_SEL(literal) __VA_OPT__(, ) __VA_ARGS__)
