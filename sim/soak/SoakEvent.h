#pragma once
// SoakEvent: one thing that happens to the phone in a soak: a power change, a host event, a
// touch, a notification coming or going, or a preference change. It is plain data, made by
// the generator and carried out by the driver, and says itself in one line for a report.
#include <optional>
#include <string>

#include <foundation/PropertyList.h>
#include <springboard/IncomingNotification.h>

namespace soak {

struct SoakEvent {
    enum class Kind {
        Plug, Unplug, Full, Level,
        Sleep, LockButton, HomeButton, Alert, DismissAlert, Unlock, Lock, Keypad, WindowLevel, Respring,
        Tap, TapView, Drag, SwipeCard,
        Notify, Withdraw,
        Preference,
    };
    // How a respring is asked for: by the host itself, or by the extension's Darwin name.
    enum class Restart { None, Reload, RespringByHost, RespringByName };

    Kind kind = Kind::Tap;
    double x = 0, y = 0;            // a touch's start, in screen points
    double dx = 0, dy = 0;          // a drag's travel (SwipeCard: from the card's middle)
    double duration = 0;            // a drag's length in seconds
    bool release = true;            // a drag ends lifted, or cancelled
    double fraction = 0;            // TapView: which touchable view, as a share of them all
    double level = 0;               // Level: the battery level
    long sleepSource = 1;           // Sleep
    std::string text;               // an alert's title; Withdraw: the identifier
    springboard::IncomingNotification notification;
    std::string key;                // Preference: the key written ...
    platform::PropertyList value;   // ... its value ...
    Restart restart = Restart::None; // ... and how it is made to take effect; Respring: how

    std::string describe() const;
};

} // namespace soak
