#pragma once
// Factory: the one place that constructs objects of the object world. Their constructors are
// protected and befriend this struct, so an object exists only as rt::make, rt::create or the
// run-time's alloc make it: with its class set and owned by a Ref, never on the stack and never
// from a stray `new`.
#include <utility>

namespace rt {

struct Factory {
    template <class T, class... Args>
    static T* construct(Args&&... args) { return new T(std::forward<Args>(args)...); }

    // Whether the run-time can make a T with no arguments (what alloc needs).
    template <class T>
    static constexpr bool constructsByDefault = requires { new T; };
};

} // namespace rt
