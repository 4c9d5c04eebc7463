/*
 * Checks how a list controller turns Root.plist into specifiers and how it reports a list it
 * cannot use. Each test writes a file under the fixture's root, sends the loading message through
 * the runtime, then checks the returned array together with the controller's error text. SetUp
 * creates the controller and gives it the bundle path before any load, because list names are
 * resolved against that path.
 */
#include <prefixui/PSListController.h>
#include <prefixui/PSSpecifier.h>
#include <runtime/MessageSend.h>

#include "PaneFixture.h"

namespace {

using platform::PropertyList;
using Dict = PropertyList::Dictionary;

class SpecifierList : public PaneFixture {
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        m_bundle = root() / "Test.bundle";
        std::filesystem::create_directories(m_bundle);
        m_controller = rt::create<PSListController>();
        m_controller->setBundlePath(m_bundle);
    }
    void TearDown() override
    {
        // Released here because the member's own destructor would run only after
        // PaneFixture::TearDown has finished.
        m_controller = nullptr;
        PaneFixture::TearDown();
    }
    void writeList(const std::string& bytes) const { std::ofstream(m_bundle / "Root.plist", std::ios::binary) << bytes; }
    void writeList(const PropertyList& list) const
    {
        writeList(*platform::PropertyListCodec::write(list, platform::PropertyListCodec::Format::XML));
    }
    // Passes the controller as its own target, which is the object the first test then expects
    // back from a specifier.
    rt::Ref<NSArray> load(const char* name = "Root")
    {
        return rt::sendAs<NSArray>(m_controller.get(), DW_SEL("loadSpecifiersFromPlistName:target:"), NSString::make(name).get(),
                                   static_cast<id>(m_controller.get()));
    }

    std::filesystem::path m_bundle;
    rt::Ref<PSListController> m_controller;
};

TEST_F(SpecifierList, EachItemBecomesASpecifierWithItsPropertiesAndTheTarget)
{
    writeList(PropertyList(Dict{
        {"title", "Pane"},
        {"items", PropertyList::Array{
                      Dict{{"cell", "PSGroupCell"}, {"label", "Group"}},
                      Dict{{"cell", "PSSwitchCell"}, {"label", "Enable"}, {"key", "enable"}, {"default", true},
                           {"defaults", "com.example.prefs"}},
                  }},
    }));
    auto list = load();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2u);
    auto* group = dynamic_cast<PSSpecifier*>(list->objectAtIndex(0));
    auto* toggle = dynamic_cast<PSSpecifier*>(list->objectAtIndex(1));
    ASSERT_TRUE(group && toggle);
    EXPECT_EQ(group->cellType(), "PSGroupCell");
    // The group has no "key", so its identifier is its label. The switch has both, and there the
    // key "enable" wins over the label "Enable".
    EXPECT_EQ(group->identifier(), "Group");
    EXPECT_EQ(toggle->name(), "Enable");
    EXPECT_EQ(toggle->identifier(), "enable");
    EXPECT_EQ(toggle->text("defaults"), "com.example.prefs");
    EXPECT_EQ(toggle->properties().at("default"), PropertyList(true));
    EXPECT_EQ(toggle->target(), m_controller.get());
    EXPECT_TRUE(m_controller->specifierError().empty());
}

TEST_F(SpecifierList, AListThatIsMissingOrMalformedGivesNothingAndSaysWhy)
{
    struct Case {
        const char* what;
        std::optional<std::string> bytes; // none: no file
        const char* why;
    };
    auto xml = [](const PropertyList& v) { return *platform::PropertyListCodec::write(v, platform::PropertyListCodec::Format::XML); };
    // Item numbers in the messages count from 0. In the string-item case the first item is valid
    // and the second is not, so the text names item 1, and the expected count of 0 means one bad
    // item discards the good one too.
    const Case cases[] = {
        {"no file", std::nullopt, "no such file"},
        {"not a property list", std::string("items = nothing"), "not a property list"},
        {"an array at the root", xml(PropertyList::Array{Dict{{"cell", "PSGroupCell"}}}), "no \"items\" array"},
        {"items that are no array", xml(Dict{{"items", "PSGroupCell"}}), "no \"items\" array"},
        {"an item without a cell", xml(Dict{{"items", PropertyList::Array{Dict{{"label", "x"}}}}}), "item 0 is not a dictionary"},
        {"an item that is a string", xml(Dict{{"items", PropertyList::Array{Dict{{"cell", "PSGroupCell"}}, "PSGroupCell"}}}),
         "item 1 is not a dictionary"},
        {"a label that is a number", xml(Dict{{"items", PropertyList::Array{Dict{{"cell", "PSGroupCell"}, {"label", 3}}}}}),
         "\"label\" is not a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the "no file" case could find a file left by an earlier run of the loop.
        std::filesystem::remove(m_bundle / "Root.plist");
        if (c.bytes)
            writeList(*c.bytes);
        auto list = load();
        // Failure gives an empty array, not null, so the reason has to be read from
        // specifierError().
        ASSERT_TRUE(list);
        EXPECT_EQ(list->count(), 0u);
        EXPECT_NE(m_controller->specifierError().find((m_bundle / "Root.plist").string()), std::string::npos) << m_controller->specifierError();
        EXPECT_NE(m_controller->specifierError().find(c.why), std::string::npos) << m_controller->specifierError();
    }
    // A name that would reach outside the bundle is not read at all.
    std::ofstream(root() / "Outside.plist") << xml(Dict{{"items", PropertyList::Array{Dict{{"cell", "PSGroupCell"}}}}});
    // From inside Test.bundle this name would resolve to the file just written, which holds a
    // valid list. The empty result therefore comes from the name and not from the content.
    EXPECT_EQ(load("../Outside")->count(), 0u);
    EXPECT_FALSE(m_controller->specifierError().empty());
}

} // namespace
