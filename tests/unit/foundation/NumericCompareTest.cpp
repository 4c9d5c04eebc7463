// compare:options: with the numeric option orders version strings by their numbers.
#include <gtest/gtest.h>

#include <foundation/NSString.h>

namespace {

// Each pair is compared twice, so a row whose two results differ shows that the option, not plain
// character order, decided.
struct Case {
    const char* a;
    const char* b;
    NSComparisonResult numeric;
    NSComparisonResult literal;
};

TEST(NumericCompare, VersionsCompareByTheirNumbers)
{
    // For "12.10" and "12.9" the numbers 10 and 9 give descending, while character by character
    // '1' sorts before '9'. "012.1" equals "12.1" only numerically, since a leading zero adds
    // nothing to a number.
    const Case cases[] = {
        {"12.10", "12.0", NSOrderedDescending, NSOrderedDescending},
        {"12.10", "12.9", NSOrderedDescending, NSOrderedAscending},
        {"9.3", "12.0", NSOrderedAscending, NSOrderedDescending},
        {"12.0", "12.0", NSOrderedSame, NSOrderedSame},
        {"11.4", "12.0", NSOrderedAscending, NSOrderedAscending},
        {"12.0.1", "12.0", NSOrderedDescending, NSOrderedDescending},
        {"012.1", "12.1", NSOrderedSame, NSOrderedAscending},
        {"", "12.0", NSOrderedAscending, NSOrderedAscending},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareStrings(c.a, c.b, NSNumericSearch), c.numeric) << c.a << " vs " << c.b;
        EXPECT_EQ(compareStrings(c.a, c.b, 0), c.literal) << c.a << " vs " << c.b;
    }
}

} // namespace
