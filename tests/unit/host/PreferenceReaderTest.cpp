/*
 * Pins down how stored property-list values become a bool, an hour, a float or a colour. The
 * fixture writes a file on the temporary device, readPreferenceFile returns its root dictionary,
 * and a reader takes one key from that dictionary by its own rule. Text without a leading number
 * counts as zero for hours and brightness, whereas a value of an unsuitable kind, such as an
 * array, gives the key's default. A file that is absent, cut short or not rooted in a dictionary
 * reads as empty, so its keys fall back to their defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include <foundation/PropertyListFile.h>

#include "host/PreferenceFile.h"
#include "host/PreferenceReader.h"
#include "tests/unit/foundation/Printing.h"
#include "tests/unit/foundation/TempDevice.h"

using platform::PropertyList;
using platform::PropertyListCodec;
using platform::PropertyListFile;
using Format = PropertyListCodec::Format;

using namespace duskwell;

namespace {

// Used only as a stored value, never as an expected one, because NaN does not compare equal even
// to itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class PreferenceReading : public TempDevice {
protected:
    // The assertion sits in this void method because ASSERT_TRUE cannot be used in withOnly, which
    // returns a value. When it fails it leaves store alone, and the calling test runs on.
    void store(const PropertyList& root, Format format = Format::Binary) { ASSERT_TRUE(PropertyListFile::write(kPreferenceFilePath, root, format)); }
    // The file holding one key, read back whole.
    PreferenceDictionary withOnly(const char* key, PropertyList value)
    {
        store(PropertyList::Dictionary{{key, std::move(value)}});
        return readPreferenceFile();
    }
};

TEST_F(PreferenceReading, WithNoFileEveryKeyTakesItsDefault)
{
    const PreferenceDictionary prefs = readPreferenceFile();
    EXPECT_TRUE(prefs.empty());
    EXPECT_TRUE(preferenceBool(prefs, "enable"));
    EXPECT_TRUE(preferenceBool(prefs, "enableNotifications"));
    EXPECT_FALSE(preferenceBool(prefs, "enableButtons"));
    EXPECT_FALSE(preferenceBool(prefs, "enableRange"));
    EXPECT_EQ(preferenceHour(prefs, "startSlider"), 0);
    EXPECT_EQ(preferenceHour(prefs, "endSlider"), 0);
    EXPECT_TRUE(preferenceBool(prefs, "chargingAnimation"));
    EXPECT_FALSE(preferenceBool(prefs, "transition"));
    EXPECT_EQ(preferenceFloat(prefs, "brightness"), 0.4f);
    EXPECT_EQ(preferenceColour(prefs, "nightstandColour"), std::nullopt);
    EXPECT_EQ(preferenceColour(prefs, "animationColour"), std::nullopt);
    EXPECT_TRUE(preferenceBool(prefs, "animateWhenLocked"));
    EXPECT_FALSE(preferenceBool(prefs, "hours"));
}

TEST_F(PreferenceReading, AFileWithoutADictionaryRootReadsLikeNoFile)
{
    // The dictionary lies one level down, inside an array, and the reader must not reach in for
    // it.
    store(PropertyList::Array{PropertyList::Dictionary{{"enable", false}}});
    EXPECT_TRUE(readPreferenceFile().empty());
    store(PropertyList("enable"), Format::XML);
    EXPECT_TRUE(readPreferenceFile().empty());
    place(kPreferenceFilePath, "<plist><dict><key>enable</key><false/>"); // cut short
    EXPECT_TRUE(readPreferenceFile().empty());
}

TEST_F(PreferenceReading, EveryCallReadsTheFileAfreshInEitherEncoding)
{
    store(PropertyList::Dictionary{{"hours", false}, {"other", 1}}, Format::XML);
    EXPECT_FALSE(preferenceBool(readPreferenceFile(), "hours"));
    ASSERT_TRUE(PropertyListFile::setValue(kPreferenceFilePath, "hours", true));
    const PreferenceDictionary prefs = readPreferenceFile();
    EXPECT_TRUE(preferenceBool(prefs, "hours"));
    EXPECT_EQ(prefs.size(), 2u); // unknown keys come along and are simply never read
    // Removing the file directly on the host shows that no earlier reading is kept: the next call
    // finds nothing.
    std::filesystem::remove(hostPath(kPreferenceFilePath));
    EXPECT_TRUE(readPreferenceFile().empty());
}

TEST_F(PreferenceReading, CorpusFilesReadAsADictionaryOrAsEmpty)
{
    const std::filesystem::path dir = std::filesystem::path(DW_PLIST_CORPUS) / "libplist-tests";
    // Copies a corpus file byte for byte to the preference path, in binary mode at both ends, so
    // the reader meets the original encoding.
    auto readAs = [&](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        place(kPreferenceFilePath, bytes.str());
        return readPreferenceFile();
    };
    EXPECT_FALSE(readAs("1.plist").empty());   // dictionary root
    EXPECT_FALSE(readAs("order.bplist").empty());
    EXPECT_TRUE(readAs("6.plist").empty());    // array root
    EXPECT_TRUE(readAs("hex.plist").empty());  // integer root
    EXPECT_TRUE(readAs("recursion.bplist").empty());
}

// nullopt: the key's own default.
struct BoolCase {
    PropertyList stored;
    std::optional<bool> expected;
};

TEST_F(PreferenceReading, BooleanKeys)
{
    // A number is true unless it is zero, so 0.5 and NaN are true. Text goes by its start instead:
    // " +0012" is true once the space, sign and zeros are passed, while "0.5" is false although
    // the number 0.5 is true.
    const BoolCase cases[] = {
        {true, true}, {false, false}, {2, true}, {0, false}, {-1, true}, {0.0, false}, {0.5, true}, {kNaN, true},
        {"YES", true}, {"true", true}, {"1", true}, {" +0012", true}, {"0", false}, {"NO", false}, {"0.5", false}, {"", false},
        {PropertyList::Array{true}, std::nullopt}, {PropertyList::Dictionary{{"a", true}}, std::nullopt},
        {PropertyList::Date{1797613500}, std::nullopt}, {PropertyList::Data{1}, std::nullopt},
    };
    for (const auto& c : cases) {
        // One key that defaults to false and one that defaults to true show the defaults apart.
        EXPECT_EQ(preferenceBool(withOnly("enableButtons", c.stored), "enableButtons"), c.expected.value_or(false)) << testing::PrintToString(c.stored);
        EXPECT_EQ(preferenceBool(withOnly("animateWhenLocked", c.stored), "animateWhenLocked"), c.expected.value_or(true))
            << testing::PrintToString(c.stored);
    }
}

TEST_F(PreferenceReading, HourKeysTakeTheIntegerPartAsA32BitInteger)
{
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    // The fraction is cut towards zero, so -3.7 gives -3, and values beyond 32 bits stop at the
    // nearest limit, so 1e12 gives 2147483647. NaN gives 0. Text is read up to the first character
    // that does not fit: " 12h" gives 12. Nothing confines the result to a day's hours, as 24.0
    // stays 24.
    const struct {
        PropertyList stored;
        std::int32_t expected;
    } cases[] = {
        {7.9, 7}, {24.0, 24}, {-3.7, -3}, {0.999, 0}, {7, 7}, {std::numeric_limits<std::int64_t>::max(), hi},
        {std::numeric_limits<std::int64_t>::min(), lo}, {1e12, hi}, {-1e12, lo}, {kInf, hi}, {-kInf, lo}, {kNaN, 0},
        {true, 1}, {false, 0}, {"7.9", 7}, {" 12h", 12}, {"x", 0}, {PropertyList::Array{5}, 0},
        {PropertyList::Date{1797613500}, 0}, {PropertyList::Data{5}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preferenceHour(withOnly("startSlider", c.stored), "startSlider"), c.expected) << testing::PrintToString(c.stored);
        EXPECT_EQ(preferenceHour(withOnly("endSlider", c.stored), "endSlider"), c.expected) << testing::PrintToString(c.stored);
    }
}

TEST_F(PreferenceReading, BrightnessIsReadInSinglePrecision)
{
    // The default 0.4 tells two outcomes apart: "bright" is text without a number and gives 0,
    // while an array, data, a date or NaN gives 0.4. A double too large for a float, such as
    // 1e300, becomes infinity rather than the default.
    const struct {
        PropertyList stored;
        float expected;
    } cases[] = {
        {1, 1.0f}, {0.25, 0.25f}, {0.1, 0.1f}, {1e300, std::numeric_limits<float>::infinity()},
        {-1e300, -std::numeric_limits<float>::infinity()}, {kNaN, 0.4f}, {true, 1.0f}, {"0.5", 0.5f}, {"bright", 0.0f},
        {PropertyList::Array{0.9}, 0.4f}, {PropertyList::Data{1}, 0.4f}, {PropertyList::Date{0}, 0.4f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(preferenceFloat(withOnly("brightness", c.stored), "brightness"), c.expected) << testing::PrintToString(c.stored);
}

TEST_F(PreferenceReading, ColourKeysKeepTheStoredStringUnchanged)
{
    // The reader checks the kind and not the content, so "not a colour" comes back as it is and
    // callers must do their own parsing. Numbers and booleans are not turned into text; they read
    // as no colour.
    const struct {
        PropertyList stored;
        std::optional<std::string> expected;
    } cases[] = {
        {"#ff0000", "#ff0000"}, {"not a colour", "not a colour"}, {"", ""}, {"#FF00AA:0.5", "#FF00AA:0.5"},
        {5, std::nullopt}, {true, std::nullopt}, {PropertyList::Array{"#ff0000"}, std::nullopt}, {PropertyList::Data{1}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preferenceColour(withOnly("nightstandColour", c.stored), "nightstandColour"), c.expected);
        EXPECT_EQ(preferenceColour(withOnly("animationColour", c.stored), "animationColour"), c.expected);
    }
}

} // namespace
