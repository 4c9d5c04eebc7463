/*
 * Looks up text in an array and registers both array classes, the mutable one as a subclass that
 * adds addObject: to the inherited selectors.
 */
#include "NSArray.h"

#include "NSString.h"

bool NSArray::containsString(const std::string& s) const
{
    // Elements that are not strings fail the cast and are skipped; strings match byte for byte.
    for (auto& o : m_items)
        if (auto* str = dynamic_cast<NSString*>(o.get()); str && str->utf8() == s)
            return true;
    return false;
}

Class NSArray::class_()
{
    return rt::ClassBuilder::subclass<NSArray, NSObject>("NSArray", [](rt::ClassBuilder& b) {
        b.method("count", +[](id self, SEL) { return static_cast<unsigned long>(static_cast<NSArray*>(self)->count()); });
        b.method("array", +[](id self, SEL) { return Id(self); });
        // An index past the end throws std::out_of_range from the vector's at().
        b.method("objectAtIndex:", +[](id self, SEL, unsigned long i) { return Id(static_cast<NSArray*>(self)->objectAtIndex(i)); });
    });
}

Class NSMutableArray::class_()
{
    return rt::ClassBuilder::subclass<NSMutableArray, NSArray>("NSMutableArray", [](rt::ClassBuilder& b) {
        b.method("addObject:", +[](id self, SEL, id o) { static_cast<NSMutableArray*>(self)->addObject(o); });
    });
}
