#pragma once
// Wallpaper: the host's two backgrounds, drawn rather than loaded: a deep blue-violet dusk for
// the lock screen and a lighter teal for the home screen, soft gradients over the whole
// screen. Each is made at the screen's own pixel size, so it is drawn pixel for pixel with
// nothing to resample, painted when it is first drawn (not when the host boots) and then kept
// once per size for the life of the program (a respring gets the same pixels back); the same
// size always gives the same pixels.
#include <uikit/UIImage.h>

namespace springboard {

class Wallpaper {
public:
    // For a screen of `points` at `scale` pixels a point; nil for a size no image can have.
    static rt::Ref<UIImage> lockScreen(CGSize points, double scale);
    static rt::Ref<UIImage> homeScreen(CGSize points, double scale);
};

} // namespace springboard
