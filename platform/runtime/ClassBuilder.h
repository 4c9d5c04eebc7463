/*
 * Gives each C++ class its run-time class and turns C++ functions into that class's methods. A
 * class_ function calls root or subclass; both end in cached, which defines the superclass first,
 * then the class, then runs the build function on it. Member functions pass through MemberTraits,
 * which unpacks arguments with ArgFrom and packs the result with resultTo. A cached class holds
 * for one world generation.
 */
#pragma once
// ClassBuilder: defines a C++ class's run-time class once per process world and fills its
// method table. Methods are plain functions (receiver, selector, arguments) or member
// functions adapted to that form; each carries the encoding of its C++ signature.
//
//   Class UIView::class_() {
//       return rt::ClassBuilder::subclass<UIView, NSObject>("UIView", [](rt::ClassBuilder& b) {
//           b.member<&UIView::layoutSubviews>("layoutSubviews");
//       });
//   }
#include <type_traits>

#include "MessageSend.h"
#include "Runtime.h"

namespace rt {

// Converts what the run-time passes (canonical) to what a member function takes.
template <class P>
struct ArgFrom {
    static P get(canonical_t<P> v) { return v; }
};
template <class T>
struct ArgFrom<T*> {
    static T* get(canonical_t<T*> v)
    {
        // An object of another C++ type arrives as null, so the member function must be ready for
        // null even when the sender passed an object.
        if constexpr (std::is_same_v<canonical_t<T*>, id> && !std::is_same_v<T, NSObject>)
            return dynamic_cast<T*>(v);
        else
            return v;
    }
};
template <class T>
struct ArgFrom<Ref<T>> {
    static Ref<T> get(canonical_t<Ref<T>> v) { return Ref<T>(dynamic_cast<T*>(v)); }
};
// get still answers by value; the temporary lives until the call expression ends, so the reference
// stays valid throughout the call.
template <class T>
struct ArgFrom<const Ref<T>&> : ArgFrom<Ref<T>> {};

template <class R>
inline typename ResultOf<R>::type resultTo(R&& r)
{
    if constexpr (std::is_same_v<typename ResultOf<std::remove_cvref_t<R>>::type, Id>)
        return Id(r);
    else
        return r;
}

template <class F>
struct MemberTraits;
template <class C, class R, class... A>
struct MemberTraits<R (C::*)(A...)> {
    using Self = C;
    using Result = R;
    // Fn is a template argument, so each member function gets a plain function of its own whose
    // address can serve as an IMP. The cast of self is unchecked: the receiver must really be a C.
    template <auto Fn>
    static typename ResultOf<R>::type imp(id self, SEL, canonical_t<A>... a)
    {
        if constexpr (std::is_void_v<R>)
            (static_cast<C*>(self)->*Fn)(ArgFrom<A>::get(a)...);
        else
            return resultTo((static_cast<C*>(self)->*Fn)(ArgFrom<A>::get(a)...));
    }
};
template <class C, class R, class... A>
struct MemberTraits<R (C::*)(A...) const> {
    using Self = C;
    using Result = R;
    template <auto Fn>
    static typename ResultOf<R>::type imp(id self, SEL, canonical_t<A>... a)
    {
        if constexpr (std::is_void_v<R>)
            (static_cast<const C*>(self)->*Fn)(ArgFrom<A>::get(a)...);
        else
            return resultTo((static_cast<const C*>(self)->*Fn)(ArgFrom<A>::get(a)...));
    }
};

class ClassBuilder {
public:
    using BuildFn = void (*)(ClassBuilder&);

    explicit ClassBuilder(Class cls) : m_cls(cls) {}
    Class cls() const { return m_cls; }

    template <class R, class... A>
    ClassBuilder& method(const char* sel, R (*imp)(id, SEL, A...))
    {
        // class_addMethod refuses a selector the class already defines, so the first registration
        // wins.
        class_addMethod(m_cls, sel_registerName(sel), reinterpret_cast<IMP>(imp), typesOf<R, A...>());
        return *this;
    }
    template <class R, class... A>
    ClassBuilder& classMethod(const char* sel, R (*imp)(id, SEL, A...))
    {
        // A class is an instance of its metaclass, so its methods go there and their self is the
        // class.
        class_addMethod(object_getClass(m_cls), sel_registerName(sel), reinterpret_cast<IMP>(imp), typesOf<R, A...>());
        return *this;
    }
    // A member function of the class's C++ type; virtual members reach C++ overrides.
    template <auto Fn>
    ClassBuilder& member(const char* sel)
    {
        return method(sel, &MemberTraits<decltype(Fn)>::template imp<Fn>);
    }

    template <class T>
    static Class root(const char* name, BuildFn build) { return cached<T>(name, nullptr, build); }

    template <class T, class Super>
    static Class subclass(const char* name, BuildFn build)
    {
        static_assert(std::is_base_of_v<Super, T>);
        static_assert(!std::is_default_constructible_v<T>, "objects are made through rt::make or rt::create: "
                                                            "give the class protected constructors and befriend rt::Factory");
        return cached<T>(name, Super::class_, build);
    }

private:
    template <class T>
    static Class cached(const char* name, Class (*super)(), BuildFn build)
    {
        static Class s_cls = nullptr;
        // The generation starts at 1 and rises with each reset, so all ones means that T has no
        // class yet.
        static uint64_t s_generation = ~uint64_t(0);
        if (s_generation != Runtime::generation()) {
            Class superclass = super ? super() : nullptr;
            NSObject* (*factory)() = nullptr;
            if constexpr (Factory::constructsByDefault<T> && !std::is_abstract_v<T>)
                factory = []() -> NSObject* { return Factory::construct<T>(); };
            s_cls = Runtime::define(name, superclass, factory);
            // Recorded before the build runs, so a class_ call from inside it gets this class back
            // instead of starting over.
            s_generation = Runtime::generation();
            // define may return a class that already exists under this name; the flag on the class
            // itself keeps its build from running twice.
            if (build && !s_cls->built) {
                s_cls->built = true;
                ClassBuilder b(s_cls);
                build(b);
            }
        }
        return s_cls;
    }

    Class m_cls;
};

} // namespace rt
