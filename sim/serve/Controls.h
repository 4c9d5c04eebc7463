#pragma once
// Controls: the phone's hardware and host controls as named requests with JSON arguments:
// touches in screen points, the lock and home buttons, power and battery level, a sleep
// request, a notification, a host alert (and its dismissal), the clock's speed and a jump of
// the wall clock. prepare() checks a request completely where it arrives (an HTTP thread) and
// touches nothing of the phone: an unknown name is a 404, a body that is not a JSON object,
// an unknown, missing or mistyped argument or a value out of range a 400, each with a message
// saying what is wrong. What it answers otherwise is an action for the main thread.
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <foundation/Clock.h>
#include <foundation/Device.h>

namespace sim::serve {

struct ControlError {
    int status; // 400 or 404
    std::string message;
};

class Controls {
public:
    // Runs on the main thread; `clock` is the device's wall clock.
    using Action = std::function<void(platform::WallClock& clock)>;
    using Prepared = std::variant<Action, ControlError>;

    // Touches are checked against the screen's size in points.
    explicit Controls(platform::ScreenModel screen) : m_screen(std::move(screen)) {}

    Prepared prepare(std::string_view name, std::string_view body) const;
    static std::vector<std::string> names();
    // The identifier the host gave the latest notification a control sent (main thread).
    static const std::string& lastNotificationIdentifier();

    // Limits of the arguments.
    static constexpr size_t kMaxText = 1000;
    static constexpr double kMaxJumpSeconds = 7 * 24 * 3600;

private:
    platform::ScreenModel m_screen;
};

} // namespace sim::serve
