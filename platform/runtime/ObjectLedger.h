#pragma once
// ObjectLedger: what checked builds (debug and sanitizer builds) know of their objects' lives.
// It knows each live object, so the survivors of a world can be named, and it keeps the memory
// of the objects destroyed most recently out of circulation (poisoned under AddressSanitizer),
// so a release that comes after an object's end is recognised and named instead of corrupting
// whatever took its place. NSObject reports to it only in checked builds; other builds keep
// no books (NSObject::liveObjects counts in every build).
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class NSObject;

namespace rt {

class ObjectLedger {
public:
    // Whether this build checks lifetimes: an over-release or a survivor stops the program.
    static bool checks();

    // An object begins (its NSObject part is made) or ends (its NSObject part is destroyed).
    static void began(NSObject* object);
    static void ended(NSObject* object);
    // The memory of an ended object, kept out of circulation for a while.
    static void free(void* block, std::size_t size);

    // The class of the destroyed object whose memory this is, while the ledger still keeps it;
    // null for memory the ledger does not keep.
    static const char* endedClassAt(const void* block);

    // The live objects that are not classes, counted by class name, names in order. Always
    // empty in unchecked builds, where the ledger hears of no object.
    static std::vector<std::pair<std::string, std::size_t>> survivorsByClass();

    // Stops the program with a message naming the class of the object released past zero.
    [[noreturn]] static void overReleased(const char* className, const char* when);
};

} // namespace rt
