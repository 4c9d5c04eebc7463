// The ownership rules the types keep. Objects exist only as the factory makes them, with their
// class set and owned by a Ref: a stray `new` or an object on the stack does not compile (that
// alloc still reaches protected constructors is checked by the alloc/init send in
// MessageSendTest). A Ref hands out its raw pointer only when asked.
#include <functional>
#include <type_traits>

#include <runtime/Block.h>

#include "Fixtures.h"

static_assert(!std::is_default_constructible_v<NSObject>);
static_assert(!std::is_default_constructible_v<Animal>);
static_assert(!std::is_default_constructible_v<Dog>);
static_assert(!std::is_constructible_v<Block, std::function<void()>>);

static_assert(!std::is_convertible_v<rt::Ref<Dog>, Dog*>);
static_assert(!std::is_convertible_v<rt::Ref<Dog>, id>);
static_assert(!std::is_convertible_v<rt::Ref<Dog>, bool>);
static_assert(std::is_convertible_v<rt::Ref<Dog>, rt::Ref<Animal>>);
