/*
 * Keeps the stack of drawing contexts and turns bitmap contexts into images. Both kinds of entry
 * share one list: image contexts, which the entry owns and destroys when ended, and pushed ones,
 * which it merely points to. The end and pop calls each act on their own kind at the top, so a
 * call of the wrong kind leaves the stack as it is.
 */
#include "UIGraphics.h"

#include <cstring>
#include <vector>

#include <foundation/Device.h>

#include "UIImage.h"

namespace {

struct Entry {
    CGContextRef context;              // null for an image context that could not be made
    std::unique_ptr<CGContext> owned;  // set for image contexts
    bool isImageContext;
};

std::vector<Entry>& stack()
{
    static auto* s = new std::vector<Entry>; // outlives static destruction order
    return *s;
}

cairo_surface_t* copyOf(cairo_surface_t* source)
{
    // Pending drawing has to reach memory before the bytes are read directly; marking the copy
    // dirty below tells cairo that its bytes were written from outside.
    cairo_surface_flush(source);
    const int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    const auto sstride = static_cast<size_t>(cairo_image_surface_get_stride(source));
    const auto dstride = static_cast<size_t>(cairo_image_surface_get_stride(copy));
    const unsigned char* s = cairo_image_surface_get_data(source);
    unsigned char* d = cairo_image_surface_get_data(copy);
    // Rows are copied one by one because the strides may differ; 4 bytes per pixel requires a
    // 32-bit source.
    for (size_t y = 0; y < static_cast<size_t>(h); ++y)
        std::memcpy(d + y * dstride, s + y * sstride, static_cast<size_t>(w) * 4);
    cairo_surface_mark_dirty(copy);
    return copy;
}

} // namespace

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1.0); }

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale)
{
    // Written as a negation so that NaN takes the screen's scale too, like zero and negative
    // values.
    if (!(scale > 0))
        scale = platform::Device::current().screen.scale;
    auto ctx = CGContext::makeBitmap(size, opaque, scale);
    CGContextRef raw = ctx.get();
    stack().push_back({raw, std::move(ctx), true});
}

// A top entry without a context answers null even when a usable context lies below it.
CGContextRef UIGraphicsGetCurrentContext() { return stack().empty() ? nullptr : stack().back().context; }

rt::Ref<UIImage> UIGraphicsGetImageFromCurrentImageContext()
{
    if (stack().empty() || !stack().back().isImageContext || !stack().back().context)
        return nullptr;
    CGContextRef ctx = stack().back().context;
    cairo_surface_t* pixels = copyOf(ctx->bitmap());
    if (!pixels)
        return nullptr;
    return rt::make<UIImage>(pixels, ctx->scale());
}

void UIGraphicsEndImageContext()
{
    if (!stack().empty() && stack().back().isImageContext)
        stack().pop_back();
}

void UIGraphicsPushContext(CGContextRef context) { stack().push_back({context, nullptr, false}); }

void UIGraphicsPopContext()
{
    if (!stack().empty() && !stack().back().isImageContext)
        stack().pop_back();
}
