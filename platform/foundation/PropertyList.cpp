/*
 * Finds a dictionary's entry by key, without copying it, and compares two values by kind and then
 * contents.
 */
#include "PropertyList.h"

namespace platform {

const PropertyList* PropertyList::find(std::string_view key) const
{
    const Dictionary* d = asDictionary();
    if (!d)
        return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

bool PropertyList::operator==(const PropertyList& other) const { return m_value == other.m_value; }

} // namespace platform
