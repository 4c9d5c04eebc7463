// The ownership rules the types keep. Objects exist only as the factory makes them, with their
// class set and owned by a Ref: a stray `new` or an object on the stack does not compile (that
// alloc still reaches protected constructors is checked by the alloc/init send in
// MessageSendTest). A Ref hands out its raw pointer only when asked; a NonNull is never nil.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <type_traits>

#include <runtime/Block.h>
#include <runtime/MessageSend.h>
#include <runtime/NonNull.h>

#include "Fixtures.h"

static_assert(!std::is_default_constructible_v<NSObject>);
static_assert(!std::is_default_constructible_v<Animal>);
static_assert(!std::is_default_constructible_v<Dog>);
static_assert(!std::is_constructible_v<Block, std::function<void()>>);

static_assert(!std::is_convertible_v<rt::Ref<Dog>, Dog*>);
static_assert(!std::is_convertible_v<rt::Ref<Dog>, id>);
static_assert(!std::is_convertible_v<rt::Ref<Dog>, bool>);
static_assert(std::is_convertible_v<rt::Ref<Dog>, rt::Ref<Animal>>);

// A NonNull has no empty state and is made from a Ref only on purpose.
static_assert(!std::is_default_constructible_v<rt::NonNull<Dog>>);
static_assert(!std::is_constructible_v<rt::NonNull<Dog>, std::nullptr_t>);
static_assert(!std::is_convertible_v<rt::Ref<Dog>, rt::NonNull<Dog>>);
static_assert(std::is_convertible_v<rt::NonNull<Dog>, rt::NonNull<Animal>>);
static_assert(std::is_convertible_v<rt::NonNull<Dog>, rt::Ref<Animal>>);
static_assert(!std::is_convertible_v<rt::NonNull<Dog>, Dog*>);

namespace {

class Twin : public Animal {
protected:
    friend struct rt::Factory;
    Twin() = default;

public:
    static Class class_()
    {
        return rt::ClassBuilder::subclass<Twin, Animal>("Twin", [](rt::ClassBuilder& b) {
            b.method("isSame:", +[](id self, SEL, id other) { return self == other; });
        });
    }
};

TEST(NonNull, RefusesNilWhereItIsMade)
{
    EXPECT_THROW(rt::NonNull<Dog>(rt::Ref<Dog>()), std::logic_error);
    EXPECT_THROW(rt::NonNull<Dog>(rt::ref_cast<Dog>(rt::make<Cat>())), std::logic_error);
}

TEST(NonNull, HoldsOneRetainAndAMoveLeavesTheSourceHoldingItsObject)
{
    rt::NonNull<Dog> dog(rt::make<Dog>());
    EXPECT_EQ(dog->retainCount(), 1u);
    {
        rt::NonNull<Dog> moved(std::move(dog));
        EXPECT_EQ(dog->retainCount(), 2u);
        EXPECT_EQ(moved, dog.get());
        rt::Ref<Animal> widened = moved;
        EXPECT_EQ(widened->retainCount(), 3u);
    }
    EXPECT_EQ(dog->retainCount(), 1u);
    EXPECT_EQ(dog->legs(), 3);
}

TEST(NonNull, TravelsAsTheObjectInASend)
{
    rt::NonNull<Twin> twin(rt::make<Twin>());
    EXPECT_TRUE(rt::send<bool>(twin.get(), DW_SEL("isSame:"), twin));
    EXPECT_FALSE(rt::send<bool>(twin.get(), DW_SEL("isSame:"), rt::NonNull(rt::make<Twin>())));
}

} // namespace
