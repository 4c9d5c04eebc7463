#pragma once
// ChargingGlyphParts: the pieces both charging views are made of, a ring with a lightning
// bolt on top. Both views build them the same way and differ only in the ring's width, its
// first progress and where the bolt sits, so the common steps live here once:
//   - the ring has flat arc ends, a clear disc, a green track at alpha 0.2 and a green arc;
//   - the bolt is an aspect-fit template image tinted green, read once from the bolt file
//     for the main screen's scale, or no image at all when that file is missing or broken;
//   - a tint colour replaces the track's alpha by 0.2 and keeps its own for arc and bolt.
#include <string>

#include <progress/CircularProgressView.h>
#include <uikit/UIImageView.h>

namespace duskwell {

class ChargingGlyphParts {
public:
    // The bolt file for a screen scale: the scale in single precision, boxed and written as
    // a number's text, so a whole scale carries no fractional part (2.0 gives bolt@2x.png).
    static std::string boltImagePath(double screenScale);

    // A ring made with initWithFrame: over `frame`, configured and at `progress`; its colours
    // are set by addRing once it lies in its container.
    static rt::Ref<CircularProgressView> makeRing(CGRect frame, double width, double progress);
    // Adds the ring to `container`, then gives it its green track and arc.
    static void addRing(UIView* container, CircularProgressView* ring);
    // A green, aspect-fit bolt showing the screen scale's bolt file as a template, added to
    // `container` above whatever it holds.
    static rt::Ref<UIImageView> addBolt(UIView* container);

    // The tint rule shared by both views; a nil colour clears track and arc and drops the
    // bolt's own tint.
    static void applyTint(CircularProgressView* ring, UIImageView* bolt, UIColor* colour);
};

} // namespace duskwell
