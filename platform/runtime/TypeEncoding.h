#pragma once
// Type encodings: each method carries the platform's encoding of its C++ signature ("v@:@",
// "@@:", ...). The same encoding is computed for every call and every replacement, so a call
// or a hook whose C++ types differ from the method's is caught instead of miscalling.
//
// Canonical argument types: object pointers of any class travel as `id` ('@'), blocks as
// `Block*` ("@?"), classes as `Class` ('#'), selectors as `SEL` (':'). Results that are
// objects travel as `Id` (a retained Ref<NSObject>).
#include <string>
#include <type_traits>

#include "NonNull.h"
#include "Ref.h"
#include "Selector.h"

class NSObject;
class Block;
struct objc_class;
using id = NSObject*;
using Class = objc_class*;
using Id = rt::Ref<NSObject>;

namespace rt {

// The encoding of one C++ type; structs specialise it where they are defined.
template <class T, class = void>
struct Encoding;

template <> struct Encoding<void> { static std::string get() { return "v"; } };
template <> struct Encoding<bool> { static std::string get() { return "B"; } };
template <> struct Encoding<char> { static std::string get() { return "c"; } };
template <> struct Encoding<signed char> { static std::string get() { return "c"; } };
template <> struct Encoding<unsigned char> { static std::string get() { return "C"; } };
template <> struct Encoding<short> { static std::string get() { return "s"; } };
template <> struct Encoding<unsigned short> { static std::string get() { return "S"; } };
template <> struct Encoding<int> { static std::string get() { return "i"; } };
template <> struct Encoding<unsigned> { static std::string get() { return "I"; } };
template <> struct Encoding<long> { static std::string get() { return "q"; } };
template <> struct Encoding<unsigned long> { static std::string get() { return "Q"; } };
template <> struct Encoding<long long> { static std::string get() { return "q"; } };
template <> struct Encoding<unsigned long long> { static std::string get() { return "Q"; } };
template <> struct Encoding<float> { static std::string get() { return "f"; } };
template <> struct Encoding<double> { static std::string get() { return "d"; } };
template <> struct Encoding<id> { static std::string get() { return "@"; } };
template <> struct Encoding<Id> { static std::string get() { return "@"; } };
template <> struct Encoding<Class> { static std::string get() { return "#"; } };
template <> struct Encoding<SEL> { static std::string get() { return ":"; } };
template <> struct Encoding<Block*> { static std::string get() { return "@?"; } };
template <> struct Encoding<const char*> { static std::string get() { return "*"; } };

// Interned encodings compare by address.
const char* internTypes(const std::string& types);

// The interned encoding of one signature, kept where a send reads it with one load: a plain
// pointer, constant-initialised (no guard to test), hidden in each library (reached without
// the global offset table; each library fills its own copy, all with the same interned
// pointer). Until it is filled it holds an address no interned encoding has, so a send that
// compares a method's encoding with it takes the out-of-line path once, which fills it.
template <class R, class... A>
struct __attribute__((visibility("hidden"))) SignatureTypes {
    static inline constinit const char* interned = "";
    [[gnu::cold, gnu::noinline]] static const char* intern()
    {
        interned = internTypes(Encoding<R>::get() + "@:" + (std::string() + ... + Encoding<A>::get()));
        return interned;
    }
    static const char* get() { return *interned ? interned : intern(); }
};

template <class R, class... A>
const char* typesOf()
{
    return SignatureTypes<R, A...>::get();
}

// Maps what a caller passes to the type the method receives.
template <class T, class = void>
struct Canonical { using type = T; };
template <class T>
struct Canonical<T*, std::enable_if_t<std::is_base_of_v<NSObject, T> && !std::is_same_v<T, Block> && !std::is_same_v<T, objc_class>>> {
    using type = id;
};
template <class T>
struct Canonical<Ref<T>, std::enable_if_t<!std::is_same_v<T, Block> && !std::is_same_v<T, objc_class>>> { using type = id; };
template <> struct Canonical<Ref<Block>> { using type = Block*; };
template <> struct Canonical<Ref<objc_class>> { using type = Class; };
template <> struct Canonical<std::nullptr_t> { using type = id; };
template <class T>
struct Canonical<NonNull<T>> : Canonical<Ref<T>> {};

template <class T>
using canonical_t = typename Canonical<std::remove_cvref_t<T>>::type;

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsRef<NonNull<T>> : std::true_type {};

// A passed value as the method receives it; a Ref or NonNull lends its pointer for the call.
template <class P>
canonical_t<P> toCanonical(P&& v)
{
    if constexpr (IsRef<std::remove_cvref_t<P>>::value)
        return static_cast<canonical_t<P>>(v.get());
    else
        return static_cast<canonical_t<P>>(v);
}

} // namespace rt
