#pragma once
// BottomCache: the opaque bottom of the last frame, kept as pixels: a view covering the screen
// with an opaque colour and the image view laid over it first (the host's wallpaper). The key
// holds everything those pixels follow from (the colour, every placement on the way, the
// image's geometry and the image itself, which the cache keeps alive so that its address
// names it), so a frame whose bottom has the same key gets the same pixels by a copy.
#include <optional>
#include <vector>

#include <cairo.h>

#include <uikit/UIImageView.h>

#include "Surface.h"

namespace render {

class BottomCache {
public:
    struct Bottom {
        const UIView* cover;      // covers the screen with its opaque colour and has no content
        const UIImageView* image; // its first subview
        std::vector<double> key;
        rt::Ref<UIImage> picture;
    };
    // The bottom of a frame of width × height pixels showing `points` that starts with `cover`
    // (placed in `window`, or the window itself when they are one), or nothing when it is not
    // a colour and an image alone.
    static std::optional<Bottom> of(const UIView& window, const UIView& cover, int width, int height, CGSize points);

    // Copies the kept pixels into `target` when they are those of `bottom`.
    bool restore(const Bottom& bottom, cairo_surface_t* target) const;
    // Keeps the pixels of `target`, which holds `bottom` drawn and nothing more.
    void keep(Bottom bottom, cairo_surface_t* target);

private:
    std::vector<double> m_key;
    rt::Ref<UIImage> m_picture;
    Surface m_pixels;
};

} // namespace render
