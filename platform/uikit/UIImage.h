#pragma once
// UIImage: immutable pixels with a scale and a rendering mode. The pixels are a premultiplied
// ARGB32 cairo image surface (bytes blue, green, red, alpha in memory on little-endian
// machines), shared by every image derived from the same load; `size` is the surface's pixel
// size divided by `scale`, in points. An image made with `init` has no pixels and size zero.
//
// imageWithContentsOfFile never fails loudly: a missing, unreadable, malformed or oversized
// file gives nil; load() says which (ENOENT, EINVAL for no regular file, EILSEQ for no PNG
// picture within the pixel cap, or the errno of the open). A path is only ever looked up
// inside the current device's folder, opened beneath it by the kernel. A file name ending in
// "@2x" or "@3x" before its extension gives scale 2 or 3; any other name, scale 1.
#include <string_view>

#include <cairo.h>

#include <foundation/NSString.h>
#include <foundation/Result.h>
#include <runtime/ClassBuilder.h>

#include "CGContext.h"
#include "CGGeometry.h"

using UIImageRenderingMode = long;
inline constexpr UIImageRenderingMode UIImageRenderingModeAutomatic = 0;
inline constexpr UIImageRenderingMode UIImageRenderingModeAlwaysOriginal = 1;
// Only the shape counts: the image is drawn in the tint colour of the view showing it.
inline constexpr UIImageRenderingMode UIImageRenderingModeAlwaysTemplate = 2;

class UIImage final : public NSObject {
protected:
    friend struct rt::Factory;
    UIImage() = default;
    UIImage(cairo_surface_t* surface, double scale, UIImageRenderingMode mode = UIImageRenderingModeAutomatic);

public:
    // Adopts one reference to `surface` (ARGB32, or null for an empty image).
    ~UIImage() override;
    static Class class_();

    // A PNG file at a device path ("/Library/..."), or why not.
    [[nodiscard]] static platform::Result<rt::Ref<UIImage>> load(std::string_view devicePath);
    // The same, or nil.
    static rt::Ref<UIImage> imageWithContentsOfFile(std::string_view devicePath);
    static rt::Ref<UIImage> imageWithContentsOfFile(const NSString* devicePath);
    // A new image on the same pixels; modes other than the three known read as automatic.
    rt::Ref<UIImage> imageWithRenderingMode(UIImageRenderingMode mode) const;

    CGSize size() const;
    double scale() const { return m_scale; }
    UIImageRenderingMode renderingMode() const { return m_mode; }
    // The pixels, for drawing; owned by the image (null for an empty image).
    cairo_surface_t* surface() const { return m_surface; }

    // Draws the whole image stretched over `rect` into the current context (nothing when
    // there is none), upright, resampled by the context's interpolation quality.
    void drawInRect(CGRect rect, CGBlendMode mode = kCGBlendModeNormal, double alpha = 1.0) const;

private:
    cairo_surface_t* m_surface = nullptr;
    double m_scale = 1;
    UIImageRenderingMode m_mode = UIImageRenderingModeAutomatic;
};
