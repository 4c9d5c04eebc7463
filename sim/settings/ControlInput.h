#pragma once
// ControlInput: `set KEY VALUE` as the user makes it. The value is read by the kind of the
// key's control: a switch takes true or false, a slider a number within its range, a colour
// picker "#rrggbb". A value it cannot take is refused (code kRefused, naming the key and what
// it takes) before anything is touched. The control is then operated as the user operates it: a
// switch is tapped when it shows the other state (when it already shows the value nothing
// happens and nothing is written), a slider is slid to the number, a colour picker picks the
// colour; the control stores the value itself. A store that did not reach the preference
// file fails with kStoreFailed, saying why and naming the file.
#include <string>
#include <string_view>

#include <foundation/Result.h>
#include <uikit/UIControl.h>

#include "PaneControls.h"

namespace sim {

class ControlInput {
public:
    // The codes of a failure, as HTTP statuses: what was asked cannot be done, or the pane
    // could not store it.
    static constexpr int kRefused = 400;
    static constexpr int kStoreFailed = 503;

    enum class Outcome { Changed, AlreadyShown };
    [[nodiscard]] static platform::Result<Outcome> apply(const PaneItem& item, std::string_view value);
    // A tap on the link row (touch-up-inside on its button).
    static void tapLink(const PaneItem& item);

private:
    static void tap(UIControl& control);
};

} // namespace sim
