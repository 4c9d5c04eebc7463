// Objects exist only as the factory makes them, with their class set and owned by a Ref: a
// stray `new` or an object on the stack does not compile. (That alloc still reaches protected
// constructors is checked by the alloc/init send in MessageSendTest.)
#include <functional>
#include <type_traits>

#include <runtime/Block.h>

#include "Fixtures.h"

static_assert(!std::is_default_constructible_v<NSObject>);
static_assert(!std::is_default_constructible_v<Animal>);
static_assert(!std::is_default_constructible_v<Dog>);
static_assert(!std::is_constructible_v<Block, std::function<void()>>);
