/*
 * Checks that MSHookMessageEx replaces a method on one class, hands back the earlier
 * implementation through a slot, and leaves things alone when the class, selector or types do not
 * fit.
 */
#include <gtest/gtest.h>

#include <runtime/Hooking.h>

#include "Fixtures.h"

namespace {

int (*g_legsSlot)(id, SEL) = nullptr;
// Calls through the slot, so the hook must have filled it first. The added 100 shows that the
// replacement ran: 4 legs become 104.
int imp_hookedLegs(id self, SEL sel) { return 100 + g_legsSlot(self, sel); }

class Hooking : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hooks change the registered classes, so each test starts from a fresh world.
        rt::Runtime::reset();
        g_legsSlot = nullptr;
    }
};

TEST_F(Hooking, InheritedMethodGetsAnOverrideOnThatClassAlone)
{
    MSHookMessageEx(Cat::class_(), sel_registerName("legs"), &imp_hookedLegs, &g_legsSlot);
    ASSERT_NE(g_legsSlot, nullptr);
    EXPECT_EQ(rt::send<int>(rt::make<Cat>(), DW_SEL("legs")), 104);
    EXPECT_EQ(rt::send<int>(rt::make<Animal>(), DW_SEL("legs")), 4); // superclass untouched
    EXPECT_EQ(rt::send<int>(rt::make<Dog>(), DW_SEL("legs")), 3);    // sibling untouched
    // Still just legs and speak:, so the override was added to Cat.
    EXPECT_EQ(Animal::class_()->methods.size(), 2u);
}

TEST_F(Hooking, OwnMethodIsReplacedAndSlotReceivesThePrevious)
{
    EXPECT_EQ(rt::send<int>(rt::make<Animal>(), DW_SEL("legs")), 4); // cached before the replacement
    MSHookMessageEx(Animal::class_(), sel_registerName("legs"), &imp_hookedLegs, &g_legsSlot);
    EXPECT_EQ(rt::send<int>(rt::make<Animal>(), DW_SEL("legs")), 104);
    // Subclasses that inherit it see the replacement, and the C++ override still runs beneath it.
    EXPECT_EQ(rt::send<int>(rt::make<Dog>(), DW_SEL("legs")), 103);
}

TEST_F(Hooking, NilClassOrUnknownSelectorInstallsNothingAndLeavesTheSlot)
{
    // A non-null marker, so that even a write of null to the slot would show. It is compared but
    // not called.
    auto sentinel = reinterpret_cast<int (*)(id, SEL)>(&imp_hookedLegs);
    g_legsSlot = sentinel;
    MSHookMessageEx(objc_getClass("SBNotHere"), sel_registerName("legs"), &imp_hookedLegs, &g_legsSlot);
    EXPECT_EQ(g_legsSlot, sentinel);
    MSHookMessageEx(Dog::class_(), sel_registerName("noSuchMethod"), &imp_hookedLegs, &g_legsSlot);
    EXPECT_EQ(g_legsSlot, sentinel);
    EXPECT_FALSE(class_respondsToSelector(Dog::class_(), sel_registerName("noSuchMethod")));
}

TEST_F(Hooking, ReplacementWithOtherTypesIsRefused)
{
    double (*slot)(id, SEL) = nullptr;
    auto before = rt::hookRefusals().size();
    // Returns double where legs returns int. The plus turns the lambda into a plain function
    // pointer.
    MSHookMessageEx(Dog::class_(), sel_registerName("legs"), +[](id, SEL) { return 1.0; }, &slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(rt::hookRefusals().size(), before + 1);
    EXPECT_EQ(rt::send<int>(rt::make<Dog>(), DW_SEL("legs")), 3);
}

} // namespace
