// Reading paths never changes what it reads: names that make, copy or free objects are refused
// both before a run (check) and while reading (read), and getters that merely share their first
// letters are read. A dump shows an array by its elements, down to a bound.
#include <gtest/gtest.h>

#include <foundation/NSArray.h>
#include <foundation/NSString.h>
#include <runtime/ClassBuilder.h>

#include <inspect/Inspector.h>

namespace sim {
namespace {

// Counts every call of its methods that would change it if a read made them.
class Probe : public NSObject {
protected:
    friend struct rt::Factory;
    Probe() = default;

public:
    static Class class_();
    static inline int changes = 0;
    int value() const { return 7; }
    int initialLevel() const { return 3; }
    Id copy()
    {
        ++changes;
        return Id(this);
    }
    Id newProbe()
    {
        ++changes;
        return Id(this);
    }
};

Class Probe::class_()
{
    return rt::ClassBuilder::subclass<Probe, NSObject>("InspectorTestProbe", [](rt::ClassBuilder& b) {
        b.member<&Probe::value>("value");
        b.member<&Probe::initialLevel>("initialLevel");
        b.member<&Probe::copy>("copy");
        b.member<&Probe::newProbe>("newProbe");
        b.method("initWithNothing", +[](id self, SEL) {
            ++Probe::changes;
            return Id(self);
        });
        b.method("retain", +[](id self, SEL) {
            ++Probe::changes;
            return Id(self);
        });
    });
}

class InspectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Probe::changes = 0;
        inspector.addRoot("probe", [this] { return InspectValue(Id(probe)); });
    }
    rt::Ref<Probe> probe = rt::make<Probe>();
    Inspector inspector;
};

TEST_F(InspectorTest, NamesThatMakeCopyOrFreeObjectsAreNeverCalled)
{
    for (const std::string name : {"init", "initWithNothing", "copy", "newProbe", "alloc", "mutableCopy", "retain",
                                   "release", "autorelease", "dealloc"}) {
        SCOPED_TRACE(name);
        const std::string path = "probe." + name;
        const std::string why = inspector.check(path);
        EXPECT_NE(why.find("\"" + name + "\" is not a getter"), std::string::npos) << why;
        auto read = inspector.read(path);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().message, "probe: " + why);
    }
    EXPECT_EQ(Probe::changes, 0);
}

TEST_F(InspectorTest, GettersAreReadEvenWhenTheirNamesStartLikeOneOfThose)
{
    EXPECT_EQ(inspector.check("probe.initialLevel"), "");
    ASSERT_TRUE(inspector.read("probe.initialLevel"));
    EXPECT_EQ(inspector.read("probe.initialLevel")->as<int64_t>(), 3);
    EXPECT_EQ(inspector.read("probe.value")->as<int64_t>(), 7);
    EXPECT_EQ(inspector.check("probe.value"), "");
}

TEST_F(InspectorTest, AnUnknownRootIsFoundBeforeAnythingIsRead)
{
    EXPECT_EQ(inspector.check("nothing.value"), "unknown root \"nothing\" (roots: probe, class:NAME)");
    EXPECT_EQ(inspector.read("nothing.value").error().message, "unknown root \"nothing\" (roots: probe, class:NAME)");
    EXPECT_EQ(inspector.rootNames(), std::vector<std::string>{"probe"});
}

TEST_F(InspectorTest, ADumpShowsAnArrayByItsElementsDownToTheBound)
{
    auto inner = NSArray::make({Id(probe)});
    auto outer = NSArray::make({Id(inner), Id(NSString::make("text"))});
    inspector.addRoot("list", [&] { return InspectValue(Id(outer)); });
    inspector.describeClass("InspectorTestProbe", {"value"});
    using nlohmann::json;
    const json probeJson = {{"class", "InspectorTestProbe"}, {"value", 7}};
    EXPECT_EQ(inspector.dump("list"), json::array({json::array({probeJson}), "text"}));
    EXPECT_EQ(inspector.dump()["list"], json::array({json::array({probeJson}), "text"}));
    // Below the bound an array shows its class and size, so one that holds itself still ends.
    EXPECT_EQ(inspector.toJson(InspectValue(Id(outer)), 1), json::array({json{{"class", "NSArray"}, {"count", 1}}, "text"}));
    EXPECT_EQ(inspector.toJson(InspectValue(Id(outer)), 0), (json{{"class", "NSArray"}, {"count", 2}}));
    // Records and lists of values show their fields and items.
    const InspectValue record(InspectRecord{{"items", InspectList{InspectValue(1), InspectValue(Id(inner))}}});
    EXPECT_EQ(inspector.toJson(record), (json{{"items", json::array({1, json::array({probeJson})})}}));
    EXPECT_EQ(Probe::changes, 0);
}

} // namespace
} // namespace sim
