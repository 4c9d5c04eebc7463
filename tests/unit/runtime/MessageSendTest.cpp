#include <gtest/gtest.h>

#include <string>

#include "Fixtures.h"

namespace {

struct Frame {
    double x, y, w, h;
};

} // namespace

template <>
struct rt::Encoding<Frame> {
    static std::string get() { return "{Frame=dddd}"; }
};

namespace {

int imp_seven(id, SEL) { return 7; }

TEST(MessageSend, FindsMethodsThroughTheSuperclassChainAndReachesCppOverrides)
{
    auto dog = rt::make<Dog>();
    auto cat = rt::make<Cat>();
    EXPECT_EQ(rt::send<int>(dog, DW_SEL("legs")), 3);
    EXPECT_EQ(rt::send<int>(cat, DW_SEL("legs")), 4);
    EXPECT_EQ(rt::send<int>(dog, DW_SEL("speak:"), 2), 20);
    // Cached second send answers the same.
    EXPECT_EQ(rt::send<int>(dog, DW_SEL("legs")), 3);
}

TEST(MessageSend, NilAnswersZeroForEveryResultType)
{
    id nil = nullptr;
    EXPECT_EQ(rt::send<int>(nil, DW_SEL("legs")), 0);
    EXPECT_FALSE(rt::send<bool>(nil, DW_SEL("anything")));
    EXPECT_EQ(rt::send<double>(nil, DW_SEL("alpha")), 0.0);
    EXPECT_EQ(rt::send<Id>(nil, DW_SEL("view")), nullptr);
    Frame f = rt::send<Frame>(nil, DW_SEL("frame"));
    EXPECT_EQ(f.x + f.y + f.w + f.h, 0.0);
    rt::send<void>(nil, DW_SEL("sleepDisplay"));
}

TEST(MessageSend, UnknownSelectorAndWrongTypesAreCaught)
{
    auto dog = rt::make<Dog>();
    EXPECT_EQ(rt::send<int>(dog, DW_SEL("legs")), 3); // cached: the wrong types below are caught all the same
    EXPECT_THROW(rt::send<int>(dog, DW_SEL("fly")), std::logic_error);
    EXPECT_THROW(rt::send<double>(dog, DW_SEL("legs")), std::logic_error);
    EXPECT_THROW(rt::send<int>(dog, DW_SEL("speak:"), 2.0), std::logic_error);
}

// A method that answers the number its selector ends with ("m17" answers 17).
int imp_numbered(id, SEL cmd) { return std::stoi(sel_getName(cmd) + 1); }

TEST(MessageSend, EverySelectorOfABigClassFindsItsOwnMethodAndANullSelectorNone)
{
    // Enough methods that the cache grows several times and selectors share a probe.
    Class big = objc_allocateClassPair(Animal::class_(), "BigAnimal", 0);
    ASSERT_NE(big, nullptr);
    constexpr int kMethods = 300;
    for (int i = 0; i < kMethods; ++i)
        class_addMethod(big, sel_registerName("m" + std::to_string(i)), reinterpret_cast<IMP>(&imp_numbered), "i@:");
    Id animal = Id::adopt(class_createInstance(big));
    for (int pass = 0; pass < 2; ++pass) { // the first fills the cache, the second reads it
        for (int i = 0; i < kMethods; ++i)
            ASSERT_EQ(rt::send<int>(animal, sel_registerName("m" + std::to_string(i))), i) << "pass " << pass;
        EXPECT_EQ(rt::send<int>(animal, DW_SEL("legs")), 4);
        const SEL none = nullptr;
        EXPECT_THROW(rt::send<int>(animal, none), std::logic_error);
    }
}

TEST(MessageSend, AddMethodNeverReplacesTheClassesOwnMethod)
{
    Class animal = Animal::class_();
    EXPECT_FALSE(class_addMethod(animal, sel_registerName("legs"), reinterpret_cast<IMP>(&imp_seven), "i@:"));
    auto cat = rt::make<Cat>();
    EXPECT_EQ(rt::send<int>(cat, DW_SEL("legs")), 4);
    // A subclass may add its own override; the cache sees it at once.
    EXPECT_TRUE(class_addMethod(Cat::class_(), sel_registerName("legs"), reinterpret_cast<IMP>(&imp_seven), "i@:"));
    EXPECT_EQ(rt::send<int>(cat, DW_SEL("legs")), 7);
    EXPECT_EQ(rt::send<int>(rt::make<Animal>(), DW_SEL("legs")), 4);
}

TEST(MessageSend, ClassMethodsLiveOnTheMetaclass)
{
    Class dog = Dog::class_();
    EXPECT_TRUE(class_isMetaClass(object_getClass(dog)));
    EXPECT_EQ(objc_getClass("Dog"), dog);
    EXPECT_EQ(objc_getClass("NoSuchClass"), nullptr);
    EXPECT_TRUE(class_addMethod(object_getClass(dog), sel_registerName("count"), reinterpret_cast<IMP>(&imp_seven), "i@:"));
    EXPECT_EQ(rt::send<int>(dog, DW_SEL("count")), 7);
    // Not an instance method.
    EXPECT_THROW(rt::send<int>(rt::make<Dog>(), DW_SEL("count")), std::logic_error);
    // alloc/init by class makes the C++ type of the class.
    Id made = rt::send<Id>(rt::send<Id>(dog, DW_SEL("alloc")), DW_SEL("init"));
    ASSERT_NE(dynamic_cast<Dog*>(made.get()), nullptr);
    EXPECT_EQ(made->isa(), dog);
}

TEST(MessageSend, SuperSendSkipsTheOverride)
{
    auto cat = rt::make<Cat>();
    class_addMethod(Cat::class_(), sel_registerName("speak:"),
                    reinterpret_cast<IMP>(+[](id self, SEL sel, int n) { return 1 + rt::sendSuper<int>(Cat::class_(), self, sel, n); }),
                    "i@:i");
    EXPECT_EQ(rt::send<int>(cat, DW_SEL("speak:"), 3), 31);
}

TEST(Runtime, ResetStartsAFreshWorldButKeepsSelectors)
{
    SEL before = sel_registerName("legs");
    Class dog = Dog::class_(); // made before the look-up: the two sides of a comparison run in no set order
    EXPECT_EQ(objc_getClass("Dog"), dog);
    rt::Runtime::reset();
    EXPECT_EQ(objc_getClass("Dog"), nullptr);
    EXPECT_EQ(sel_registerName("legs"), before);
    EXPECT_EQ(rt::send<int>(rt::make<Dog>(), DW_SEL("legs")), 3);
    EXPECT_NE(objc_getClass("Dog"), nullptr);
}

} // namespace
