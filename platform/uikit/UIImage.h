#pragma once
// UIImage: immutable pixels with a scale and a rendering mode. The pixels are a premultiplied
// ARGB32 cairo image surface (bytes blue, green, red, alpha in memory on little-endian
// machines), shared by every image derived from the same load; `size` is the surface's pixel
// size divided by `scale`, in points. An image made with `init` has no pixels and size zero.
//
// An image may also be drawn on first use: its size is known at once, its pixels are drawn the
// first time anything reads them (drawing it, surface()), so an image that is never shown costs
// nothing to make.
//
// imageWithContentsOfFile never fails loudly: a missing, unreadable, malformed or oversized
// file gives nil; load() says which (ENOENT, EINVAL for no regular file, EILSEQ for no PNG
// picture within the pixel cap, or the errno of the open). A path is only ever looked up
// inside the current device's folder, opened beneath it by the kernel. A file name ending in
// "@2x" or "@3x" before its extension gives scale 2 or 3; any other name, scale 1.
#include <functional>
#include <memory>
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
    // An image of `pixelWidth` x `pixelHeight` pixels (each at least 1) at `scale`, whose pixels
    // `draw` makes the first time they are read: it answers one reference to an ARGB32 surface
    // of exactly that size, and is called at most once however many images share it.
    static rt::Ref<UIImage> imageDrawnOnFirstUse(int pixelWidth, int pixelHeight, double scale, std::function<cairo_surface_t*()> draw);
    // The same for a drawing that can be made at any size: `draw(w, h)` answers one reference to
    // an ARGB32 surface of exactly w x h pixels, the same picture at that size. Its own size is
    // drawn on first use, as above; pixelsAtSize() draws it smaller where it is shown smaller.
    static rt::Ref<UIImage> imageDrawnAtAnySize(int pixelWidth, int pixelHeight, double scale,
                                                std::function<cairo_surface_t*(int, int)> draw);
    // A new image on the same pixels; modes other than the three known read as automatic.
    rt::Ref<UIImage> imageWithRenderingMode(UIImageRenderingMode mode) const;

    CGSize size() const;
    double scale() const { return m_scale; }
    UIImageRenderingMode renderingMode() const { return m_mode; }
    // The pixels, for drawing; owned by the image (null for an empty image). Drawn now when the
    // image is drawn on first use and this is that use.
    cairo_surface_t* surface() const { return m_surface || !m_deferred ? m_surface : drawDeferred(); }
    // Whether the image has pixels, drawn or still to draw, without drawing them.
    bool hasPixels() const { return m_surface || m_deferred; }
    // For an image drawn at any size shown at `width` x `height` pixels, fewer than its own in
    // both directions: its picture drawn at that size, kept by the image for the next frame that
    // asks (a few sizes at most). For any other image, or size, surface().
    cairo_surface_t* pixelsAtSize(int width, int height) const;

    // Draws the whole image stretched over `rect` into the current context (nothing when
    // there is none), upright, resampled by the context's interpolation quality.
    void drawInRect(CGRect rect, CGBlendMode mode = kCGBlendModeNormal, double alpha = 1.0) const;

private:
    struct Deferred; // pixels not drawn yet, shared by the images made on them
    UIImage(std::shared_ptr<Deferred> deferred, double scale, UIImageRenderingMode mode);
    cairo_surface_t* drawDeferred() const;

    mutable cairo_surface_t* m_surface = nullptr;
    std::shared_ptr<Deferred> m_deferred;
    double m_scale = 1;
    UIImageRenderingMode m_mode = UIImageRenderingModeAutomatic;
};
