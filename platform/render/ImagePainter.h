#pragma once
// ImagePainter: an image view's image in the rectangle its content mode gives (imageRect),
// resampled smoothly, its edges sharp. A template image shows only its shape: the view's
// effective tint colour painted through the image's alpha. No image, an image without pixels
// or an empty rectangle draws nothing.
#include <cairo.h>

#include <uikit/UIImageView.h>

#include "Drawing.h"
#include "ScaledImageCache.h"

namespace render {

class ImagePainter {
public:
    // Into the current user space, the view's bounds coordinates; `alpha` multiplies the image's.
    // With `cache`, an image shrunk below its size is resampled once for the device pixels it
    // covers and found there again on later frames (see ScaledImageCache).
    static void paint(cairo_t* cr, const UIImageView& view, double alpha, const drawing::DeviceBox& screen,
                      ScaledImageCache* cache = nullptr);
};

} // namespace render
