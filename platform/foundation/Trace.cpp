/*
 * Holds one process-wide sink and passes it messages stamped with the main run loop's time.
 */
#include "Trace.h"

#include "Process.h"

namespace platform {

namespace {
Trace::Sink& sink()
{
    // Never deleted, so it outlasts static destruction.
    static auto* s = new Trace::Sink;
    return *s;
}
} // namespace

void Trace::setSink(Sink s) { sink() = std::move(s); }

bool Trace::enabled() { return static_cast<bool>(sink()); }

void Trace::emit(std::string_view category, std::string_view message)
{
    if (auto& s = sink())
        s(Process::current().mainRunLoop().now(), category, message);
}

} // namespace platform
