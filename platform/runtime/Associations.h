#pragma once
// Associated objects: values an object carries under opaque keys. The retain policies own
// their value until it is replaced or the carrier dies; the assign policy links weakly, so
// it reads nil once its value is gone instead of dangling.
#include <vector>

#include "NSObject.h"
#include "Weak.h"

enum objc_AssociationPolicy : uintptr_t {
    OBJC_ASSOCIATION_ASSIGN = 0,
    OBJC_ASSOCIATION_RETAIN_NONATOMIC = 1,
    OBJC_ASSOCIATION_COPY_NONATOMIC = 3,
    OBJC_ASSOCIATION_RETAIN = 01401,
    OBJC_ASSOCIATION_COPY = 01403,
};

struct NSObject::Associations {
    struct Entry {
        const void* key;
        Id strong;
        rt::Weak<NSObject> weak;
    };
    std::vector<Entry> entries;
};

void objc_setAssociatedObject(id object, const void* key, id value, objc_AssociationPolicy policy);
Id objc_getAssociatedObject(id object, const void* key);
void objc_removeAssociatedObjects(id object);
