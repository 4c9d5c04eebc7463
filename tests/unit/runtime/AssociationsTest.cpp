/*
 * Checks how associated objects and weak links behave as values and carriers die, by dropping Refs
 * and watching the shared death counter or reading the link again.
 */
#include <gtest/gtest.h>

#include <runtime/Weak.h>

#include "Fixtures.h"

namespace {

// Only the address serves as the key, so the value does not matter.
const char kKey = 0;

TEST(Associations, RetainPolicyOwnsItsValueUntilReplacedOrCarrierDies)
{
    // The counter is shared between tests, so deaths are measured from here.
    int deaths = Counters::deaths;
    auto carrier = rt::make<Dog>();
    {
        auto value = rt::make<Cat>();
        objc_setAssociatedObject(carrier.get(), &kKey, value.get(), OBJC_ASSOCIATION_RETAIN_NONATOMIC);
    }
    EXPECT_EQ(Counters::deaths, deaths);
    ASSERT_NE(objc_getAssociatedObject(carrier.get(), &kKey), nullptr);
    objc_setAssociatedObject(carrier.get(), &kKey, rt::make<Cat>().get(), OBJC_ASSOCIATION_RETAIN_NONATOMIC);
    EXPECT_EQ(Counters::deaths, deaths + 1); // the first value was released
    carrier = nullptr;
    // Three deaths in all: the first Cat, the second Cat and the Dog that carried them.
    EXPECT_EQ(Counters::deaths, deaths + 3);
}

TEST(Associations, AssignPolicyReadsNilOnceTheValueIsGone)
{
    auto carrier = rt::make<Dog>();
    auto value = rt::make<Cat>();
    objc_setAssociatedObject(carrier.get(), &kKey, value.get(), OBJC_ASSOCIATION_ASSIGN);
    EXPECT_EQ(objc_getAssociatedObject(carrier.get(), &kKey).get(), value.get());
    // Drops the only owner, as the assign policy took no retain.
    value = nullptr;
    EXPECT_EQ(objc_getAssociatedObject(carrier.get(), &kKey), nullptr);
    EXPECT_EQ(objc_getAssociatedObject(nullptr, &kKey), nullptr);
}

TEST(WeakLink, ClearsWhenTheObjectDies)
{
    auto cat = rt::make<Cat>();
    rt::Weak<Cat> weak = cat;
    EXPECT_EQ(weak.get(), cat.get());
    cat = nullptr;
    EXPECT_EQ(weak.get(), nullptr);
}

} // namespace
