#pragma once
// PropertyListLimits: the bounds within which property lists are read and written. Input past
// any of them reads as nothing, and the writers refuse values they would not read back. The
// bounds keep a hostile file from costing unbounded memory, time or stack: the readers and the
// parsing library (which writes, and reads for the fuzzer) recurse once per nesting level and
// allocate once per value.
#include <cstddef>

namespace platform {

struct PropertyListLimits {
    // Largest encoded property list, in bytes: a preference file is a few hundred bytes.
    static constexpr std::size_t maxBytes = 4u << 20; // 4 MiB
    // Deepest nesting of arrays and dictionaries; the root container is level 1.
    static constexpr int maxDepth = 64;
    // Most values in one decoded list, counting every container and every scalar. In a binary
    // list an object referenced twice counts twice, as the decoded tree holds two copies.
    // (The library's binary writer slows down sharply with size, a further reason to stay low.)
    static constexpr std::size_t maxValues = 1u << 16;
};

} // namespace platform
