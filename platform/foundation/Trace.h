#pragma once
// Trace: a readable line per thing that happens in the simulated phone (a host event, a timer,
// a notification, an effect of the extension), stamped with the run loop's time. Nothing is
// formatted unless someone listens, so tracing costs nothing in a run that does not print it.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class Trace {
public:
    using Sink = std::function<void(double time, std::string_view category, std::string_view message)>;
    static void setSink(Sink sink);
    static bool enabled();
    static void emit(std::string_view category, std::string_view message);
    // Builds the message only when someone listens.
    template <class F>
    static void lazy(std::string_view category, F&& build)
    {
        if (enabled())
            emit(category, build());
    }
};

} // namespace platform
