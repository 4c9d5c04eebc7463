/*
 * Builds two signal sets, stores them in one attribute object and releases that object on
 * destruction.
 */
#include "ChildSignals.h"

#include <csignal>

namespace sim::serve {

ChildSignals::ChildSignals()
{
    posix_spawnattr_init(&m_attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&m_attributes, &none);
    posix_spawnattr_setsigdefault(&m_attributes, &defaults);
    // Without these flags posix_spawn ignores the mask and the default set stored above.
    posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

ChildSignals::~ChildSignals() { posix_spawnattr_destroy(&m_attributes); }

} // namespace sim::serve
