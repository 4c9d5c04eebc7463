/*
 * Answers string lookups over the properties a specifier was built with, and registers the runtime
 * class whose selectors forward to the same C++ getters.
 */
#include "PSSpecifier.h"

#include <foundation/NSString.h>

std::optional<std::string> PSSpecifier::text(std::string_view property) const
{
    auto it = m_properties.find(property);
    if (it == m_properties.end() || !it->second.asString())
        return std::nullopt;
    return *it->second.asString();
}

std::string PSSpecifier::identifier() const
{
    // An "id" that is present but empty still wins, since only an absent or non-string property
    // falls through to the next choice.
    if (auto v = text("id"))
        return *v;
    if (auto v = text("key"))
        return *v;
    return name();
}

Class PSSpecifier::class_()
{
    using T = PSSpecifier;
    return rt::ClassBuilder::subclass<T, NSObject>("PSSpecifier", [](rt::ClassBuilder& b) {
        b.method("name", +[](id self, SEL) { return Id(NSString::make(static_cast<T*>(self)->name())); });
        b.method("identifier", +[](id self, SEL) { return Id(NSString::make(static_cast<T*>(self)->identifier())); });
        b.method("cellType", +[](id self, SEL) { return Id(NSString::make(static_cast<T*>(self)->cellType())); });
        b.member<&T::target>("target");
    });
}
