#pragma once
// CGContext: a drawing destination measured in points, origin at the top left, y downwards.
// A bitmap context owns its pixels: premultiplied ARGB32, ceil(size × scale) pixels a side,
// laid out in memory as blue, green, red, alpha bytes on little-endian machines, transparent
// (or opaque black when made opaque) at the start. A wrapping context draws into a cairo
// context that someone else made and has no bytes of its own.
//
// Images drawn into a context are resampled by its interpolation quality. Medium and high
// quality average: an image scaled far down takes the area mean of the pixels under each
// destination pixel, so drawing a whole image into one pixel gives its mean premultiplied
// colour.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <cairo.h>

#include "CGGeometry.h"

using CGBlendMode = int32_t;
inline constexpr CGBlendMode kCGBlendModeNormal = 0;
inline constexpr CGBlendMode kCGBlendModeMultiply = 1;
inline constexpr CGBlendMode kCGBlendModeScreen = 2;
inline constexpr CGBlendMode kCGBlendModeClear = 16;
inline constexpr CGBlendMode kCGBlendModeCopy = 17;
inline constexpr CGBlendMode kCGBlendModeSourceIn = 18;
inline constexpr CGBlendMode kCGBlendModeDestinationOver = 21;
inline constexpr CGBlendMode kCGBlendModePlusLighter = 27;

using CGInterpolationQuality = int32_t;
inline constexpr CGInterpolationQuality kCGInterpolationDefault = 0;
inline constexpr CGInterpolationQuality kCGInterpolationNone = 1;
inline constexpr CGInterpolationQuality kCGInterpolationLow = 2;
inline constexpr CGInterpolationQuality kCGInterpolationMedium = 4;
inline constexpr CGInterpolationQuality kCGInterpolationHigh = 3;

class CGContext {
public:
    // The largest bitmap a context or an image may have, in pixels (64 MB of ARGB32).
    static constexpr int64_t kMaxPixels = int64_t(1) << 24;

    // A bitmap context, or null when the size is empty, not finite or beyond kMaxPixels.
    static std::unique_ptr<CGContext> makeBitmap(CGSize size, bool opaque, double scale);
    // Draws into `cr` (holding a reference to it); one unit of `cr`'s user space is a point.
    explicit CGContext(cairo_t* cr);
    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    cairo_t* cairo() const { return m_cr; }
    // The owned pixels of a bitmap context, null for a wrapping one.
    cairo_surface_t* bitmap() const { return m_bitmap; }
    double scale() const { return m_scale; }

    CGInterpolationQuality interpolationQuality() const { return m_quality; }
    void setInterpolationQuality(CGInterpolationQuality q) { m_quality = q; }

    // Draws the pixels of `image` (ARGB32) stretched over `rect` (points), with the blend mode
    // and a global alpha. Copy replaces what lies under the rectangle; normal composites over.
    void drawImage(cairo_surface_t* image, CGRect rect, CGBlendMode mode, double alpha);

private:
    CGContext(cairo_surface_t* bitmap, double scale);

    cairo_t* m_cr = nullptr;
    cairo_surface_t* m_bitmap = nullptr;
    double m_scale = 1;
    CGInterpolationQuality m_quality = kCGInterpolationDefault;
};
using CGContextRef = CGContext*;

cairo_operator_t CGBlendModeToCairo(CGBlendMode mode);

void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality);
CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef c);
// The first pixel's bytes, after any pending drawing has landed; null for no context or a
// context that is not a bitmap.
void* CGBitmapContextGetData(CGContextRef c);
size_t CGBitmapContextGetWidth(CGContextRef c);
size_t CGBitmapContextGetHeight(CGContextRef c);
size_t CGBitmapContextGetBytesPerRow(CGContextRef c);
