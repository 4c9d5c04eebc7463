// Lifetimes the run-time enforces: weak links read nil from the moment an object starts to
// go, a release past zero stops the program naming the class, and a world does not end with
// objects of it still alive. The stopping checks exist in checked builds only (debug and
// sanitizer builds); elsewhere their tests are skipped.
#include <gtest/gtest.h>

#include <functional>

#include <runtime/ObjectLedger.h>
#include <runtime/Weak.h>

#include "Fixtures.h"

namespace {

// An animal whose destructor runs a probe before the destructors below it, and which owns one
// object that it releases after that probe, as a parent's members go after its own teardown.
class Probe : public Animal {
protected:
    friend struct rt::Factory;
    Probe() = default;

public:
    static Class class_();
    ~Probe() override
    {
        if (atEnd)
            atEnd(*this);
    }
    std::function<void(Probe&)> atEnd;
    rt::Weak<NSObject> watched;
    Id owned;
};

Class Probe::class_() { return rt::ClassBuilder::subclass<Probe, Animal>("Probe", nullptr); }

NSObject* const kUnread = reinterpret_cast<NSObject*>(uintptr_t{1});
const char kParentKey = 0;

TEST(WeakDuringTeardown, AnObjectsOwnDestructorFindsItsWeakLinksNil)
{
    NSObject* seen = kUnread;
    NSObject* seenThroughANewLink = kUnread;
    NSObject* seenStrong = kUnread;
    bool deallocating = false;
    auto probe = rt::make<Probe>();
    probe->watched = probe.get();
    probe->atEnd = [&](Probe& self) {
        seen = self.watched.get();
        seenThroughANewLink = rt::Weak<NSObject>(&self).get();
        seenStrong = self.watched.strong().get();
        deallocating = self.isDeallocating();
    };
    EXPECT_EQ(probe->watched.get(), probe.get());
    probe = nullptr;
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(seenThroughANewLink, nullptr);
    EXPECT_EQ(seenStrong, nullptr);
    EXPECT_TRUE(deallocating);
}

TEST(WeakDuringTeardown, AChildReleasedByItsGoingParentFindsTheParentNil)
{
    NSObject* seenWeak = kUnread;
    NSObject* seenAssociated = kUnread;
    const int deaths = Counters::deaths;
    {
        auto parent = rt::make<Probe>();
        auto child = rt::make<Probe>();
        child->watched = parent.get();
        objc_setAssociatedObject(child.get(), &kParentKey, parent.get(), OBJC_ASSOCIATION_ASSIGN);
        child->atEnd = [&](Probe& self) {
            seenWeak = self.watched.get();
            seenAssociated = objc_getAssociatedObject(&self, &kParentKey).get();
        };
        parent->owned = child;
    }
    EXPECT_EQ(Counters::deaths, deaths + 2);
    EXPECT_EQ(seenWeak, nullptr);
    EXPECT_EQ(seenAssociated, nullptr);
}

TEST(WeakDuringTeardown, ARetainAndItsReleaseDuringTheDestructorsDoNotEndTheObjectTwice)
{
    const int deaths = Counters::deaths;
    auto probe = rt::make<Probe>();
    probe->atEnd = [](Probe& self) {
        Id kept(&self);
        EXPECT_EQ(kept->retainCount(), 1u);
    };
    probe = nullptr;
    EXPECT_EQ(Counters::deaths, deaths + 1);
}

#define SKIP_UNLESS_CHECKED()                                                                                          \
    if (!rt::ObjectLedger::checks())                                                                                   \
    GTEST_SKIP() << "lifetime checks are built into debug and sanitizer builds only"

TEST(LifetimeDeathTest, AReleaseAfterTheEndStopsTheProgramNamingTheClass)
{
    SKIP_UNLESS_CHECKED();
    // Two owners of one retain: the second one's release comes after the object's end.
    EXPECT_DEATH(
        {
            Cat* cat = rt::make<Cat>().leak();
            auto first = rt::Ref<Cat>::adopt(cat);
            auto second = rt::Ref<Cat>::adopt(cat);
        },
        "over-release: Cat released after its destruction");
}

TEST(LifetimeDeathTest, AReleasePastZeroDuringTheDestructorsStopsTheProgramNamingTheClass)
{
    SKIP_UNLESS_CHECKED();
    EXPECT_DEATH(
        {
            auto probe = rt::make<Probe>();
            probe->atEnd = [](Probe& self) { self.release(); };
            probe = nullptr;
        },
        "over-release: Probe released past zero during its destruction");
}

TEST(LifetimeDeathTest, AWorldThatEndsWithObjectsAliveStopsTheProgramNamingThem)
{
    SKIP_UNLESS_CHECKED();
    EXPECT_DEATH(
        {
            auto cat = rt::make<Cat>();
            auto dogs = std::make_pair(rt::make<Dog>(), rt::make<Dog>());
            rt::Runtime::reset();
        },
        "3 objects outlived their process world: Cat x1, Dog x2");
}

} // namespace
