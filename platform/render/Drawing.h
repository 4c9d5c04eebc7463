#pragma once
// Drawing: the small, defensive cairo steps every painter shares. Nothing here lets bad
// geometry reach cairo: shapes with a non-finite or empty rectangle add no path, radii are
// clamped to what the rectangle can hold, colour components to 0...1, and a transform is only
// applied when the result stays invertible and finite (cairo would otherwise stop drawing
// altogether).
#include <cairo.h>

#include <uikit/CGGeometry.h>

class UIColor;

namespace render::drawing {

// Device pixels beyond which coordinates are not trusted to cairo's fixed-point arithmetic.
inline constexpr double kDeviceLimit = 1 << 22;

bool isFinite(CGRect r);
bool isFinite(const CGAffineTransform& t);

// The rounded rectangle as a path (replacing the current one). False, with no path, when the
// rectangle is empty or not finite.
bool roundedRect(cairo_t* cr, CGRect rect, double radius);

// Sets a solid source; false (source untouched) when the colour would draw nothing.
bool setColour(cairo_t* cr, const UIColor* colour, double alpha = 1.0);

// The bounding box in device pixels of `rect` under the current transformation.
struct DeviceBox {
    double x0, y0, x1, y1;
    bool isFinite() const;
    bool isWithin(double limit) const;
    bool isEmpty() const { return !(x1 > x0 && y1 > y0); }
    DeviceBox intersected(const DeviceBox& o) const;
};
DeviceBox deviceBox(cairo_t* cr, CGRect rect);

// `rect` cut down to what can show on a screen of `screen` device pixels (with a margin), for
// rectangles too large to hand to cairo as they are. Empty when nothing of it shows.
CGRect visiblePart(cairo_t* cr, CGRect rect, const DeviceBox& screen);

// True when `rect` under the current transformation is an upright rectangle on whole device
// pixels (a clip to it has no soft edge).
bool isPixelAligned(cairo_t* cr, CGRect rect);

// Applies `m` after the current transformation when that keeps it usable; false otherwise.
bool transformSafely(cairo_t* cr, const cairo_matrix_t& m);

} // namespace render::drawing
