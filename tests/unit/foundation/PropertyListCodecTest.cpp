/*
 * Exercises encoding and decoding of property lists in two directions. Tests that run once per
 * format write a value, read the bytes back and compare, or expect the writer to refuse. The
 * decoding tests instead feed the reader bytes made by hand, binary ones assembled with
 * BinaryPlistBuilder and XML ones as text, which reaches forms the writer need not produce. Tables
 * passed to expectReads are also compared with a second reading, through the library.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <foundation/PropertyListCodec.h>
#include <foundation/PropertyListLimits.h>

#include "BinaryPlistBuilder.h"
#include "Printing.h"

using platform::PropertyList;
using platform::PropertyListCodec;
using platform::PropertyListLimits;
using Format = PropertyListCodec::Format;

namespace {

// Builds the value for the round trip. A new kind of value belongs here, since only what this
// dictionary holds is covered by that test in both formats.
PropertyList everyKind()
{
    PropertyList::Dictionary d;
    d["true"] = true;
    d["false"] = false;
    d["int"] = 42;
    // 70000 is above 65535, so it does not fit in a 2-byte integer.
    d["wide"] = 70000;
    d["negative"] = -5;
    d["min"] = std::numeric_limits<std::int64_t>::min();
    d["max"] = std::numeric_limits<std::int64_t>::max();
    // 0.1 has no exact binary form, so the XML text must carry enough digits to give back the
    // identical double.
    d["real"] = 0.1;
    d["huge"] = 1e300;
    d["negativeReal"] = -2.5;
    d["string"] = "plain";
    // The three characters take 2, 3 and 4 bytes in UTF-8; the last one needs a surrogate pair in
    // UTF-16.
    d["unicode"] = "\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80";
    // Holds the characters XML must escape, and "]]>", which would end a CDATA section early.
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

// The depth counts the arrays themselves, the innermost empty one included: depth 3 wraps twice
// and gives [[[]]]. A depth below 1 still gives one array.
PropertyList nestedArrays(int depth)
{
    PropertyList v = PropertyList::Array{};
    for (int i = 1; i < depth; ++i)
        v = PropertyList::Array{std::move(v)};
    return v;
}

// The parameter is the format, so each TEST_P below runs once for XML and once for binary.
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
    // NaN is unequal to itself, so it cannot join the loop above, which compares with EXPECT_EQ;
    // its kind and isnan are checked instead.
    const auto nan = PropertyListCodec::read(PropertyListCodec::write(std::nan(""), GetParam()).value());
    ASSERT_TRUE(nan && nan->asReal());
    EXPECT_TRUE(std::isnan(*nan->asReal()));
}

TEST_P(EachFormat, NestingUpToTheLimitRoundTripsAndDeeperIsRefused)
{
    // The limit is tested from both sides: maxDepth arrays must survive the round trip, and one
    // more must already be refused by the writer.
    const PropertyList deepest = nestedArrays(PropertyListLimits::maxDepth);
    const auto bytes = PropertyListCodec::write(deepest, GetParam());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(PropertyListCodec::read(*bytes), deepest);
    EXPECT_FALSE(PropertyListCodec::write(nestedArrays(PropertyListLimits::maxDepth + 1), GetParam()));
}

TEST_P(EachFormat, WriterRefusesWhatWouldNotReadBack)
{
    // One second past the last one allowed, which lies 2147483647 seconds after the start of 2001
    // (978307200 in seconds since 1970). The LL suffix makes the sum 64-bit; in int it would
    // overflow.
    const PropertyList::Date tooLate{978307200LL + std::numeric_limits<std::int32_t>::max() + 1};
    // Strings holding a NUL are built with an explicit length, because a plain literal would end
    // at the NUL and the case would test nothing. The NUL is tried as a value, in a key and two
    // arrays deep, so the check has to reach nested values.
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
    // The array holds maxValues elements and is a value itself, which makes maxValues + 1 in
    // total.
    EXPECT_FALSE(PropertyListCodec::write(PropertyList(std::move(many)), GetParam()));
}

// The generator names the instances XML and Binary; without it they would appear as 0 and 1 in the
// test names.
INSTANTIATE_TEST_SUITE_P(PropertyListCodec, EachFormat, ::testing::Values(Format::XML, Format::Binary),
                         [](const auto& p) { return p.param == Format::XML ? std::string("XML") : std::string("Binary"); });

// XML 1.0 has no way to write the character 7, not even as a reference, so the writer must refuse
// it there, while a binary string can hold it.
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
    // Builds a list whose root is a date: the marker 0x33 and then the double's 8 bytes in
    // big-endian order. The bits are copied with memcpy because a cast to an integer would convert
    // the value.
    auto dateList = [](double sinceReference) {
        BinaryPlistBuilder b;
        std::uint64_t bits = 0;
        static_assert(sizeof bits == sizeof sinceReference);
        std::memcpy(&bits, &sinceReference, sizeof bits);
        b.add("\x33" + BinaryPlistBuilder::bigEndian(bits, 8));
        return PropertyListCodec::read(b.build());
    };
    EXPECT_EQ(dateList(100.75), PropertyList(PropertyList::Date{978307300}));
    // -100.75 is cut to -100, giving 978307200 - 100 = 978307100; rounding down would give
    // 978307099.
    EXPECT_EQ(dateList(-100.75), PropertyList(PropertyList::Date{978307100}));
    EXPECT_FALSE(dateList(std::nan("")));
    EXPECT_FALSE(dateList(1e12)); // past what the library keeps
    const auto xml = PropertyListCodec::read("<plist><date>2001-01-01T00:01:40Z</date></plist>");
    EXPECT_EQ(xml, PropertyList(PropertyList::Date{978307300}));
}

// One case of the readers: the bytes, and the value they read as (none: refused). Every case
// also reads the same through the library's tree, the reading the readers replace.
struct ReadCase {
    const char* what;
    std::string bytes;
    // Without a value the case expects the reader to refuse the bytes.
    std::optional<PropertyList> expected;
};

// For a refused case just the codec's own reader is checked, as the library may accept the same
// bytes. Otherwise the result must equal both the expected value and the library's. A failed
// ASSERT leaves this function, so the remaining cases of the table do not run, but the
// dereferences after it are never reached with an empty result.
void expectReads(const std::vector<ReadCase>& cases)
{
    for (const auto& c : cases) {
        const auto got = PropertyListCodec::read(c.bytes);
        const auto library = PropertyListCodec::readThroughLibrary(c.bytes);
        if (!c.expected) {
            EXPECT_FALSE(got) << c.what;
            continue;
        }
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(*got, *c.expected) << c.what;
        ASSERT_TRUE(library) << c.what;
        EXPECT_EQ(*got, *library) << c.what;
    }
}

// A binary list of one value given as its object's bytes, or of a root and the objects it
// refers to.
std::string binaryOf(std::vector<std::string> objects)
{
    // Objects are numbered in the order they are added, starting at 0, and the first is the root.
    // References inside the given bytes must follow that numbering.
    BinaryPlistBuilder b;
    for (auto& o : objects) b.add(std::move(o));
    return b.build();
}
std::string utf16(const std::vector<std::uint16_t>& units)
{
    // The count in the marker is in 16-bit units, not characters or bytes, so a surrogate pair
    // counts as two.
    std::string s = BinaryPlistBuilder::marker(0x6, units.size());
    for (auto u : units) s += BinaryPlistBuilder::bigEndian(u, 2);
    return s;
}
template <class T>
std::string bitsOf(std::uint8_t marker, T value)
{
    // T may be at most 8 bytes wide, or the copy would run past bits. On a little-endian host a
    // 4-byte float fills the low half, and its width is passed on so that just those bytes are
    // written.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return std::string(1, static_cast<char>(marker)) + BinaryPlistBuilder::bigEndian(bits, sizeof value);
}
std::string binaryDate(double since2001) { return bitsOf(0x33, since2001); }

TEST(PropertyListCodec, BinaryDecodingsOfEveryWidthAndEncoding)
{
    BinaryPlistBuilder shared; // one dictionary referenced twice, under a key stored twice
    // Object 0 is an array that names object 1 twice. Object 1 is a dictionary with key object 2
    // twice and the values 3 (false) and 4 (true), so the later true must win.
    shared.add(shared.array({1, 1}));
    shared.add(shared.dict({2, 2}, {3, 4}));
    shared.add(BinaryPlistBuilder::ascii("k"));
    shared.add(BinaryPlistBuilder::boolean(false));
    shared.add(BinaryPlistBuilder::boolean(true));
    BinaryPlistBuilder unreached; // an empty UTF-16 string that nothing refers to
    unreached.add(BinaryPlistBuilder::boolean(true));
    unreached.add(utf16({}));

    const PropertyList twice = PropertyList::Dictionary{{"k", true}};
    // The integer marker's low digit sets the width: 0x10 is 1 byte, 0x11 is 2, 0x12 is 4 and 0x13
    // is 8. So 0x10 0xff is 255, while eight 0xff bytes after 0x13 are -1. Dates are cut after the
    // range check: -2147483648.5 is refused although its whole part would fit. The surrogates D83D
    // DE00 join to U+1F600. An empty UTF-16 string is refused only where the root leads to it.
    expectReads({
        {"UTF-16 of one, two, three and four UTF-8 bytes", binaryOf({utf16({'a', 0xE9, 0x2014, 0xD83D, 0xDE00})}),
         PropertyList("a\xc3\xa9\xe2\x80\x94\xf0\x9f\x98\x80")},
        {"UTF-16 at the ends of the surrogate ranges", binaryOf({utf16({0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0xFFFD})}),
         PropertyList("\xf0\x90\x80\x80\xf4\x8f\xbf\xbf\xef\xbf\xbd")},
        {"a UTF-16 key", binaryOf({BinaryPlistBuilder::marker(0xD, 1) + "\x01\x02", utf16({0xE9}), "\x09"}),
         PropertyList(PropertyList::Dictionary{{"\xc3\xa9", true}})},
        {"an empty ASCII string", binaryOf({BinaryPlistBuilder::ascii("")}), PropertyList("")},
        {"an empty UTF-16 string", binaryOf({utf16({})}), std::nullopt},
        {"an empty UTF-16 key", binaryOf({BinaryPlistBuilder::marker(0xD, 1) + "\x01\x02", utf16({}), "\x09"}), std::nullopt},
        {"an empty UTF-16 string nothing reaches", unreached.build(), PropertyList(true)},
        {"a 4-byte real widens", binaryOf({bitsOf(0x22, 0.1f)}), PropertyList(static_cast<double>(0.1f))},
        {"a negative 4-byte real", binaryOf({bitsOf(0x22, -2.5f)}), PropertyList(-2.5)},
        {"an 8-byte real", binaryOf({bitsOf(0x23, -1e300)}), PropertyList(-1e300)},
        {"integers of 1, 2 and 4 bytes are unsigned", binaryOf({"\xA3\x01\x02\x03", "\x10\xff", "\x11\xff\xff", "\x12\xff\xff\xff\xff"}),
         PropertyList(PropertyList::Array{255, 65535, 4294967295LL})},
        {"integers of 8 bytes are signed", binaryOf({"\xA2\x01\x02", "\x13" + std::string(8, '\xff'), "\x13\x80" + std::string(7, '\0')}),
         PropertyList(PropertyList::Array{-1, std::numeric_limits<std::int64_t>::min()})},
        {"a date before 2001", binaryOf({binaryDate(-978307200.0)}), PropertyList(PropertyList::Date{0})},
        {"a fractional date before 2001 is cut toward zero", binaryOf({binaryDate(-0.75)}), PropertyList(PropertyList::Date{978307200})},
        {"a fractional date after 2001 is cut toward zero", binaryOf({binaryDate(59.999)}), PropertyList(PropertyList::Date{978307259})},
        {"the first second the dates hold", binaryOf({binaryDate(-2147483648.0)}), PropertyList(PropertyList::Date{978307200LL - 2147483648LL})},
        {"past the seconds the dates hold", binaryOf({binaryDate(-2147483648.5)}), std::nullopt},
        {"a shared dictionary decodes as copies, its key stored twice keeping the last value", shared.build(),
         PropertyList(PropertyList::Array{twice, twice})},
    });
}

TEST(PropertyListCodec, XMLDecodingsAsTheLibraryReadThem)
{
    auto plist = [](const std::string& body) { return "<plist version=\"1.0\">" + body + "</plist>"; };
    auto negativeZero = PropertyListCodec::read(plist("<real>-0.0</real>"));
    ASSERT_TRUE(negativeZero && negativeZero->asReal());
    // -0.0 compares equal to 0.0, so only the sign bit can show that the minus was kept.
    EXPECT_TRUE(std::signbit(*negativeZero->asReal()));
    // "0193" reads 01 and stops at the 9, giving 1; "-017" is -(8 + 7) = -15. February 31 of 2021
    // runs three days past the 28th and lands on March 3. Decimal 1114111 has 7 digits and is
    // 10FFFF in hexadecimal, with 6; one digit more is refused even where leading zeros leave just
    // 65, the letter A.
    expectReads({
        {"a leading zero makes an integer octal", plist("<integer>010</integer>"), PropertyList(8)},
        {"octal ends at the first digit past 7", plist("<integer>0193</integer>"), PropertyList(1)},
        {"a negative octal integer", plist("<integer>-017</integer>"), PropertyList(-15)},
        {"the largest hexadecimal integer", plist("<integer>0x7fffffffFFFFFFFF</integer>"), PropertyList(std::numeric_limits<std::int64_t>::max())},
        {"reals of every form", plist("<array><real>.5</real><real>1e-320</real><real>-infinity</real><real>7.</real></array>"),
         PropertyList(PropertyList::Array{0.5, 1e-320, -std::numeric_limits<double>::infinity(), 7.0})},
        {"a date before 1970", plist("<date>1969-07-20T20:17:40Z</date>"), PropertyList(PropertyList::Date{-14182940})},
        {"the first and last days the dates hold", plist("<array><date>1933-01-01T00:00:00Z</date><date>2068-12-31T23:59:59Z</date></array>"),
         PropertyList(PropertyList::Array{PropertyList::Date{-1167609600}, PropertyList::Date{3124223999}})},
        {"a day past its month's end runs into the next month", plist("<date>2021-02-31T00:00:00Z</date>"), PropertyList(PropertyList::Date{1614729600})},
        {"base64 with whitespace and each padding", plist("<array><data> AQ ==</data><data>AQI=\n</data><data>\tAQID</data></array>"),
         PropertyList(PropertyList::Array{PropertyList::Data{1}, PropertyList::Data{1, 2}, PropertyList::Data{1, 2, 3}})},
        {"text, references, comments and CDATA in one string", plist("<string>a&amp;<!-- c -->&#233;<![CDATA[&lt;]]>&#x1F600;</string>"),
         PropertyList("a&\xc3\xa9&lt;\xf0\x9f\x98\x80")},
        {"references of the most digits the library reads", plist("<string>&#1114111;&#x10FFFF;</string>"),
         PropertyList("\xf4\x8f\xbf\xbf\xf4\x8f\xbf\xbf")},
        {"a decimal reference of 8 digits", plist("<string>&#00000065;</string>"), std::nullopt},
        {"a hexadecimal reference of 7 digits", plist("<string>&#x0000041;</string>"), std::nullopt},
        {"a key stored twice keeps its last value", plist("<dict><key>b</key><true/><key>a</key><false/><key>b</key><integer>2</integer></dict>"),
         PropertyList(PropertyList::Dictionary{{"a", false}, {"b", 2}})},
        {"a '>' and a ' inside a double-quoted attribute", "<plist a=\"'>\" b='c'><true/></plist>", PropertyList(true)},
        // Quotes the library pairs differently from XML, finding here a <true/> inside the
        // string's CDATA.
        {"a '\"' inside a single-quoted attribute", "<plist a='\"'><string><![CDATA[\"><true/>]]></string></plist>", std::nullopt},
        {"a '>' inside a single-quoted attribute", "<plist a='>'><true/></plist>", std::nullopt},
        {"a lone '\"' in the DOCTYPE", "<!DOCTYPE a \"><plist><string><![CDATA[\"><true/>]]></string></plist>", std::nullopt},
        {"a lone '\"' in the declaration", "<?xml a=\"?><plist><string><![CDATA[\"?><true/>]]></string></plist>", std::nullopt},
        {"paired quotes in the declaration and the DOCTYPE",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE plist PUBLIC \"-//x//EN\" \"x.dtd\">" + plist("<true/>"), PropertyList(true)},
    });
}

TEST(PropertyListCodec, HandWrittenXMLForms)
{
    // Several of these lists have no plist element around the root value, and the reader must
    // accept them. The base64 text is split by a line break: AAEC gives 0, 1, 2 and /w== gives
    // 0xFF. These cases are checked against the expected value alone, not against the library.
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
