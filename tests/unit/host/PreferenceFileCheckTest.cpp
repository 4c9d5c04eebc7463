// The rules the preference fuzzer holds every input to, on every file of the property-list
// corpus and every input the fuzzer ever kept as a regression: each, stored as the
// preference file, reads as its bytes do, gives every key its reading rule, and reads the same
// after its values are stored again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <foundation/PropertyListCodec.h>

#include "host/fuzz/PreferenceFileCheck.h"
#include "tests/unit/foundation/TempDevice.h"

namespace {

std::string slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class PreferenceFileRules : public TempDevice {};

TEST_F(PreferenceFileRules, HoldForTheCorpusAndEveryFuzzRegression)
{
    int files = 0;
    for (const std::filesystem::path& folder : {std::filesystem::path(DW_PLIST_CORPUS), std::filesystem::path(DW_REGRESSIONS) / "preference_fuzz"}) {
        if (!std::filesystem::is_directory(folder))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file() || entry.path().extension() == ".md")
                continue;
            ++files;
            EXPECT_EQ(duskwell::PreferenceFileCheck::run(slurp(entry.path())), std::nullopt) << entry.path();
        }
    }
    EXPECT_GT(files, 80);
}

TEST_F(PreferenceFileRules, HoldForFilesTheProjectWrites)
{
    using platform::PropertyList;
    const PropertyList::Dictionary written{{"enable", true}, {"startSlider", 21.6}, {"endSlider", 7}, {"brightness", 0.25},
                                           {"nightstandColour", "#ff8800:0.5"}, {"hours", "YES"}};
    for (auto format : {platform::PropertyListCodec::Format::Binary, platform::PropertyListCodec::Format::XML}) {
        const auto bytes = platform::PropertyListCodec::write(PropertyList(written), format);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(duskwell::PreferenceFileCheck::run(*bytes), std::nullopt);
    }
}

} // namespace
