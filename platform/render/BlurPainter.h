#pragma once
// BlurPainter: the effect of a blur view. Within the view's shape it shows what has been drawn
// behind it so far, blurred (downsampled, box-blurred three times each way, upsampled
// bilinearly), then washed with the style's tint. The blur reaches across the shape's edge
// for its samples, as a real backdrop does; beyond the screen's edge the edge pixels repeat.
// A view without an effect shows nothing. The result is painted at `alpha` with the current
// operator. With a cache, the blurred picture is spread out once into a surface of the shape's
// size and kept there for the next frame (see BlurCache).
#include <cairo.h>

#include <uikit/UIVisualEffectView.h>

#include "Backdrop.h"
#include "BlurCache.h"
#include "Drawing.h"

namespace render {

class BlurPainter {
public:
    // `shape` in the view's bounds coordinates (the current user space), rounded by `radius`;
    // `screen` is the device area that can show.
    static void paint(cairo_t* cr, const Backdrop& backdrop, const UIVisualEffectView& view, CGRect shape, double radius,
                      const drawing::DeviceBox& screen, double alpha = 1, BlurCache* cache = nullptr);
};

} // namespace render
