// The contract compiled on its own: it builds with nothing but what its target links, and its
// key table is checked when the program is compiled, since a key named twice would let
// PreferenceKey find the first entry and quietly ignore the second.
#include "DuskwellContract.h"

namespace duskwell {
namespace {

consteval bool everyKeyNamedOnce()
{
    for (std::size_t i = 0; i < kPreferenceTable.size(); ++i)
        for (std::size_t j = i + 1; j < kPreferenceTable.size(); ++j)
            if (kPreferenceTable[i].name == kPreferenceTable[j].name)
                return false;
    return true;
}

consteval bool booleanDefaultsAreZeroOrOne()
{
    for (const PreferenceEntry& e : kPreferenceTable)
        if (e.kind == PreferenceKind::Boolean && e.fallback != 0 && e.fallback != 1)
            return false;
    return true;
}

static_assert(everyKeyNamedOnce(), "a preference key is named twice in the table");
static_assert(booleanDefaultsAreZeroOrOne(), "a boolean key's default is neither 0 nor 1");

} // namespace
} // namespace duskwell
