#include "PreferenceFile.h"

#include <foundation/PropertyListFile.h>

namespace duskwell {

platform::PropertyList::Dictionary readPreferenceFile()
{
    auto root = platform::PropertyListFile::read(kPreferenceFilePath);
    if (root)
        if (auto* dictionary = root->asDictionary())
            return std::move(*dictionary);
    return {};
}

} // namespace duskwell
