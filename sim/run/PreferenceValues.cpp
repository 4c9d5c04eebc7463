#include "PreferenceValues.h"

namespace sim {

platform::PropertyList toPropertyList(const scenario::Arg& a)
{
    using platform::PropertyList;
    if (a.is<bool>()) return PropertyList(a.as<bool>());
    if (a.is<std::int64_t>()) return PropertyList(a.as<std::int64_t>());
    if (a.is<double>()) return PropertyList(a.as<double>());
    if (a.is<std::string>()) return PropertyList(a.as<std::string>());
    if (a.is<scenario::DateTime>())
        return PropertyList(PropertyList::Date{static_cast<std::int64_t>(a.as<scenario::DateTime>().secondsSince1970())});
    if (a.is<scenario::Data>()) return PropertyList(PropertyList::Data(a.as<scenario::Data>().bytes));
    if (auto t = a.text()) return PropertyList(std::string(*t));
    return PropertyList();
}

} // namespace sim
