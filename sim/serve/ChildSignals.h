#pragma once
// ChildSignals: spawn attributes under which a child program takes signals as any program does,
// whatever the spawning one blocks or ignores: nothing blocked, and SIGPIPE, SIGINT and SIGTERM
// back at their default action. Owns the attributes for as long as it lives.
#include <spawn.h>

namespace sim::serve {

class ChildSignals {
public:
    ChildSignals();
    ~ChildSignals();
    ChildSignals(const ChildSignals&) = delete;
    ChildSignals& operator=(const ChildSignals&) = delete;

    const posix_spawnattr_t* get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

} // namespace sim::serve
