// Inputs built to break property-list parsers: each must read as nothing (or, for a valid
// file, as its value) without crashing, hanging, overflowing the stack, leaking or printing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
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

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string and
// no error, so a wrong path shows up only through what the caller expects of the read.
std::string slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The count must not be negative: converted to an unsigned size it would become an enormous
// reservation.
std::string repeat(const std::string& s, int n)
{
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::string nestedXMLArrays(int depth) { return "<plist>" + repeat("<array>", depth) + repeat("</array>", depth) + "</plist>"; }
std::string nestedXMLDicts(int depth)
{
    // The innermost dictionary is the self-closed one, so only depth - 1 are opened with a key. A
    // depth of 3 gives two keyed dictionaries around an empty one. The depth must be at least 1.
    return "<plist>" + repeat("<dict><key>k</key>", depth - 1) + "<dict/>" + repeat("</dict>", depth - 1) + "</plist>";
}

// A chain of arrays, each holding the next, in the binary form; 4-byte references.
std::string nestedBinaryArrays(int depth)
{
    BinaryPlistBuilder b;
    // The widths come first because array() encodes its references at once. Four bytes are needed
    // for the largest chain: 100000 objects of about five bytes each exceed what two-byte indices
    // and offsets can express.
    b.refSize = b.offsetSize = 4;
    // Object i refers to object i + 1, and the empty array added after the loop ends the chain.
    // For a depth of 3, object 0 holds 1, object 1 holds 2, and object 2 is empty.
    for (int i = 0; i + 1 < depth; ++i) b.add(b.array({static_cast<std::uint64_t>(i + 1)}));
    b.add(b.array({}));
    return b.build();
}

// A chain of dictionaries, each holding the next under one shared key, in the binary form.
std::string nestedBinaryDicts(int depth)
{
    BinaryPlistBuilder b;
    b.refSize = b.offsetSize = 4;
    // The dictionaries take the indices 0 to depth - 1, so the shared key, added last, gets the
    // index depth. The references to it are written before it exists.
    const auto key = static_cast<std::uint64_t>(depth);
    for (int i = 0; i + 1 < depth; ++i) b.add(b.dict({key}, {static_cast<std::uint64_t>(i + 1)}));
    b.add(b.dict({}, {}));
    b.add(BinaryPlistBuilder::ascii("k"));
    return b.build();
}

// Opened and never closed: the walk must stop at the limit, not at the end of the input.
std::string unclosedXMLArrays(int depth) { return "<plist>" + repeat("<array>", depth); }

TEST(HostileInput, CorpusFilesReadSilentlyAndWellFormedOnesReadAsTheirValue)
{
    const std::filesystem::path corpus = DW_PLIST_CORPUS;
    ASSERT_TRUE(std::filesystem::is_directory(corpus));
    // The corpus's well-formed files that a preference reader must not lose.
    const std::set<std::string> mustRead = {
        "1.plist", "2.plist", "3.plist", "4.plist", "6.plist", "cdata.plist", "data.bplist", "empty_keys.plist",
        "entities.plist", "hex.plist", "offxml.plist", "order.bplist", "order.plist", "signed.bplist", "signed.plist",
        "dictref1byte.bplist", "dictref2bytes.bplist", "dictref3bytes.bplist",
        "dictref4bytes.bplist", "dictref5bytes.bplist", "dictref6bytes.bplist", "dictref7bytes.bplist", "dictref8bytes.bplist",
        "off1byte.bplist", "off2bytes.bplist", "off3bytes.bplist", "off4bytes.bplist", "off5bytes.bplist", "off6bytes.bplist",
        "off7bytes.bplist", "off8bytes.bplist"};
    // A name in neither set carries no expectation about its value. The file is still read, so it
    // counts towards the checks for crashes and output.
    const std::set<std::string> mustNotRead = {
        "invalid_tag.plist", "malformed_dict.bplist", "recursion.bplist",
        // Well-formed, but holding what this system refuses: dates outside 1933-2068,
        // integers past the signed 64-bit range, UIDs.
        "7.plist", "unsigned.plist", "unsigned.bplist", "signedunsigned.plist", "signedunsigned.bplist", "uid.bplist"};
    // The count guards against a corpus that is empty or cut short, where the loop would pass
    // without having read much.
    int files = 0;
    // Both streams are captured across the whole walk, so any output from the parser shows up in
    // the comparisons below. GoogleTest prints failures to standard output, so a failed
    // expectation inside the loop ends up in that captured text as well.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md")
            continue;
        ++files;
        // Only the file name is looked up, so the folder a corpus file lies in makes no difference
        // to what is expected of it.
        const auto name = entry.path().filename().string();
        const auto value = PropertyListCodec::read(slurp(entry.path()));
        if (mustRead.contains(name)) {
            EXPECT_TRUE(value) << name;
        }
        if (mustNotRead.contains(name)) {
            EXPECT_FALSE(value) << name;
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_GT(files, 80);
}

TEST(HostileInput, CorpusPairsReadTheSameInBothEncodings)
{
    const std::filesystem::path dir = std::filesystem::path(DW_PLIST_CORPUS) / "libplist-tests";
    for (const char* stem : {"order", "signed"}) {
        const auto xml = PropertyListCodec::read(slurp(dir / (std::string(stem) + ".plist")));
        const auto binary = PropertyListCodec::read(slurp(dir / (std::string(stem) + ".bplist")));
        // Both reads must have succeeded before the values are dereferenced and compared.
        ASSERT_TRUE(xml && binary) << stem;
        EXPECT_EQ(*xml, *binary) << stem;
    }
    // The same dictionary under every offset and reference width.
    const auto first = PropertyListCodec::read(slurp(dir / "off1byte.bplist"));
    // Two failed reads would compare equal, so the reference value has to be a real dictionary
    // before the other widths are held against it.
    ASSERT_TRUE(first && first->asDictionary());
    // The one-byte file is the reference, so the loop starts at 2 and ends at 8, the width of a
    // 64-bit offset.
    for (int width = 2; width <= 8; ++width)
        EXPECT_EQ(PropertyListCodec::read(slurp(dir / ("off" + std::to_string(width) + "bytes.bplist"))), first) << width;
}

TEST(HostileInput, NestingReadsUpToTheLimitInEveryShape)
{
    const int limit = PropertyListLimits::maxDepth;
    // The list deduces one function pointer type, so each maker must take an int and return a
    // string.
    for (auto make : {nestedXMLArrays, nestedXMLDicts, nestedBinaryArrays, nestedBinaryDicts}) {
        // Reading at the limit and failing one level deeper pins the exact boundary. Since the
        // same numbers hold for all four makers, the two encodings and the two container kinds
        // must count depth alike, with the outermost container as level 1.
        EXPECT_TRUE(PropertyListCodec::read(make(limit)));
        EXPECT_FALSE(PropertyListCodec::read(make(limit + 1)));
        EXPECT_FALSE(PropertyListCodec::read(make(100000))); // would exhaust the parser's stack
    }
    EXPECT_FALSE(PropertyListCodec::read(unclosedXMLArrays(100000)));
}

TEST(HostileInput, BinaryBuilderBaselineReads)
{
    // {"k": [true, 7]}: the shape the hostile cases below each break in one way.
    BinaryPlistBuilder b;
    // The order of these calls fixes the indices used as references: 0 is the dictionary, 1 the
    // key, 2 the array, 3 true and 4 the integer. The top object defaults to 0.
    b.add(b.dict({1}, {2}));
    b.add(BinaryPlistBuilder::ascii("k"));
    b.add(b.array({3, 4}));
    b.add(BinaryPlistBuilder::boolean(true));
    b.add(BinaryPlistBuilder::integer(7));
    EXPECT_EQ(PropertyListCodec::read(b.build()), PropertyList(PropertyList::Dictionary{{"k", PropertyList::Array{true, 7}}}));
    // Objects referenced more than once decode as copies.
    b.objects[0] = b.dict({1}, {2});
    // Once object 4 is an array holding true, object 2 reads as [true, true, [true]]. Object 5
    // lists object 2 twice and becomes the root, so the dictionary at 0 is no longer reached.
    b.objects[2] = b.array({3, 3, 4});
    b.objects[4] = b.array({3});
    b.objects.push_back(b.array({2, 2}));
    b.top = 5;
    const PropertyList inner = PropertyList::Array{true, true, PropertyList::Array{true}};
    EXPECT_EQ(PropertyListCodec::read(b.build()), PropertyList(PropertyList::Array{inner, inner}));
}

TEST(HostileInput, MalformedBinaryStructuresReadAsNothing)
{
    // Returns a new builder on each call, so a case starts from the readable file and carries only
    // its own change. The indices are those of the baseline test: 0 dictionary, 1 key, 2 array, 3
    // true, 4 integer.
    auto base = [] {
        BinaryPlistBuilder b;
        b.add(b.dict({1}, {2}));
        b.add(BinaryPlistBuilder::ascii("k"));
        b.add(b.array({3, 4}));
        b.add(BinaryPlistBuilder::boolean(true));
        b.add(BinaryPlistBuilder::integer(7));
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Each lambda has a type of its own, hence the auto parameter. The bytes are built right away,
    // so the builder need not outlive the call.
    auto with = [&](const char* what, auto change) {
        BinaryPlistBuilder b = base();
        change(b);
        cases.push_back({what, b.build()});
    };
    with("array holding itself", [](BinaryPlistBuilder& b) { b.objects[2] = b.array({3, 2}); });
    // The array holds the root dictionary, whose value is that same array, so the walk returns to
    // its start after two steps.
    with("two-step cycle", [](BinaryPlistBuilder& b) { b.objects[2] = b.array({0}); });
    with("dictionary value cycle", [](BinaryPlistBuilder& b) { b.objects[0] = b.dict({1}, {0}); });
    with("reference past the objects", [](BinaryPlistBuilder& b) { b.objects[2] = b.array({3, 9}); });
    // Reference 4 is the integer 7, which stands where the key's string belongs.
    with("key that is no string", [](BinaryPlistBuilder& b) { b.objects[0] = b.dict({4}, {2}); });
    with("huge array count", [](BinaryPlistBuilder& b) { b.objects[2] = BinaryPlistBuilder::marker(0xA, 0x0FFFFFFFFFFFFFFFULL) + "\x03\x04"; });
    // 2^62 pairs mean 2^63 references, one past the largest signed 64-bit number, so a size
    // computed carelessly could wrap and seem to fit.
    with("huge dictionary count", [](BinaryPlistBuilder& b) { b.objects[0] = BinaryPlistBuilder::marker(0xD, 1ULL << 62) + "\x01\x02"; });
    with("huge string length", [](BinaryPlistBuilder& b) { b.objects[1] = BinaryPlistBuilder::marker(0x5, 1ULL << 40) + "k"; });
    with("huge object count", [](BinaryPlistBuilder& b) { b.objectCount = 1ULL << 62; });
    // There are five objects with one-byte offsets, so a sixth entry would be taken from the first
    // byte of the trailer.
    with("object count past the table", [](BinaryPlistBuilder& b) { b.objectCount = 6; });
    // Valid indices run from 0 to 4, which makes 5 the first one out of range.
    with("top object out of range", [](BinaryPlistBuilder& b) { b.top = 5; });
    // The header takes the first eight bytes, so no table can start at 4.
    with("offset table inside the header", [](BinaryPlistBuilder& b) { b.tableOffset = 4; });
    with("offset table past the end", [](BinaryPlistBuilder& b) { b.tableOffset = 1ULL << 40; });
    // The objects are already encoded with one-byte references; only the trailer's width becomes
    // zero.
    with("zero reference width", [](BinaryPlistBuilder& b) { b.refSize = 0; });
    // The table is written with this width too, so the file agrees with itself and the width alone
    // is what must be refused.
    with("nine-byte offsets", [](BinaryPlistBuilder& b) { b.offsetSize = 9; });
    // Built by count because a literal holding just a NUL would convert to an empty string,
    // leaving object 3 with no bytes at all.
    with("null object", [](BinaryPlistBuilder& b) { b.objects[3] = std::string(1, '\0'); });
    with("UID object", [](BinaryPlistBuilder& b) { b.objects[3] = "\x80\x01"; });
    with("set object", [](BinaryPlistBuilder& b) { b.objects[2] = "\xC1\x03"; });
    with("128-bit integer", [](BinaryPlistBuilder& b) { b.objects[4] = "\x14" + std::string(16, '\x7f'); });
    with("unknown marker", [](BinaryPlistBuilder& b) { b.objects[4] = "\x70"; });
    // The marker promises eight bytes and one is present. This is the last object, so the missing
    // bytes would have to come from the offset table.
    with("integer cut by the offset table", [](BinaryPlistBuilder& b) { b.objects[4] = "\x13\x01"; });
    // The explicit length keeps the zero byte. The marker announces one UTF-16 unit, and D800 is
    // the first half of a pair whose second half is absent.
    with("lone UTF-16 surrogate", [](BinaryPlistBuilder& b) { b.objects[1] = std::string("\x61\xD8\x00", 3); });
    // The marker announces two characters, k and NUL, so the length is right and only the content
    // is refused.
    with("NUL inside a string", [](BinaryPlistBuilder& b) { b.objects[1] = std::string("\x52k\0", 3); });
    with("high bytes in an ASCII string", [](BinaryPlistBuilder& b) { b.objects[1] = "\x51\xff"; });

    // A chain of 40 arrays each holding the next twice: tiny, yet 2^40 values once decoded.
    BinaryPlistBuilder bomb;
    // Object i refers twice to object i + 1, and the last array, 39, refers to the boolean at
    // index 40. There is no cycle, so cycle detection alone would not stop the walk.
    for (std::uint64_t i = 0; i < 40; ++i) bomb.add(bomb.array({i + 1, i + 1}));
    bomb.add(BinaryPlistBuilder::boolean(true));
    cases.push_back({"shared-reference expansion", bomb.build()});

    // Only standard error is captured here, so GoogleTest's own failure messages, with the name of
    // the case, still reach standard output.
    testing::internal::CaptureStderr();
    for (const auto& c : cases)
        EXPECT_FALSE(PropertyListCodec::read(c.bytes)) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(HostileInput, MalformedXMLReadsAsNothing)
{
    // The entries are std::string so that one of them can hold a NUL. Its length is given as 35,
    // from 7 and 8 for the opening tags, 3 for the text and 9 and 8 for the closing tags; a plain
    // literal would end at the NUL.
    const std::string cases[] = {
        "<plist><dict><key>a</key></dict></plist>",               // key without value
        "<plist><dict><true/></dict></plist>",                     // value without key
        "<plist><array><key>a</key></array></plist>",             // key outside a dictionary
        "<plist><dict><key/><true/></dict></plist>",               // the library has no empty key form
        "<plist><true/><false/></plist>",                          // two roots
        "<plist></plist>",
        "<plist><string>open",                                     // unterminated
        "<plist><!-- never closed <true/></plist>",
        "<plist><!-- <array><array> --><true/></plist>",             // markup a parser might not skip
        "<plist><!--> --><true/></plist>",
        "<plist><!-- a -- b --><true/></plist>",
        "<plist><string><![CDATA[never closed</string></plist>",
        "<!DOCTYPE plist [<!ENTITY a \"aaaa\">]><plist><string>&a;</string></plist>", // internal subset
        "<plist><string>&a;</string></plist>",                     // unknown entity
        "<plist><string>a & b</string></plist>",
        "<plist><string>&#0;</string></plist>",
        "<plist><string>&#xD800;</string></plist>",
        "<plist><string>&#x110000;</string></plist>",
        std::string("<plist><string>a\0b</string></plist>", 35),
        "<plist><string>\xc3\x28</string></plist>",                // malformed UTF-8
        "<plist><string>\xc0\xaf</string></plist>",                // overlong
        "<plist><integer>9223372036854775808</integer></plist>",   // past 64 signed bits
        "<plist><integer>0xFFFFFFFFFFFFFFFF</integer></plist>",
        "<plist><integer> 5</integer></plist>",
        "<plist><integer></integer></plist>",
        "<plist><real>1.2.3</real></plist>",
        "<plist><date>9999-01-01T00:00:00Z</date></plist>",        // past what the library keeps
        "<plist><date>2020-13-01T00:00:00Z</date></plist>",
        "<plist><data>AB$=</data></plist>",
        "<plist><data>ABC</data></plist>",
        "<plist><true></true></plist>",
        "<plist><unknown/></plist>",
        "<plist><array></dict></plist>",
        "<plist><true/></plist>trailing",
        "<?php ?><plist><true/></plist>",
        "\xef\xbb\xbf<plist><true/></plist>",                        // byte-order mark
    };
    testing::internal::CaptureStderr();
    for (const auto& c : cases)
        EXPECT_FALSE(PropertyListCodec::read(c)) << c;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(HostileInput, TooManyValuesReadAsNothing)
{
    // The enclosing array counts as a value as well, so this many elements make maxValues + 1.
    const auto tooMany = static_cast<int>(PropertyListLimits::maxValues); // with the array, one too many
    EXPECT_FALSE(PropertyListCodec::read("<array>" + repeat("<true/>", tooMany) + "</array>"));
    BinaryPlistBuilder b;
    b.refSize = b.offsetSize = 4;
    // Every reference names the same boolean, so the file stores just two objects. The limit
    // therefore has to count the values as decoded, not the objects in the table.
    std::vector<std::uint64_t> refs(PropertyListLimits::maxValues, 1);
    b.add(b.array(refs));
    b.add(BinaryPlistBuilder::boolean(true));
    EXPECT_FALSE(PropertyListCodec::read(b.build()));
    refs.pop_back(); // one fewer: the array and its values fit
    // The array has to be encoded again, because array() copied the references into bytes when it
    // was called.
    b.objects[0] = b.array(refs);
    EXPECT_TRUE(PropertyListCodec::read(b.build()));
}

TEST(HostileInput, EveryTruncationReadsAsNothingOrTheWhole)
{
    PropertyList::Dictionary d{{"enable", true},
                               {"brightness", 0.4},
                               {"startSlider", 7.9},
                               {"nightstandColour", "#ff0000"},
                               {"list", PropertyList::Array{1, "two", PropertyList::Data{1, 2, 3}}},
                               {"when", PropertyList::Date{1797613500}}};
    const PropertyList value(std::move(d));
    for (Format f : {Format::XML, Format::Binary}) {
        // value() throws if the writer refuses, which fails the test before any cut is tried.
        const std::string bytes = PropertyListCodec::write(value, f).value();
        // The whole file must read back as the value first; otherwise the cuts below would prove
        // nothing.
        ASSERT_EQ(PropertyListCodec::read(bytes), value);
        // The lengths run from the empty input to one byte short of the whole.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            const auto cut = PropertyListCodec::read(bytes.substr(0, n));
            // A shortened file may still read if what it lost carried no information. It must then
            // give the complete value, never a part of it.
            if (cut) {
                EXPECT_EQ(*cut, value) << "cut at " << n;
            }
        }
    }
}

TEST(HostileInput, EverySingleByteChangeReadsAsNothingOrAsAValueThatEncodesStably)
{
    // A preference file with one byte changed, at every position, in three ways: whatever
    // reads, reads silently, and writing it again gives the bytes its own reading gives (bytes
    // are compared, so a NaN the change made counts as equal to itself).
    const PropertyList value(PropertyList::Dictionary{{"enable", true},
                                                      {"brightness", 0.4},
                                                      {"startSlider", 22},
                                                      {"nightstandColour", "#ff0000:0.5"},
                                                      {"list", PropertyList::Array{1, "two", PropertyList::Data{1, 2, 3}}}});
    testing::internal::CaptureStderr();
    for (Format f : {Format::XML, Format::Binary}) {
        const std::string bytes = PropertyListCodec::write(value, f).value();
        int read = 0;
        // The masks change a byte in different ways: 0x01 flips the lowest bit, turning the digit
        // 0 into 1; 0x20 switches the case of an ASCII letter, t to T; and 0xFF inverts all bits,
        // which takes any ASCII byte out of the ASCII range.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            for (unsigned char mask : {0x01, 0x20, 0xFF}) {
                std::string changed = bytes;
                changed[i] = static_cast<char>(changed[i] ^ mask);
                const auto got = PropertyListCodec::read(changed);
                if (!got)
                    continue;
                ++read;
                // The changed bytes are not compared with this output, as they may spell the same
                // value differently. The writer's own output is the reference from here on.
                const auto once = PropertyListCodec::write(*got, f);
                if (!once)
                    continue; // a value the writer refuses (an XML string with a control character)
                // What the writer produced has to be readable, even when the value came from a
                // damaged file.
                const auto back = PropertyListCodec::read(*once);
                ASSERT_TRUE(back) << "byte " << i << " ^ " << int(mask);
                EXPECT_EQ(PropertyListCodec::write(*back, f), once) << "byte " << i << " ^ " << int(mask);
            }
        // The counter starts again for each format, so neither can pass by refusing every changed
        // file.
        EXPECT_GT(read, 0); // some changes (inside strings, numbers) leave a readable file
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
