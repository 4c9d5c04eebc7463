#include "PreferenceFile.h"

#include <string>

#include <foundation/PropertyListFile.h>

namespace duskwell {

platform::PropertyList::Dictionary readPreferenceFile()
{
    // Made once: the path is the same at every read, and a string of its length is allocated.
    static const std::string path(kPreferenceFilePath);
    auto root = platform::PropertyListFile::read(path);
    if (root)
        if (auto* dictionary = root->asDictionary())
            return std::move(*dictionary);
    return {};
}

} // namespace duskwell
