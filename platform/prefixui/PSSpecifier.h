#pragma once
// PSSpecifier: one item of a specifier list: its cell type ("PSSwitchCell", "PSGroupCell",
// ...), its label, the key and domain it stores under ("key", "defaults"), its default and any
// other property the item carries, exactly as the list gave them, and the object it reports
// to (its target, linked weakly).
#include <optional>
#include <string>

#include <foundation/PropertyList.h>
#include <runtime/ClassBuilder.h>
#include <runtime/Weak.h>

class PSSpecifier : public NSObject {
protected:
    friend struct rt::Factory;
    PSSpecifier() = default;
    PSSpecifier(platform::PropertyList::Dictionary properties, id target) : m_properties(std::move(properties)), m_target(target) {}

public:
    static Class class_();

    const platform::PropertyList::Dictionary& properties() const { return m_properties; }
    // A string property, or nothing when absent or not a string.
    std::optional<std::string> text(std::string_view property) const;
    std::string cellType() const { return text("cell").value_or(""); }
    std::string name() const { return text("label").value_or(""); }
    // The item's "id", else its "key", else its label.
    std::string identifier() const;
    NSObject* target() const { return m_target.get(); }

private:
    platform::PropertyList::Dictionary m_properties;
    rt::Weak<NSObject> m_target;
};
