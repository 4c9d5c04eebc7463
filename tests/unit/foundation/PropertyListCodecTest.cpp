#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <foundation/PropertyListCodec.h>
#include <foundation/PropertyListLimits.h>

#include "BinaryPlistBuilder.h"
#include "Printing.h"

using platform::PropertyList;
using platform::PropertyListCodec;
using platform::PropertyListLimits;
using Format = PropertyListCodec::Format;

namespace {

PropertyList everyKind()
{
    PropertyList::Dictionary d;
    d["true"] = true;
    d["false"] = false;
    d["int"] = 42;
    d["wide"] = 70000;
    d["negative"] = -5;
    d["min"] = std::numeric_limits<std::int64_t>::min();
    d["max"] = std::numeric_limits<std::int64_t>::max();
    d["real"] = 0.1;
    d["huge"] = 1e300;
    d["negativeReal"] = -2.5;
    d["string"] = "plain";
    d["unicode"] = "\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80";
    d["markup"] = "<a & b> \"quoted\" 'single' ]]>";
    d["whitespace"] = "line\nbreak\ttab";
    d["emptyString"] = "";
    d["date"] = PropertyList::Date{1797613500};
    d["epoch"] = PropertyList::Date{0};
    d["data"] = PropertyList::Data{0, 1, 2, 0xFF};
    d["emptyData"] = PropertyList::Data{};
    d["array"] = PropertyList::Array{1, "two", PropertyList::Array{}, PropertyList::Dictionary{}};
    d["nested"] = PropertyList::Dictionary{{"inner", PropertyList::Array{true, 3.5}}};
    d[""] = "empty key";
    d["key <with> & markup"] = 1;
    return PropertyList(std::move(d));
}

PropertyList nestedArrays(int depth)
{
    PropertyList v = PropertyList::Array{};
    for (int i = 1; i < depth; ++i)
        v = PropertyList::Array{std::move(v)};
    return v;
}

class EachFormat : public ::testing::TestWithParam<Format> {};

TEST_P(EachFormat, RoundTripKeepsEveryKindAndValue)
{
    const PropertyList value = everyKind();
    const auto bytes = PropertyListCodec::write(value, GetParam());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(PropertyListCodec::formatOf(*bytes), GetParam());
    const auto back = PropertyListCodec::read(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, value);
}

TEST_P(EachFormat, ScalarRootsAndNonFiniteRealsRoundTrip)
{
    for (const PropertyList& v : {PropertyList(true), PropertyList(-7), PropertyList("x"), PropertyList(std::numeric_limits<double>::infinity()),
                                  PropertyList(-std::numeric_limits<double>::infinity())}) {
        const auto bytes = PropertyListCodec::write(v, GetParam());
        ASSERT_TRUE(bytes);
        EXPECT_EQ(PropertyListCodec::read(*bytes), v);
    }
    const auto nan = PropertyListCodec::read(PropertyListCodec::write(std::nan(""), GetParam()).value());
    ASSERT_TRUE(nan && nan->asReal());
    EXPECT_TRUE(std::isnan(*nan->asReal()));
}

TEST_P(EachFormat, NestingUpToTheLimitRoundTripsAndDeeperIsRefused)
{
    const PropertyList deepest = nestedArrays(PropertyListLimits::maxDepth);
    const auto bytes = PropertyListCodec::write(deepest, GetParam());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(PropertyListCodec::read(*bytes), deepest);
    EXPECT_FALSE(PropertyListCodec::write(nestedArrays(PropertyListLimits::maxDepth + 1), GetParam()));
}

TEST_P(EachFormat, WriterRefusesWhatWouldNotReadBack)
{
    const PropertyList::Date tooLate{978307200LL + std::numeric_limits<std::int32_t>::max() + 1};
    const PropertyList refused[] = {
        PropertyList(std::string("a\0b", 3)),
        PropertyList::Dictionary{{std::string("k\0", 2), 1}},
        PropertyList("\xff\xfe not UTF-8"),
        PropertyList("\xed\xa0\x80"), // an encoded surrogate
        PropertyList(tooLate),
        PropertyList::Array{1, PropertyList::Array{std::string(1, '\0')}},
    };
    for (const auto& v : refused)
        EXPECT_FALSE(PropertyListCodec::write(v, GetParam()));
    // The reader's value limit holds for the writer too.
    PropertyList::Array many(PropertyListLimits::maxValues, PropertyList(true));
    EXPECT_FALSE(PropertyListCodec::write(PropertyList(std::move(many)), GetParam()));
}

INSTANTIATE_TEST_SUITE_P(PropertyListCodec, EachFormat, ::testing::Values(Format::XML, Format::Binary),
                         [](const auto& p) { return p.param == Format::XML ? std::string("XML") : std::string("Binary"); });

TEST(PropertyListCodec, ControlCharactersTravelInBinaryButNotInXML)
{
    const PropertyList v("bell\x07");
    EXPECT_FALSE(PropertyListCodec::write(v, Format::XML));
    const auto bytes = PropertyListCodec::write(v, Format::Binary);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(PropertyListCodec::read(*bytes), v);
}

TEST(PropertyListCodec, DatesKeepWholeSecondsCutTowardZero)
{
    auto dateList = [](double sinceReference) {
        BinaryPlistBuilder b;
        std::uint64_t bits = 0;
        static_assert(sizeof bits == sizeof sinceReference);
        std::memcpy(&bits, &sinceReference, sizeof bits);
        b.add("\x33" + BinaryPlistBuilder::bigEndian(bits, 8));
        return PropertyListCodec::read(b.build());
    };
    EXPECT_EQ(dateList(100.75), PropertyList(PropertyList::Date{978307300}));
    EXPECT_EQ(dateList(-100.75), PropertyList(PropertyList::Date{978307100}));
    EXPECT_FALSE(dateList(std::nan("")));
    EXPECT_FALSE(dateList(1e12)); // past what the library keeps
    const auto xml = PropertyListCodec::read("<plist><date>2001-01-01T00:01:40Z</date></plist>");
    EXPECT_EQ(xml, PropertyList(PropertyList::Date{978307300}));
}

TEST(PropertyListCodec, HandWrittenXMLForms)
{
    struct Case {
        const char* xml;
        PropertyList expected;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<!-- c --><plist version=\"1.0\"><!-- c --><dict><key>a</key><!-- c --><true/></dict></plist>\n",
         PropertyList::Dictionary{{"a", true}}},
        {"<dict><key>a</key><integer>0x1F</integer><key>b</key><integer>-9223372036854775808</integer></dict>",
         PropertyList::Dictionary{{"a", 31}, {"b", std::numeric_limits<std::int64_t>::min()}}},
        {"<dict><key></key><string/><key>d</key><data/></dict>", PropertyList::Dictionary{{"", ""}, {"d", PropertyList::Data{}}}},
        {"<string>&lt;&amp;&#65;&#x1F600;<![CDATA[<&>]]></string>", PropertyList("<&A\xf0\x9f\x98\x80<&>")},
        {"<array><real>2.5e-1</real><real>+infinity</real><data>AAEC\n  /w==</data></array>",
         PropertyList::Array{0.25, std::numeric_limits<double>::infinity(), PropertyList::Data{0, 1, 2, 0xFF}}},
        {"<dict><key>k</key><false/><key>k</key><true/></dict>", PropertyList::Dictionary{{"k", true}}}, // last wins
    };
    for (const auto& c : cases)
        EXPECT_EQ(PropertyListCodec::read(c.xml), c.expected) << c.xml;
}

} // namespace
