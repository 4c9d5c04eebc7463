/*
 * Defines the plain value types that the drawing code passes around, with helpers that build, test
 * and invert them. Rectangles may have negative sizes, which the edge accessors sort out rather
 * than the constructors. Equality is exact, with no tolerance.
 */
#pragma once
// Core Graphics geometry: points, sizes, rectangles and affine transforms in points (double
// precision, as CGFloat is on 64-bit devices), with their run-time type encodings.
#include <cmath>
#include <string>

#include <runtime/TypeEncoding.h>

using CGFloat = double;

struct CGPoint {
    CGFloat x = 0, y = 0;
    bool operator==(const CGPoint&) const = default;
};
struct CGSize {
    CGFloat width = 0, height = 0;
    bool operator==(const CGSize&) const = default;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
    // A width of -4 at x = 10 gives minX 6 and maxX 10; midX needs no such care, as 10 - 2 = 8 is
    // the middle either way.
    CGFloat minX() const { return std::fmin(origin.x, origin.x + size.width); }
    CGFloat minY() const { return std::fmin(origin.y, origin.y + size.height); }
    CGFloat maxX() const { return std::fmax(origin.x, origin.x + size.width); }
    CGFloat maxY() const { return std::fmax(origin.y, origin.y + size.height); }
    CGFloat width() const { return std::fabs(size.width); }
    CGFloat height() const { return std::fabs(size.height); }
    CGFloat midX() const { return origin.x + size.width / 2; }
    CGFloat midY() const { return origin.y + size.height / 2; }
    // Left and top edges belong, right and bottom do not, so rectangles that merely touch share no
    // point and an empty one contains none.
    bool contains(CGPoint p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
};
// a b 0 / c d 0 / tx ty 1, applied as x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform {
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const CGAffineTransform&) const = default;
};

inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return {{x, y}, {w, h}}; }
inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return {x, y}; }
inline CGSize CGSizeMake(CGFloat w, CGFloat h) { return {w, h}; }
inline const CGRect CGRectZero{};
inline const CGAffineTransform CGAffineTransformIdentity{};
inline CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }
inline bool CGAffineTransformIsIdentity(const CGAffineTransform& t) { return t == CGAffineTransformIdentity; }
inline CGPoint CGPointApplyAffineTransform(CGPoint p, const CGAffineTransform& t)
{
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}
inline CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t)
{
    CGFloat det = t.a * t.d - t.b * t.c;
    // A transform that flattens the plane has no inverse; the input comes back unchanged.
    if (det == 0)
        return t;
    // Scale 2 with tx 10: det is 4, a becomes 0.5 and tx becomes -20 / 4 = -5, so x = 10 goes to
    // 30 and back to 10.
    return {t.d / det, -t.b / det, -t.c / det, t.a / det, (t.c * t.ty - t.d * t.tx) / det, (t.b * t.tx - t.a * t.ty) / det};
}

// Each d stands for a double, so these strings must follow CGFloat and the field order above.
template <> struct rt::Encoding<CGPoint> { static std::string get() { return "{CGPoint=dd}"; } };
template <> struct rt::Encoding<CGSize> { static std::string get() { return "{CGSize=dd}"; } };
template <> struct rt::Encoding<CGRect> { static std::string get() { return "{CGRect={CGPoint=dd}{CGSize=dd}}"; } };
template <> struct rt::Encoding<CGAffineTransform> { static std::string get() { return "{CGAffineTransform=dddddd}"; } };
