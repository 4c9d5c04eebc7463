#pragma once
// NightstandProbe: what the nightstand controller shows and holds at one instant, read through
// the run-time as any other part of the process reaches it (the controller's class lives in
// the extension, which the soak loads as the phone does and never links). Holding a probe
// keeps what it read alive until the probe goes.
#include <string>
#include <vector>

#include <foundation/NSTimer.h>
#include <runtime/Ref.h>
#include <uikit/UIView.h>

namespace soak {

struct NightstandProbe {
    // The shared instance's state; `exists` is false (and the rest empty) before there is one.
    static NightstandProbe read();
    // One line: the flags, the fade timer, and the parts that show (for a trace).
    std::string summary() const;

    bool exists = false;
    Id controller;
    rt::Ref<UIView> view; // the layer's root view
    bool asleep = false, displayOff = false, animating = false, quickReply = false;
    rt::Ref<NSTimer> fadeTimer;
    rt::Ref<UIView> quickLook; // the notification card's view, one of the face's parts
    // Everything the layer can show over its black: clock, small ring, indicator, quick look,
    // large charging glyph, each by the controller's name for it.
    struct Part {
        const char* name;
        rt::Ref<UIView> view;
    };
    std::vector<Part> face;
};

} // namespace soak
